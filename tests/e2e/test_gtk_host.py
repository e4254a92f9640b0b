"""The GTK host on its own under Xvfb, with a sink that prints what it is told
(gtk_host_check): document completes for the top frame and a sub-frame, the
cache folder, web views of one origin sharing a web process, root
coordinates of presses, focus moving into a page, each key
press delivered once (also the ones WebKit hands back after the page ignored
them), auto-repeat marked as such, and popup menus and message boxes run as
nested loops of the sink."""

import functools
import http.server
import os
import subprocess
import sys
import threading
import time
from pathlib import Path

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure


class PageServer:
    """The check program's pages over HTTP on a loopback port of its own."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=str(folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, name):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{name}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Program:
    def __init__(self, binary, out, display, urls=()):
        self.out = out
        self.pages = out / "pages"
        self.pages.mkdir(parents=True)
        self.cache = out / "home" / "cache"
        self.cache.mkdir(parents=True)
        self.log_path = out / "gtk_host_check.log"
        env = dict(os.environ, DISPLAY=display, GDK_BACKEND="x11", XDG_CACHE_HOME=str(self.cache),
                   XDG_DATA_HOME=str(out / "home" / "data"), NO_AT_BRIDGE="1")
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen([str(binary), str(self.pages), *urls], env=env,
                                        stdout=open(self.log_path, "wb"), stderr=subprocess.DEVNULL)

    def lines(self):
        return self.log_path.read_text(errors="replace").splitlines()

    def wait_line(self, line, timeout=10):
        def probe():
            if self.process.poll() is not None:
                raise Failure(f"gtk_host_check exited with {self.process.returncode}")
            return line in self.lines()
        e2e.wait_until(probe, timeout, what=repr(line))

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def main():
    args = e2e.arguments(__doc__)
    out = Path(args.out)
    subprocess.run(["rm", "-rf", str(out)], check=True)
    out.mkdir(parents=True)
    xvfb = None
    display = args.display
    if not display:
        xvfb = e2e.Xvfb()
        display = xvfb.start()
    # Two origins serving the same pages: two views on the first, one on the second.
    servers = [PageServer(out / "pages") for _ in range(2)]
    urls = [servers[0].url("top.html"), servers[0].url("frame.html"), servers[1].url("top.html")]
    program = Program(args.binary, out, display, urls)
    session = e2e.Session(args.binary, args.portal, out)  # for its X helpers only
    session.display = display
    try:
        def count(prefix):
            return sum(1 for line in program.lines() if line.startswith(prefix))

        def last(prefix):
            return [line for line in program.lines() if line.startswith(prefix)][-1]

        def documents():
            pages = program.pages.resolve()
            program.wait_line(f"complete top file://{pages}/top.html", 30)
            program.wait_line(f"complete frame file://{pages}/frame.html", 10)

        def shared_processes():
            for url in urls:
                program.wait_line(f"complete top {url}", 30)
            processes = e2e.web_processes(program.process.pid)
            # The file page has no origin: a process of its own, as the second origin.
            if len(processes) != 3:
                raise Failure(f"{len(processes)} web processes for the file page and two origins, expected 3")

        def cache_folder():
            expected = f"cache {program.cache.resolve()}/{e2e.APP_CLASS}"
            if expected not in program.lines():
                raise Failure(f"{[l for l in program.lines() if l.startswith('cache')]}, expected {expected!r}")

        def presses():
            # The window lies at the screen's corner: root and client coordinates agree.
            session.click(300, 30)
            program.wait_line("mouse 1 300 30")
            program.wait_line("mouse 2 300 30")

        def page_focus():
            session.click(20 + 150, 60 + 20)  # the page's text field
            program.wait_line("focus")

        def keys_once():
            # In the text field the page takes q; on the page's empty body it
            # ignores q and F2, and WebKit hands them back to the window a
            # second time; b the sink takes before the page sees it.
            field, body = (20 + 150, 60 + 20), (20 + 400, 60 + 300)
            for where, name, vk in ((field, "q", 81), (body, "q", 81), (body, "F2", 113), (body, "b", 66)):
                session.click(*where)
                downs_before, ups_before = count(f"key {vk} down"), count(f"key {vk} up")
                session.key(name)
                e2e.wait_until(lambda: count(f"key {vk} up") > ups_before, 5, what=f"the release of {name}")
                time.sleep(0.3)  # a copy handed back comes right after the press
                downs = count(f"key {vk} down") - downs_before
                if downs != 1:
                    raise Failure(f"{name} at {where}: {downs} key-downs reached the sink")

        def repeat():
            session.x("xdotool", "keydown", "w")
            time.sleep(1.2)
            session.x("xdotool", "keyup", "w")
            program.wait_line("key 87 up page")
            downs = [l for l in program.lines() if l.startswith("key 87 down")]
            if not downs or downs[0] != "key 87 down page":
                raise Failure(f"first key-down: {downs[:1]}")
            if len(downs) > 1 and any("repeat" not in l for l in downs[1:]):
                raise Failure(f"auto-repeated key-downs not marked: {downs}")
            print(f"     ({len(downs)} key-downs while held)")

        def popup_menu():
            # Opened from the loop after a right click; keys choose in it.
            for keys, line in ((("Down", "Return"), "menu 1"), (("Escape",), "menu 0")):
                before = count("menu ")
                session.click(300, 30, button=3)
                time.sleep(0.5)  # the menu takes the keyboard once it is up
                session.key(*keys)
                e2e.wait_until(lambda: count("menu ") > before, 5, what=f"the menu to close after {keys}")
                if last("menu ") != line:
                    raise Failure(f"after {keys}: {last('menu ')!r}, expected {line!r}")

        def message_box():
            for key, line in (("Return", "box ok"), ("Escape", "box cancel")):
                before = count("box ")
                session.key("m")
                e2e.wait_until(lambda: session.windows_named("检查"), 5, what="the message box")
                session.key(key)
                e2e.wait_until(lambda: count("box ") > before, 5, what=f"the box to close on {key}")
                if last("box ") != line:
                    raise Failure(f"after {key}: {last('box ')!r}, expected {line!r}")

        def quits():
            session.key("x")
            program.process.wait(10)
            if program.process.returncode != 0:
                raise Failure(f"exit code {program.process.returncode}")

        code = e2e.run([
            ("top frame and sub-frame documents complete", documents),
            ("web cache in the program's folder of XDG_CACHE_HOME", cache_folder),
            ("views of one origin share a web process, other origins get their own", shared_processes),
            ("presses on the surface in screen coordinates", presses),
            ("a click into a page moves the focus there", page_focus),
            ("each key press reaches the sink once", keys_once),
            ("held keys repeat as repeats", repeat),
            ("a popup menu gives the chosen command, 0 when dismissed", popup_menu),
            ("a message box answers OK on Return, Cancel on Escape", message_box),
            ("the loop ends when asked", quits),
        ])
        session.screenshot("gtk-host")
        if code != 0:
            print("\n".join(program.lines()[-40:]), file=sys.stderr)
        return code
    finally:
        program.stop()
        for server in servers:
            server.stop()
        if xvfb is not None:
            xvfb.stop()


if __name__ == "__main__":
    sys.exit(main())
