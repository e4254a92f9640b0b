"""Two copies are two players: a copy started while another runs holds
profile 2, with cookies, storage and cache of its own beside profile 1's
(the folders <id> and <id>-2); it comes in with none of the first player's
logins. The clear-cache command of one copy clears its own cache only. With
both ended, starting one gives player 1 again and starting a second gives
player 2 again, each with its own logins and storage. A copy killed with
SIGKILL leaves its profile free for the next start.

The portal is the login portal of test_logins: each start's first request
shows whose cookies it carries, and the login page tells which player its
storage held."""

import os
import signal
import sys
import urllib.parse

import zimbrel_e2e as e2e
from test_logins import LoginPortal, every, persistent
from test_no_tray import SecondStart
from zimbrel_e2e import Failure, SessionBus, Window

CLEAR_TITLE = "清除缓存"


class Copy:
    """One running copy of the program, started on the session's display
    and folders, logging in as `user`."""

    def __init__(self, session, portal, user):
        self.session, self.portal, self.user = session, portal, user
        self.first = len(portal.sent("/zimbrel_game.php"))
        self.logins = len(portal.logged_in(user))
        portal.user = user
        start = SecondStart(session, f"{user}-{self.first}")
        self.process, self.log = start.process, start.log

    def logs_in(self, carried, stored):
        """The start's first request carried `carried`; the login page's
        storage held `stored`; the login then completed."""
        e2e.wait_until(lambda: len(self.portal.sent("/zimbrel_game.php")) > self.first, 30,
                       what=f"{self.user}'s first request")
        first = self.portal.sent("/zimbrel_game.php")[self.first]
        if first != carried:
            raise Failure(f"{self.user}'s start carried {first}, expected {carried}")
        held, jar = e2e.wait_until(lambda: self.portal.logged_in(self.user)[self.logins:], 30,
                                   what=f"{self.user} to log in")[-1]
        if jar != every(self.user) or held != stored:
            raise Failure(f"{self.user} logged in with {jar} and storage of {held!r}, expected "
                          f"{every(self.user)} and {stored!r}")

    def end(self, sig=signal.SIGTERM):
        if sig == signal.SIGKILL:
            os.killpg(self.process.pid, sig)
        else:
            os.kill(self.process.pid, sig)
        code = self.process.wait(15)
        expected = -sig if sig == signal.SIGKILL else 0
        if code != expected:
            raise Failure(f"{self.user}'s copy exited with {code}: {self.log.read_text(errors='replace')[-2000:]}")
        e2e.wait_until(lambda: not e2e.group_alive(self.process.pid), 10, what="the engine's processes to end")


class CopiesSession(e2e.Session):
    """The display, portal and folders, with no copy of its own: the checks start them."""

    def launch(self):
        return None


def main():
    args = e2e.arguments(__doc__)
    portal = LoginPortal(urllib.parse.urlsplit(args.portal).port or 80)
    bus = SessionBus()  # the copies' desktop session: they ask on it for a window to bring back
    try:
        bus.start()
        with CopiesSession(args.binary, args.portal, args.out, args.display, portal=portal) as session:
            return run_checks(session, portal)
    finally:
        bus.stop()


def run_checks(session, portal):
    cache = session.home / "cache"
    one, two = cache / e2e.APP_CLASS, cache / f"{e2e.APP_CLASS}-2"
    copies = {}

    def two_players():
        copies["a"] = Copy(session, portal, "alice")
        copies["a"].logs_in({}, "")
        copies["b"] = Copy(session, portal, "bob")
        copies["b"].logs_in({}, "")
        for name, folder in (("first", one), ("second", two)):
            e2e.wait_until(lambda: len(e2e.tree(folder)[0]) >= 3 or None, 30, what=f"the {name} copy's web cache")
        data = session.home / "data"
        for folder in (data / e2e.APP_CLASS, data / f"{e2e.APP_CLASS}-2"):
            if not (folder / "cookies.sqlite").is_file():
                raise Failure(f"no cookie store in {folder}: {sorted(p.name for p in folder.iterdir())}")

    def clears_its_own_cache():
        before_one = e2e.tree(one)[0]
        before_two = e2e.tree(two)[0]
        # The second copy's window is the last mapped, on top.
        win = Window(e2e.wait_until(session.window, 10, what="a main window"))
        session.click(win.x + win.w - 180 + 30, win.y + 20)
        asked = e2e.wait_until(lambda: session.windows_named(CLEAR_TITLE), 10, what="the clear-cache question")
        session.key("Return")
        e2e.wait_until(lambda: set(session.windows_named(CLEAR_TITLE)) - set(asked), 10, what="the report")
        session.key("Return")
        left = before_two & e2e.tree(two)[0]
        if left:
            raise Failure(f"the second copy's cache kept {sorted(left)[:3]}")
        gone = before_one - e2e.tree(one)[0]
        if gone:
            raise Failure(f"the second copy's command deleted the first one's {sorted(gone)[:3]}")

    def remembered_in_order():
        copies["a"].end()
        copies["b"].end()
        again_a = Copy(session, portal, "alice")
        again_a.logs_in(persistent("alice"), "alice")
        again_b = Copy(session, portal, "bob")
        again_b.logs_in(persistent("bob"), "bob")
        copies["a"], copies["b"] = again_a, again_b

    def killed_copy_frees_its_profile():
        # The first copy dies; the next start takes its profile, not a third.
        copies["a"].end(signal.SIGKILL)
        copies["a"] = Copy(session, portal, "alice")
        copies["a"].logs_in(persistent("alice"), "alice")
        third = cache / f"{e2e.APP_CLASS}-3"
        if third.exists():
            raise Failure(f"a third profile was made: {third}")

    try:
        return e2e.run([
            ("a copy started while one runs is a second player with folders of its own", two_players),
            ("the clear-cache command clears its own copy's cache only", clears_its_own_cache),
            ("ended and started again in the same order, each player comes back", remembered_in_order),
            ("a killed copy leaves its profile to the next start", killed_copy_frees_its_profile),
        ])
    finally:
        for copy in copies.values():
            if copy.process.poll() is None:
                os.killpg(copy.process.pid, signal.SIGKILL)
                copy.process.wait()


if __name__ == "__main__":
    sys.exit(main())
