"""Script dialogs on the real program: a page's alert, confirm, prompt and
leave-page question show as dialogs over the main window (WM_TRANSIENT_FOR;
clicks on the page that asked go nowhere while one is up, the rest of the
program goes on), answered with the mouse, Escape or Return; the page gets the
answer.

The test serves the portal itself: its home page, the "首页" link, leads to
demo-site/e2e/dialogs.html, whose marks show the answers its questions got."""

import re
import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import GREEN, OPENED, ORANGE, LoggedPortal, PageView
from zimbrel_e2e import APP_CLASS, Failure

DIALOGS = (240, 210, 230)  # dialogs.html's background
GREY = (128, 128, 128)  # a mark not yet set
SETTLE = 1.5  # seconds in which a click that got through would show on the page


class Dialog:
    """A dialog window of the program: its X id, rectangle and properties."""

    def __init__(self, session, wid):
        self.session, self.wid = session, int(wid)
        geometry = session.x("xdotool", "getwindowgeometry", "--shell", wid).stdout
        values = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
        self.x, self.y, self.w, self.h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        self.props = session.x("xprop", "-id", wid, "WM_TRANSIENT_FOR", "_NET_WM_STATE", "WM_NAME",
                               check=False).stdout

    def owner(self):
        found = re.search(r"WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)", self.props)
        return int(found.group(1), 16) if found else None

    def click_button(self, index, count):
        """The index-th of `count` buttons, which share the dialog's bottom row."""
        self.session.click(self.x + self.w * (2 * index + 1) // (2 * count), self.y + self.h - 16)


class Dialogs(PageView):
    """Tabs: 0 the game centre, 1 dialogs.html (opened.html once it is left)."""

    buttons = ("ask-alert", "ask-confirm", "ask-prompt", "leave")

    def __init__(self, session, portal):
        super().__init__(session)
        self.portal = portal
        self.main_id = None

    def windows(self):
        found = self.session.x("xdotool", "search", "--onlyvisible", "--classname", APP_CLASS, check=False)
        return found.stdout.split()

    def dialog(self, name):
        """The one dialog up besides the main window, once it shows; checks
        that it stands over the main window."""
        def up():
            others = [w for w in self.windows() if int(w) != self.main_id]
            return others if len(others) == 1 else None
        try:
            wid = e2e.wait_until(up, 15, what="a dialog")[0]
        except Failure:
            raise Failure(f"{name}: no dialog showed; the program's windows are {self.windows()}") from None
        dialog = Dialog(self.session, wid)
        self.session.screenshot(name)
        if dialog.owner() != self.main_id:
            raise Failure(f"{name}: the dialog is transient for {dialog.owner()}, not the main window "
                          f"{self.main_id}:\n{dialog.props}")
        return dialog

    def gone(self, name):
        try:
            e2e.wait_until(lambda: self.windows() == [str(self.main_id)], 10, what="the dialog to go")
        except Failure:
            raise Failure(f"{name}: the dialog stays after its answer") from None

    def answered(self, name, x, colour, pads=0):
        """The page shows its mark at (x, 10) in `colour` and `pads` pad clicks."""
        def marks(image):
            return self.mark(image, x, 10, colour) and self.squares(image, 190, 210, 400, 20, e2e.WHITE) == pads
        return self.wait_view(name, 1, DIALOGS, marks, timeout=10)

    # -- the checks --

    def open_page(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        ids = self.windows()
        if len(ids) != 1:
            raise Failure(f"expected the main window alone, found {ids}")
        self.main_id = int(ids[0])
        self.session.click(self.win.x + 125, self.win.y + 25)  # the "首页" link
        self.tabs = 2
        self.wait_view("dialogs", 1, DIALOGS, lambda image: self.mark(image, 10, 10, GREY))

    def alert_with_mouse(self):
        self.press("ask-alert")
        dialog = self.dialog("alert")
        # The page that asked takes no input: the pad, pressed now, gets
        # nothing, even once the dialog is gone.
        self.click_page(10 + 75, 220)
        self.click_page(10 + 75, 220)
        dialog.click_button(0, 1)  # 确定
        self.gone("alert")
        time.sleep(SETTLE)
        self.answered("alert-answered", 10, GREEN)
        self.click_page(10 + 75, 220)
        self.answered("pad-pressed", 10, GREEN, pads=1)

    def confirm_with_escape_and_mouse(self):
        self.press("ask-confirm")
        self.dialog("confirm")
        self.session.key("Escape")
        self.gone("confirm escaped")
        self.answered("confirm-escaped", 100, ORANGE, pads=1)
        self.press("ask-confirm")
        self.dialog("confirm-again").click_button(0, 2)  # 确定, before 取消
        self.gone("confirm")
        self.answered("confirm-accepted", 100, GREEN, pads=1)

    def prompt_with_keys(self):
        self.press("ask-prompt")
        self.dialog("prompt")
        # The default text comes selected: typing replaces it.
        self.session.x("xdotool", "type", "--delay", "50", "zimbrel")
        self.session.screenshot("prompt-typed")
        self.session.key("Return")
        self.gone("prompt")
        self.answered("prompt-answered", 190, GREEN, pads=1)
        self.press("ask-prompt")
        self.dialog("prompt-again").click_button(1, 2)  # 取消
        self.gone("prompt cancelled")
        self.answered("prompt-cancelled", 190, ORANGE, pads=1)

    def leave_page(self):
        self.press("leave")
        self.dialog("leave")
        self.session.key("Escape")  # stays
        self.gone("leave escaped")
        time.sleep(SETTLE)
        self.answered("stayed", 190, ORANGE, pads=1)
        if self.portal.requests("/e2e/opened.html"):
            raise Failure("the page was left although the player chose to stay")
        self.press("leave")
        self.dialog("leave-again").click_button(0, 2)  # 离开
        self.gone("leave")
        self.portal.wait_requests("/e2e/opened.html", 1)
        self.wait_view("left", 1, OPENED)

    def run(self):
        return e2e.run([
            ("the test page opens in a tab", self.open_page),
            ("an alert belongs to the main window, holds its clicks and closes at a click", self.alert_with_mouse),
            ("a confirm answers no to Escape and yes to its OK button", self.confirm_with_escape_and_mouse),
            ("a prompt takes typed text and Return, and null when cancelled", self.prompt_with_keys),
            ("the leave-page question keeps the page at Escape and leaves at its button", self.leave_page),
        ])


def main():
    args = e2e.arguments(__doc__)
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": "/e2e/dialogs.html"})
    with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
        code = Dialogs(session, portal).run()
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
