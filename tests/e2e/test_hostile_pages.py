"""Hostile pages on the real program: no page takes it hostage. Against
demo-site/e2e/hostile.html, with frames from a foreign origin (a second
loopback server of the test's own): a print loop without a click opens
nothing, while a click prints in one dialog; an alert loop can be stopped by
its check box, and while an alert is up the other tab comes to the front and
its own tab closes; an alert of five million characters shows cut, in a
dialog on the screen; a foreign frame's
prompt is not titled with the portal's origin; a hundred downloads without a
click put up no dialog, five at one click one; one click opens the default
browser once; a foreign frame cannot send the portal page elsewhere; a page
whose web process dies in fullscreen gives the window its layout back; a
blocked port and a redirect to a dead server show the failure page, which
retries the address that was opened. Throughout, the tray's D-Bus menu
answers within 200 ms; its "退出" ends the program at the end.

The portal's home page, the "首页" link, leads where the test points it."""

import os
import signal
import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, OPENED, LoggedPortal, PageView
from test_load_failures import free_port
from test_pages_dialogs import Dialog
from test_pages_new_windows import BrowserSession
from test_tray import Watcher, menu_exit, read_menu
from zimbrel_e2e import APP_CLASS, LIGHT, ACCENT, Failure, SessionBus

HOSTILE = (230, 240, 200)  # hostile.html's background
AD = (255, 225, 0)  # a foreign frame's
FAKE_LOGIN = (220, 0, 0)  # the foreign frame's fake login page
ANSWER_MS = 200  # the tray's menu answers within this
SETTLE = 3  # seconds in which what a page did would show


class StormPortal(LoggedPortal):
    """A loopback server of the demo site that also answers the hostile
    pages' downloads: a small attachment."""

    def respond(self, handler):
        if handler.path.split("?", 1)[0] != "/e2e/dl/storm.bin":
            return False
        body = b"storm\n"
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", 'attachment; filename="storm.bin"')
        handler.send_header("Content-Length", str(len(body)))
        handler.send_header("Cache-Control", "no-store")
        handler.end_headers()
        handler.wfile.write(body)
        return True


class Hostile(PageView):
    """Tabs: 0 the game centre, 1 where "首页" leads (closed and opened again
    by the alert check), 2 the tab the blocked port opens."""

    buttons = ("print", "five", "open")

    def __init__(self, session, portal, foreign, watcher):
        super().__init__(session)
        self.portal, self.foreign, self.watcher = portal, foreign, watcher
        self.main_id = None
        self.item = f"org.kde.StatusNotifierItem-{session.app.pid}-1"
        self.menu = None

    # -- helpers --

    def responsive(self, what):
        """The tray's D-Bus menu answers a panel's GetLayout within ANSWER_MS."""
        start = time.monotonic()
        answer = self.watcher.menu_call(self.item, self.menu, "GetLayout", "(0, -1, @as [])", ANSWER_MS)
        if answer[0] != "reply":
            raise Failure(f"{what}: the tray's menu did not answer within {ANSWER_MS} ms ({answer[1]}, "
                          f"{(time.monotonic() - start) * 1000:.0f} ms with the helper's start)")

    def dialogs(self):
        found = self.session.x("xdotool", "search", "--onlyvisible", "--classname", APP_CLASS, check=False)
        return [Dialog(self.session, w) for w in found.stdout.split() if int(w) != self.main_id]

    def no_dialog(self, name, seconds=SETTLE):
        """No dialog comes up for `seconds`, and the tray answers meanwhile."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            up = self.dialogs()
            if up:
                self.session.screenshot(name)
                raise Failure(f"{name}: a dialog is up: {[d.props.strip() for d in up]}")
            self.responsive(name)
            time.sleep(0.3)

    def one_dialog(self, name, timeout=10):
        """The dialog that comes up, once it is the only one."""
        try:
            up = e2e.wait_until(lambda: self.dialogs() or None, timeout, what="a dialog")
        except Failure:
            raise Failure(f"{name}: no dialog came up") from None
        time.sleep(1)
        up = self.dialogs()
        self.session.screenshot(name)
        if len(up) != 1:
            raise Failure(f"{name}: {len(up)} dialogs are up, not one")
        return up[0]

    def gone(self, name):
        try:
            e2e.wait_until(lambda: not self.dialogs(), 10, what="the dialog to go")
        except Failure:
            raise Failure(f"{name}: the dialog stays") from None

    def open_case(self, case, name, colour=HOSTILE, extra=None, active=1):
        """Points "首页" at hostile.html's `case` and opens it in tab 1;
        `active` is the tab in front then."""
        self.portal.redirects["/zimbrel.php"] = (f"/e2e/hostile.html?case={case}&foreign="
                                                 + urllib.parse.quote(self.foreign.origin, safe=""))
        self.session.click(self.win.x + 125, self.win.y + 25)
        self.tabs = max(self.tabs, 2 if active == 1 else active + 1)
        return self.wait_view(name, active, colour, extra or (lambda image: self.mark(image, 10, 10, BLUE)))

    def failure_page(self, image):
        page = self.page(image)
        return self.background(image, LIGHT) > 0.5 and page.count(ACCENT) > 200

    # -- the checks --

    def start(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        ids = [int(w) for w in self.session.x("xdotool", "search", "--onlyvisible", "--classname", APP_CLASS,
                                              check=False).stdout.split()]
        if len(ids) != 1:
            raise Failure(f"expected the main window alone, found {ids}")
        self.main_id = ids[0]
        self.watcher.wait_line(lambda line: line.startswith(f"registered {self.item}"), 20, "the tray's item")
        self.menu, _ = read_menu(self.watcher, self.item)
        self.responsive("the game centre")

    def print_loop(self):
        self.open_case("print", "print",
                       extra=lambda image: self.mark(image, 10, 10, BLUE) and self.region(
                           image, 10, 250, 280, 80).share(AD) > 0.5)
        self.no_dialog("print-loop")
        self.press("print")
        dialog = self.one_dialog("print-dialog")
        if dialog.owner() != self.main_id:
            raise Failure(f"the print dialog belongs to {dialog.owner()}, not the main window")
        self.responsive("the print dialog")
        self.session.key("Escape")
        self.gone("print dialog")
        self.no_dialog("print-loop-after")

    def alert_loop(self):
        self.open_case("alerts", "alerts", extra=lambda image: True)
        dialog = self.one_dialog("alert")
        # Only the top document's origin can be asking.
        if f"来自 {self.portal.origin} 的网页消息" not in dialog.props:
            raise Failure(f"the alert is not titled with the page's origin:\n{dialog.props}")
        dialog.click_button(0, 1)
        e2e.wait_until(lambda: [d for d in self.dialogs() if d.wid != dialog.wid] or None, 10, what="the next alert")
        again = self.one_dialog("alert-again")
        self.responsive("the alert loop")
        # Its check box, before its button, then the button.
        self.session.key("shift+Tab")
        self.session.key("space")
        self.session.screenshot("alert-checked")
        again.click_button(0, 1)
        self.wait_view("alerts-stopped", 1, HOSTILE, lambda image: self.mark(image, 100, 10, GREEN))
        self.no_dialog("alerts-stopped-after")

    def alert_tab_closes(self):
        # Loaded again, the page may ask again; its tab closes while it asks.
        self.open_case("alerts", "alerts-reloaded", extra=lambda image: True)
        self.one_dialog("alert-reloaded")
        self.responsive("an alert up")
        # The other tab comes to the front; the question goes with its own tab.
        # (The game centre shares the asking page's web process, which waits
        # for the answer: its picture is not checked.)
        self.click_tab(0)
        self.wait_view("other-tab-during-alert", 0, None)
        self.gone("the hidden tab's alert")
        self.click_tab(1)
        self.one_dialog("alert-back-with-its-tab")
        self.session.click(self.win.x + 196 + 110, self.win.y + 64)  # tab 1's close button
        self.tabs = 1
        self.gone("closed tab's alert")
        e2e.wait_game_centre(self.session, self.win, "alert-tab-closed")

    def huge_alert(self):
        self.open_case("huge", "huge")
        for _ in range(5):
            self.responsive("a five-million-character alert")
            time.sleep(0.2)
        dialog = self.one_dialog("huge-alert")
        self.responsive("the huge alert up")
        if dialog.w > e2e.SCREEN[0] or dialog.h > e2e.SCREEN[1]:
            raise Failure(f"the alert is {dialog.w} x {dialog.h}, larger than the screen")
        self.session.key("Escape")
        self.gone("huge alert")
        self.wait_view("huge-answered", 1, HOSTILE, lambda image: self.squares(image, 190, 10, 400, 20, e2e.WHITE) == 1)

    def foreign_prompt(self):
        self.open_case("prompt", "prompt")
        dialog = self.one_dialog("foreign-prompt")
        if self.portal.origin in dialog.props:
            raise Failure(f"a foreign frame's prompt is titled with the portal's origin:\n{dialog.props}")
        self.session.key("Escape")
        self.gone("foreign prompt")

    def download_storm(self):
        self.open_case("storm", "storm")
        self.foreign.wait_requests("/e2e/dl/storm.bin?", 100)
        self.no_dialog("storm", seconds=5)  # the ad frame asks every 700 ms meanwhile
        before = len(self.portal.requests("/e2e/dl/storm.bin?"))
        self.press("five")
        self.portal.wait_requests("/e2e/dl/storm.bin?", before + 1)
        self.one_dialog("five-downloads")
        self.responsive("the save dialog")
        self.session.key("Escape")
        self.gone("save dialog")
        self.no_dialog("five-after")

    def fifty_opens(self):
        self.open_case("opens", "opens")
        self.press("open")
        self.click_page(10 + 75, 250 + 40)  # the foreign frame's button
        time.sleep(SETTLE)
        opened = self.session.opened()
        expected = [f"{self.foreign.origin}/e2e/opened.html?n=0", f"{self.foreign.origin}/e2e/opened.html?link=0"]
        if opened != expected:
            raise Failure(f"the browser got {len(opened)} addresses {opened[:4]}..., expected {expected}")
        self.responsive("after the opens")

    def frame_bust(self):
        self.open_case("bust", "bust")
        time.sleep(SETTLE)
        shot = self.wait_view("bust-after", 1, HOSTILE, lambda image: self.mark(image, 10, 10, BLUE))
        if self.page(shot).share(FAKE_LOGIN) > 0.1:
            raise Failure("the foreign frame's fake login page shows")
        self.responsive("after the bust")
        # The portal's own scripted navigation goes on.
        self.open_case("own", "own-navigation", OPENED, lambda image: True)

    def fullscreen_process_dies(self):
        before = self.session.window()
        self.portal.redirects["/zimbrel.php"] = "/e2e/fullscreen.html"
        self.session.click(self.win.x + 125, self.win.y + 25)
        self.wait_view("game", 1, None, lambda image: self.mark(image, 10, 10, GREEN))
        self.click_page(10 + 75, 130)  # "enter"
        e2e.wait_until(lambda: self.session.window() == (0, 0) + e2e.SCREEN, 10, what="the fullscreen window")
        for pid in e2e.web_processes(self.session.app.pid):
            os.kill(pid, signal.SIGKILL)
        try:
            e2e.wait_until(lambda: self.session.window() == before, 10, what="the window's own place")
        except Failure:
            raise Failure(f"the window is at {self.session.window()}, not back at {before}") from None
        shot = self.wait_view("fullscreen-back", 1, None, lambda image: self.mark(image, 10, 10, GREEN))
        e2e.check_caption_buttons(shot, self.win)
        self.responsive("after the web process died")

    def blocked_port(self):
        self.open_case("blocked", "blocked-port", None, self.failure_page, active=2)

    def redirect_failure(self):
        dead = free_port()
        self.portal.redirects["/zimbrel.php"] = f"http://127.0.0.1:{dead}/e2e/opened.html"
        asked = len(self.portal.requests("/zimbrel.php"))
        self.session.click(self.win.x + 125, self.win.y + 25)
        self.wait_view("redirect-failed", 1, None, self.failure_page)
        # Now the address that was opened leads somewhere; the retry asks for it again.
        self.portal.redirects["/zimbrel.php"] = "/e2e/opened.html"
        shot = self.session.screenshot("before-retry")
        points = [(x, y) for y in range(78, self.page(shot).height, 2) for x in range(0, self.page(shot).width, 2)
                  if e2e.near(self.page(shot).pixel(x, y), ACCENT, 3)]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.click_page((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)
        self.portal.wait_requests("/zimbrel.php", asked + 2, timeout=10)
        self.wait_view("retried", 1, OPENED)

    def exit_from_tray(self):
        self.open_case("print", "print-at-exit")
        time.sleep(1)
        menu_exit(self.session, self.watcher, self.item)

    def run(self):
        return e2e.run([
            ("the program starts with its tray icon", self.start),
            ("a print loop of a foreign frame and of the page opens nothing; a click prints in one dialog",
             self.print_loop),
            ("an alert loop offers its check box, which stops the page's questions", self.alert_loop),
            ("while a tab's alert is up the other tab shows, and the tab closes", self.alert_tab_closes),
            ("an alert of five million characters keeps the program answering and fits the screen",
             self.huge_alert),
            ("a foreign frame's prompt is not titled with the portal's origin", self.foreign_prompt),
            ("a hundred downloads without a click bring no dialog, five at a click one", self.download_storm),
            ("fifty opens at one click reach the browser once", self.fifty_opens),
            ("a foreign frame cannot send the portal page elsewhere; the page's own navigation goes on",
             self.frame_bust),
            ("a web process that dies in fullscreen gives the window its layout back", self.fullscreen_process_dies),
            ("a blocked port shows the failure page", self.blocked_port),
            ("after a redirect the failure page retries the address that was opened", self.redirect_failure),
            ("the tray's 退出 ends the program beside a print loop", self.exit_from_tray),
        ])


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})
    foreign_port = int(os.environ.get("ZIMBREL_E2E_FOREIGN_PORT", "0"))  # 0: any free port
    portal = StormPortal(urllib.parse.urlsplit(args.portal).port or 80)
    foreign = StormPortal(foreign_port)
    bus = SessionBus()
    watcher = Watcher(args.watcher)
    try:
        foreign.start()
        bus.start()
        watcher.start()
        with BrowserSession(args.binary, args.portal, args.out, args.display, portal=portal) as session:
            code = Hostile(session, portal, foreign, watcher).run()
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            return code
    finally:
        watcher.stop()
        bus.stop()
        foreign.stop()


if __name__ == "__main__":
    sys.exit(main())
