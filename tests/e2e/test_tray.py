"""The notification-area icon on a real display and session bus: the program
offers a StatusNotifierItem to the watcher (and again to a watcher that
restarts) with its title, tooltip and picture; Activate brings back the window
that Escape hid, in its normal size; the item's D-Bus menu, which panels draw
themselves, lists the two entries, refuses malformed calls, and its clicked
entries show the hidden window (one command per click) or end the program;
ContextMenu opens the menu, whose first entry shows the window and whose "退出"
ends the program and takes the item off the bus."""

import os
import queue
import re
import signal
import subprocess
import sys
import threading
import time

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, SessionBus, Window

TITLE = "Tolvo星澜"
ITEM_PATH = "/StatusNotifierItem"


class Helper:
    """A helper program whose output lines are collected as they come."""

    def __init__(self, command, env=None):
        self.command, self.env = command, env
        self.process = None
        self.lines = queue.Queue()
        self.seen = []

    def start(self, ready="ready"):
        self.process = subprocess.Popen(self.command, env=self.env, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, args=(self.process.stdout,), daemon=True).start()
        self.wait_line(lambda line: line == ready, 10, f"{os.path.basename(self.command[0])} to be ready")

    def _read(self, pipe):
        for line in pipe:
            self.lines.put(line.rstrip("\n"))

    def wait_line(self, wanted, timeout, what):
        """The first line from now on for which `wanted(line)` is true."""
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(0.0, left))
            except queue.Empty:
                raise Failure(f"timed out after {timeout} s waiting for {what}; "
                              f"{os.path.basename(self.command[0])} said {self.seen}") from None
            self.seen.append(line)
            if wanted(line):
                return line

    def stop(self):
        e2e.end(self.process)
        self.process = None


class Watcher(Helper):
    """The sni_watcher helper: a StatusNotifierWatcher, and a client of items."""

    def __init__(self, binary):
        super().__init__([binary, "watch"])
        self.binary = binary

    def show(self, name):
        """The item's properties as a dict (the helper's Key=value lines)."""
        out = subprocess.run([self.binary, "show", name, ITEM_PATH], capture_output=True, text=True)
        if out.returncode != 0:
            raise Failure(f"cannot read the item's properties: {out.stdout.strip()} {out.stderr.strip()}")
        return dict(line.split("=", 1) for line in out.stdout.splitlines() if "=" in line)

    def menu(self, name):
        """Reads the item's D-Bus menu as a panel does before showing it: its
        path and properties as a dict, and its entries as [(id, label)]."""
        out = subprocess.run([self.binary, "menu", name, ITEM_PATH], capture_output=True, text=True)
        lines = out.stdout.splitlines()
        if out.returncode != 0:
            raise Failure(f"cannot read the item's menu: {lines} {out.stderr.strip()}")
        props = dict(line.split("=", 1) for line in lines if "=" in line)
        entries = []
        for line in lines:
            kind, _, rest = line.partition(" ")
            if kind == "entry":
                number, _, label = rest.partition(" ")
                entries.append((int(number), label))
            elif kind == "separator":
                entries.append((int(rest), None))
        return props, entries

    def menu_call(self, name, menu, method, args, timeout_ms=5000):
        """Calls a method of the menu (`args`: a GVariant tuple in text form),
        waiting `timeout_ms` for the answer; ("reply", text) or ("error", D-Bus
        error name, "?" for none in time)."""
        out = subprocess.run([self.binary, "menucall", name, menu, method, args, str(timeout_ms)],
                             capture_output=True, text=True)
        line = out.stdout.strip()
        if out.returncode == 0 and line.startswith("reply="):
            return "reply", line[len("reply="):]
        if out.returncode == 1 and line.startswith("error="):
            return "error", line[len("error="):].split(" ", 1)[0]
        raise Failure(f"menucall {method} {args}: {line} {out.stderr.strip()}")

    def call(self, name, method, x=0, y=0):
        refused = self.refusal(name, method, x, y)
        if refused is not None:
            raise Failure(f"{method} failed: {refused}")

    def refusal(self, name, method, x=0, y=0):
        """Calls a method of the item: None when answered, else what the
        refusal said (its D-Bus error name and message)."""
        out = subprocess.run([self.binary, "call", name, ITEM_PATH, method, str(x), str(y)],
                             capture_output=True, text=True)
        return None if out.returncode == 0 else f"{out.stdout.strip()} {out.stderr.strip()}"


def window_icons(session, wid):
    """The pictures of a window's _NET_WM_ICON as {(w, h): [ARGB values]}."""
    out = session.x("xprop", "-id", wid, "-notype", "32c", "_NET_WM_ICON", check=False).stdout
    values = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[-1])] if "=" in out else []
    icons, at = {}, 0
    while at + 2 <= len(values):
        w, h = values[at], values[at + 1]
        icons[(w, h)] = values[at + 2:at + 2 + w * h]
        at += 2 + w * h
    return icons


def main_window_id(session, rect):
    for wid in session.x("xdotool", "search", "--classname", e2e.APP_CLASS, check=False).stdout.split():
        geometry = session.x("xdotool", "getwindowgeometry", "--shell", wid, check=False).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        if tuple(int(values.get(k, -1)) for k in ("X", "Y", "WIDTH", "HEIGHT")) == rect:
            return wid
    raise Failure(f"no window of class {e2e.APP_CLASS} at {rect}")


def map_state(session, wid):
    out = session.x("xwininfo", "-id", wid, check=False).stdout
    found = re.search(r"Map State:\s*(\w+)", out)
    return found.group(1) if found else None


def top_level_windows(session):
    """Mapped children of the root as {id: (x, y, w, h)}."""
    out = session.x("xwininfo", "-root", "-children", check=False).stdout
    rects = {}
    for line in out.splitlines():
        found = re.match(r"\s*(0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", line)
        if found:
            wid = found.group(1)
            if map_state(session, wid) == "IsViewable":
                w, h, x, y = (int(found.group(i)) for i in (2, 3, 6, 7))
                rects[wid] = (x, y, w, h)
    return rects


def wait_helpers_gone(session, timeout=10):
    """After the program ended by itself: waits for the web engine's helper
    processes, which outlive it for a moment and still write into its cache
    folder, so the next run finds that folder quiet. They share its process
    group; stragglers are killed."""
    group = session.app.pid

    def gone():
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return True
        return False
    try:
        e2e.wait_until(gone, timeout, what="the web engine's helper processes to end")
    except Failure:
        os.killpg(group, signal.SIGKILL)


def wait_menu(session, at, before):
    """The rectangle of the menu that opened at the screen point `at`: a new
    top-level window (`before`: the ids of those that were already there)
    with a corner there (a menu near the screen's edge opens up or to the
    left), the size of a two-entry menu."""
    def corner_at(r):
        return any(abs(cx - at[0]) <= 8 and abs(cy - at[1]) <= 8
                   for cx in (r[0], r[0] + r[2]) for cy in (r[1], r[1] + r[3]))

    def menu():
        new = {wid: r for wid, r in top_level_windows(session).items() if wid not in before}
        near = [r for r in new.values() if corner_at(r)]
        return near[0] if near else None
    try:
        rect = e2e.wait_until(menu, 5, what="a menu at the pointer")
    except Failure:
        raise Failure(f"no menu appeared at {at}; windows {top_level_windows(session)}") from None
    if not 20 < rect[3] < 200 or rect[2] < 40:
        raise Failure(f"the menu at {rect} is not the size of a two-entry menu")
    return rect


ENTRIES = ["显示主窗口", "退出"]
INVALID = "org.freedesktop.DBus.Error.InvalidArgs"


def read_menu(watcher, name):
    """The menu's path and {label: id}, after checking what a panel needs."""
    props, entries = watcher.menu(name)
    menu = props.get("menu", "")
    if not menu.startswith("/") or menu == "/NO_DBUSMENU":
        raise Failure(f"the item's Menu is {menu!r}, not a D-Bus menu")
    expected = {"Version": "uint32 3", "TextDirection": "'ltr'", "Status": "'normal'"}
    wrong = {k: props.get(k) for k, v in expected.items() if props.get(k) != v}
    if wrong:
        raise Failure(f"menu properties {wrong}, expected {expected}")
    if [label for _, label in entries] != ENTRIES:
        raise Failure(f"the menu lists {entries}, expected the entries {ENTRIES}")
    return menu, {label: number for number, label in entries}


def clicked(number):
    return f"({number}, 'clicked', <0>, uint32 0)"


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})

    bus = SessionBus()
    watcher = Watcher(args.watcher)
    try:
        bus.start()
        watcher.start()
        with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
            code = run_checks(session, watcher)
        # "退出" of the D-Bus menu ends a program of its own: the first one
        # ended through the menu of ContextMenu.
        with e2e.Session(args.binary, args.portal, os.path.join(args.out, "exit"), args.display) as session:
            return run_menu_exit(session, watcher) or code
    finally:
        watcher.stop()
        bus.stop()


def run_checks(session, watcher):
    name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"
    registered = f"registered {name} {ITEM_PATH}"
    win = Window(session.wait_window())
    normal = (win.x, win.y, win.w, win.h)
    state = {}

    def registers():
        watcher.wait_line(lambda line: line == registered, 20, f"the line '{registered}'")

    def properties():
        props = watcher.show(name)
        expected = {"Title": TITLE, "ToolTip.title": TITLE, "Category": "ApplicationStatus",
                    "Id": e2e.APP_CLASS, "Status": "Active", "ItemIsMenu": "false"}
        wrong = {k: props.get(k) for k, v in expected.items() if props.get(k) != v}
        if wrong:
            raise Failure(f"properties {wrong}, expected {expected}")
        pictures = [p.split(" ") for p in props.get("IconPixmap", "").split(";") if p]
        if not pictures:
            raise Failure("the item has no IconPixmap")
        # The same picture as the window's own icon, which GTK stores as
        # straight ARGB: this checks byte order and un-premultiplying.
        window_icon = window_icons(session, main_window_id(session, normal))
        for w, h, data in pictures:
            w, h, raw = int(w), int(h), bytes.fromhex(data)
            if len(raw) != w * h * 4:
                raise Failure(f"IconPixmap {w}x{h} has {len(raw)} bytes")
            argb = [int.from_bytes(raw[i:i + 4], "big") for i in range(0, len(raw), 4)]
            if len({v >> 24 for v in argb}) < 2 or len({v & 0xFFFFFF for v in argb if v >> 24}) < 8:
                raise Failure(f"IconPixmap {w}x{h} is not a picture (too few alphas or colours)")
            if (w, h) not in window_icon:
                raise Failure(f"no {w}x{h} picture in the window's icon ({sorted(window_icon)})")
            differ = sum(1 for a, b in zip(argb, window_icon[(w, h)]) if a != b)
            if differ:
                raise Failure(f"IconPixmap {w}x{h} differs from the window's icon in {differ} pixels")

    def watcher_restarts():
        watcher.stop()
        watcher.start()
        registers()
        if not session.alive():
            raise Failure("the program ended when the watcher went away")

    def activate_shows_hidden_window():
        # Maximized first: Activate must bring the window back in its normal size.
        session.click(win.x + win.w - 75 + 17, win.y + 11)
        e2e.wait_until(lambda: session.window() == (0, 0) + e2e.SCREEN, 5, what="the maximized window")
        wid = main_window_id(session, (0, 0) + e2e.SCREEN)
        session.move(600, 40)  # over the window's free surface, which gets the keys
        session.key("Escape")
        e2e.wait_until(lambda: map_state(session, wid) == "IsUnMapped", 5, what="Escape to unmap the window")
        watcher.call(name, "Activate", 10, 10)
        try:
            e2e.wait_until(lambda: session.window() == normal, 5, what="the window back")
        except Failure:
            raise Failure(f"after Activate the window is at {session.window()}, expected {normal}") from None
        session.screenshot("activated")

    def open_menu(at):
        before = set(top_level_windows(session))
        session.move(*at)
        watcher.call(name, "ContextMenu", *at)
        return wait_menu(session, at, before)

    def menu_shows_window():
        session.move(600, 40)
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")
        rect = open_menu((900, 700))
        session.screenshot("menu")
        session.key("Down", "Return")  # the first entry
        e2e.wait_until(lambda: session.window() == normal, 5, what="the window shown by the menu")

    def dbus_menu_lists_entries():
        before = set(top_level_windows(session))
        state["menu"], state["ids"] = read_menu(watcher, name)
        # The panel draws it: nothing of ours opens.
        opened = set(top_level_windows(session)) - before
        if opened:
            raise Failure(f"reading the D-Bus menu opened windows {opened}")

    def dbus_menu_refuses_malformed_calls():
        menu, ids = state["menu"], state["ids"]
        exit_id = ids["退出"]
        before = top_level_windows(session)
        cases = [  # (what, method, arguments, the answer expected)
            ("a click on an id never given", "Event", clicked(9999), ("error", INVALID)),
            ("an event of no kind", "Event", f"({exit_id}, 'pressed', <0>, uint32 0)", ("error", INVALID)),
            ("an id of the wrong type", "Event", f"('{exit_id}', 'clicked', <0>, uint32 0)", ("error", INVALID)),
            ("arguments missing", "Event", f"({exit_id}, 'clicked')", ("error", INVALID)),
            ("a group of bad events only", "EventGroup",
             f"([{clicked(9999)}, ({exit_id}, 'pressed', <0>, uint32 0)],)", ("error", INVALID)),
            ("the layout of an id never given", "GetLayout", "(9999, -1, @as [])", ("error", INVALID)),
            ("a depth below -1", "GetLayout", "(0, -2, @as [])", ("error", INVALID)),
            ("a property no entry has", "GetProperty", f"({exit_id}, 'colour')", ("error", INVALID)),
            ("a property of an id never given", "GetProperty", "(9999, 'label')", ("error", INVALID)),
            ("AboutToShow of an id never given", "AboutToShow", "(9999,)", ("error", INVALID)),
            ("AboutToShowGroup of ids never given", "AboutToShowGroup", "([9999, -4],)", ("error", INVALID)),
            ("a method of the item, not of the menu", "Activate", "(0, 0)",
             ("error", "org.freedesktop.DBus.Error.UnknownMethod")),
            # Well formed, but no command: answered, and nothing happens.
            ("a click on the menu itself", "Event", clicked(0), ("reply", "()")),
            ("the pointer over 退出", "Event", f"({exit_id}, 'hovered', <0>, uint32 0)", ("reply", "()")),
            ("the menu closed", "Event", "(0, 'closed', <0>, uint32 0)", ("reply", "()")),
            ("an event of a vendor", "Event", f"({exit_id}, 'x-vendor-poke', <0>, uint32 0)", ("reply", "()")),
            ("the label of 退出", "GetProperty", f"({exit_id}, 'label')", ("reply", "(<'退出'>,)")),
        ]
        wrong = []
        for what, method, args, expected in cases:
            answer = watcher.menu_call(name, menu, method, args)
            if answer != expected:
                wrong.append(f"{what}: {answer}, expected {expected}")
        if wrong:
            raise Failure("; ".join(wrong))
        # Read through the layer again: a command the calls above had wrongly
        # queued would have reached the dialog before this answer.
        read_menu(watcher, name)
        if not session.alive() or session.window() != normal or top_level_windows(session) != before:
            raise Failure(f"after the malformed calls: alive {session.alive()}, window {session.window()}, "
                          f"windows {top_level_windows(session)} (before {before})")

    def dbus_menu_shows_window():
        menu, ids = state["menu"], state["ids"]
        session.move(600, 40)
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")
        before = set(top_level_windows(session))
        # As a GTK panel does: opened, then closed before the entry's click.
        read_menu(watcher, name)
        for args in ("(0, 'opened', <0>, uint32 0)", "(0, 'closed', <0>, uint32 0)", clicked(ids["显示主窗口"])):
            if watcher.menu_call(name, menu, "Event", args) != ("reply", "()"):
                raise Failure(f"Event {args} was refused")
        e2e.wait_until(lambda: session.window() == normal, 5, what="the window shown by the D-Bus menu")
        session.screenshot("dbus-menu-shown")
        # The main window is back; nothing else may have opened.
        stray = {wid: r for wid, r in top_level_windows(session).items() if wid not in before and r != normal}
        if stray:
            raise Failure(f"windows other than the main one opened: {stray}")

    def dbus_menu_one_command_per_click():
        menu, ids = state["menu"], state["ids"]
        session.move(600, 40)
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")
        # Two clicks in one group are one gesture: only the first counts.
        group = f"([{clicked(ids['显示主窗口'])}, {clicked(ids['退出'])}],)"
        if watcher.menu_call(name, menu, "EventGroup", group) != ("reply", "(@ai [],)"):
            raise Failure("the group of two clicks was not taken whole")
        e2e.wait_until(lambda: session.window() == normal, 5, what="the window shown by the group's first click")
        read_menu(watcher, name)  # through the layer after the command: a second one would have come first
        if not session.alive():
            raise Failure("the group's second click ended the program")

    def menu_exits():
        x, y, w, h = open_menu((1000, 800))
        state["menu"] = session.screenshot("menu-exit")
        session.click(x + w // 2, y + h * 3 // 4)  # the second entry, "退出"
        code = session.wait_exit(10)
        wait_helpers_gone(session)
        if code != 0:
            raise Failure(f"the program exited with {code}")
        watcher.wait_line(lambda line: line == f"gone {name}", 5, "the item to leave the bus")
        out = subprocess.run([watcher.binary, "show", name, ITEM_PATH], capture_output=True, text=True)
        if out.returncode == 0:
            raise Failure("the item still answers after the program ended")

    code = e2e.run([
        ("the item registers with the watcher", registers),
        ("title, tooltip and picture of the item", properties),
        ("a watcher that restarts gets the item again", watcher_restarts),
        ("Activate brings back the window Escape hid, in its normal size", activate_shows_hidden_window),
        ("the item's D-Bus menu lists the two entries; nothing of ours opens", dbus_menu_lists_entries),
        ("malformed calls to the D-Bus menu are refused and change nothing", dbus_menu_refuses_malformed_calls),
        ("显示主窗口 clicked in the D-Bus menu shows the window Escape hid", dbus_menu_shows_window),
        ("two clicks in one group of the D-Bus menu give one command", dbus_menu_one_command_per_click),
        ("ContextMenu opens the menu; its first entry shows the window", menu_shows_window),
        ("the menu's 退出 ends the program and the item leaves the bus", menu_exits),
    ])
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


def menu_exit(session, watcher, name):
    """A click on the D-Bus menu's 退出 ends the program with 0 and takes
    its item off the bus."""
    menu, ids = read_menu(watcher, name)
    if watcher.menu_call(name, menu, "Event", clicked(ids["退出"])) != ("reply", "()"):
        raise Failure("the click on 退出 was refused")
    code = session.wait_exit(10)
    wait_helpers_gone(session)
    if code != 0:
        raise Failure(f"the program exited with {code}")
    watcher.wait_line(lambda line: line == f"gone {name}", 5, "the item to leave the bus")


def run_menu_exit(session, watcher):
    name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"

    def dbus_menu_exits():
        watcher.wait_line(lambda line: line == f"registered {name} {ITEM_PATH}", 20, "the item to register")
        session.wait_window()
        menu_exit(session, watcher, name)

    code = e2e.run([("退出 clicked in the D-Bus menu ends the program", dbus_menu_exits)])
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
