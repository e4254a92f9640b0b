"""New windows on the real program: an http address that a page wants in a
new window at the player's click (a link with target="_blank", window.open,
a form aimed at a new window, the context menu's "open link in new window")
goes to the desktop's default browser, once; other schemes, window.open and
scripted link clicks without a click, and a form's posted data open nothing.
The program never opens a tab or a window of its own for them.

The default browser is a test handler: a desktop entry for
x-scheme-handler/http and https, made the default in mimeapps.list, in the
session's own XDG folders; it appends the address it got to a file. The test
serves the portal itself: its home page, the "首页" link, leads to
demo-site/e2e/windows.html, whose targets (elsewhere.html) must never load."""

import shlex
import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import BLUE, GREEN, LoggedPortal, PageView
from zimbrel_e2e import Failure

WINDOWS = (200, 230, 240)  # windows.html's background
SETTLE = 2  # seconds in which a refused address would reach the handler
HANDLER = "zimbrel-test-browser.desktop"


class BrowserSession(e2e.Session):
    """A session whose desktop has the test handler as its default browser."""

    @property
    def opened_file(self):
        return self.out / "browser-opened.txt"

    def app_env(self):
        # The handler is in place before the program starts.
        script = self.home / "browser.sh"
        script.write_text('#!/bin/sh\nprintf \'%s\\n\' "$1" >> ' + shlex.quote(str(self.opened_file)) + "\n")
        script.chmod(0o755)
        applications = self.home / "data" / "applications"
        applications.mkdir(parents=True, exist_ok=True)
        (applications / HANDLER).write_text(
            "[Desktop Entry]\nType=Application\nName=Test browser\n"
            f"Exec=\"{script}\" %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
        (self.home / "config" / "mimeapps.list").write_text(
            f"[Default Applications]\nx-scheme-handler/http={HANDLER}\nx-scheme-handler/https={HANDLER}\n")
        return super().app_env()

    def opened(self):
        """The addresses the default browser got, in order."""
        return self.opened_file.read_text().splitlines() if self.opened_file.exists() else []


class NewWindows(PageView):
    """Tabs: 0 the game centre, 1 windows.html, and no other ever."""

    buttons = ("link", "open", "form")  # the top row; the second row, 90 pixels lower:
    refused = ("script-link", "file-link", "script-open", "file-open", "post")

    def __init__(self, session, portal):
        super().__init__(session)
        self.portal = portal
        self.expected = []  # addresses the browser should have got, in order

    def address(self, via):
        return f"{self.portal.origin}/e2e/elsewhere.html?via={via}"

    def page_in_front(self, name, timeout=30):
        """windows.html alone beside the game centre, with its marks: its
        window.open without a click got no window, its scripted click is done."""
        return self.wait_view(name, 1, WINDOWS,
                              lambda image: self.mark(image, 10, 10, GREEN) and self.mark(image, 100, 10, BLUE),
                              timeout=timeout)

    def browser_gets(self, via):
        self.expected.append(self.address(via))
        try:
            e2e.wait_until(lambda: len(self.session.opened()) >= len(self.expected), 20,
                           what=f"the browser to get {self.expected[-1]}")
        except Failure:
            raise Failure(f"the browser got {self.session.opened()}, expected {self.expected}") from None
        if self.session.opened() != self.expected:
            raise Failure(f"the browser got {self.session.opened()}, expected {self.expected}")

    def nothing_else(self, name):
        time.sleep(SETTLE)
        if self.session.opened() != self.expected:
            raise Failure(f"the browser got {self.session.opened()}, expected {self.expected}")
        loaded = self.portal.requests("/e2e/elsewhere.html?")
        if loaded:
            raise Failure(f"the program loaded new windows' pages itself: {loaded}")
        self.page_in_front(name, timeout=5)

    # -- the checks --

    def page_without_click(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # the "首页" link
        self.tabs = 2
        self.page_in_front("windows")
        self.nothing_else("windows-loaded")

    def refused_addresses(self):
        for i, name in enumerate(self.refused):
            self.click_page(10 + 170 * i + 75, 220)
        self.nothing_else("after-refused")

    def clicked_addresses(self):
        for via in self.buttons:
            self.press(via)
            self.browser_gets(via)
        self.nothing_else("after-clicked")

    def context_menu(self):
        self.click_page(10 + 75, 130, button=3)  # on the new-window link
        self.session.screenshot("context-menu")
        # Its second entry, in place of the engine's "open link in new window".
        self.session.key("Down")
        self.session.key("Down")
        self.session.key("Return")
        self.browser_gets("link")
        self.nothing_else("after-context-menu")

    def run(self):
        return e2e.run([
            ("a page's window.open and link clicks without a click open nothing", self.page_without_click),
            ("javascript: and file: addresses and posted forms open nothing", self.refused_addresses),
            ("a new-window link, window.open and a form at a click go to the browser once", self.clicked_addresses),
            ("the context menu's \"open link in new window\" goes to the browser", self.context_menu),
        ])


def main():
    args = e2e.arguments(__doc__)
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {"/zimbrel.php": "/e2e/windows.html"})
    with BrowserSession(args.binary, args.portal, args.out, args.display, portal=portal) as session:
        code = NewWindows(session, portal).run()
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
