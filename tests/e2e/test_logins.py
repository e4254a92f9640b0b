"""Logins outlive the program: the portal's HttpOnly cookie for a month and
the page's cookie with max-age come back at the next start, however the
program ended: its close button and OK, the icon menu's "退出", SIGTERM
(which ends it in order, with code 0, a question on screen or not), SIGKILL
of the whole process group two seconds after the cookies were set, and
after the clear-cache command.
Session cookies (no expiry) end with the program. Every start is in the
same folders; each round logs in as a new player, so each check sees the
cookies of the round before.

The test serves the portal itself: the game centre, the first tab,
redirects to demo-site/e2e/login.html, which logs in (see the demo
portal's /e2e/login), and every request's Cookie header is noted."""

import os
import signal
import sys
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import LoggedPortal
from test_tray import SessionBus, Watcher, clicked, read_menu
from zimbrel_e2e import Failure, Window

CLOSE_TITLE = "登录器"
CLEAR_TITLE = "清除缓存"


class LoginPortal(LoggedPortal):
    """Sends the first tab to the login page of the current player and notes
    the Cookie header of every request, as {name: value}."""

    def __init__(self, port):
        super().__init__(port)
        self.user = None
        self.cookies = []  # (path, {name: value})

    def respond(self, handler):
        header = handler.headers.get("Cookie") or ""
        jar = dict(part.strip().split("=", 1) for part in header.split(";") if "=" in part)
        with self.lock:
            self.cookies.append((handler.path, jar))
        if handler.path == "/zimbrel_game.php":
            handler._redirect(f"/e2e/login.html?user={self.user}")
            return True
        return False

    def sent(self, path):
        """The cookies of each request for exactly `path`."""
        with self.lock:
            return [jar for p, jar in self.cookies if p == path]

    def logged_in(self, user):
        """(stored player, cookies) of each login of `user` that completed."""
        with self.lock:
            prefix = f"/e2e/e2e.css?logged-in={user}&stored="
            return [(p[len(prefix):], jar) for p, jar in self.cookies if p.startswith(prefix)]


def persistent(user):
    return {"portal_login": user, "page_login": user}


def every(user):
    return dict(persistent(user), portal_visit=user, page_visit=user)


def main():
    args = e2e.arguments(__doc__, {"watcher": "the sni_watcher helper"})
    bus = SessionBus()
    watcher = Watcher(args.watcher)
    portal = LoginPortal(urllib.parse.urlsplit(args.portal).port or 80)
    portal.user = "player1"
    try:
        bus.start()
        watcher.start()
        with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
            return run_checks(session, portal, watcher)
    finally:
        watcher.stop()
        bus.stop()


def run_checks(session, portal, watcher):
    state = {"round": 0, "before": {}, "games": 0}

    def start_and_log_in():
        """A start: the first request carries the stored logins of the round
        before and nothing else; then the new player logs in."""
        state["round"] += 1
        user = f"player{state['round']}"
        games = state["games"]
        if state["round"] > 1:
            portal.user = user
            session.app = session.launch()
        state["games"] = games + 1
        e2e.wait_until(lambda: len(portal.sent("/zimbrel_game.php")) > games, 30, what="the first tab's request")
        first = portal.sent("/zimbrel_game.php")[games]
        if first != state["before"]:
            raise Failure(f"start {state['round']}: the first request carried {first}, expected {state['before']}")
        _, jar = e2e.wait_until(lambda: portal.logged_in(user), 30, what=f"{user} to log in")[-1]
        if jar != every(user):
            raise Failure(f"after the login the page sent {jar}, expected {every(user)}")
        state["before"] = persistent(user)
        state["set"] = time.monotonic()
        state["win"] = Window(session.wait_window())

    def ended(expected=0):
        code = session.wait_exit(15)
        if code != expected:
            raise Failure(f"the program exited with {code}, expected {expected}:\n{session.log()[-2000:]}")
        # The next start must not meet this copy's engine processes.
        e2e.wait_until(lambda: not e2e.group_alive(session.app.pid), 10, what="the engine's processes to end")

    def close_button():
        start_and_log_in()
        win = state["win"]
        session.click(win.x + win.w - 40 + 17, win.y + 11)
        e2e.wait_until(lambda: session.windows_named(CLOSE_TITLE), 10, what="the close confirmation")
        session.key("Return")
        ended()

    def tray_exit():
        start_and_log_in()
        name = f"org.kde.StatusNotifierItem-{session.app.pid}-1"
        watcher.wait_line(lambda line: line.startswith(f"registered {name}"), 20, "the icon to register")
        menu, ids = read_menu(watcher, name)
        if watcher.menu_call(name, menu, "Event", clicked(ids["退出"])) != ("reply", "()"):
            raise Failure("the click on 退出 was refused")
        ended()

    def sigterm():
        start_and_log_in()
        os.kill(session.app.pid, signal.SIGTERM)
        ended()

    def sigterm_while_asked():
        start_and_log_in()
        win = state["win"]
        session.click(win.x + win.w - 40 + 17, win.y + 11)
        e2e.wait_until(lambda: session.windows_named(CLOSE_TITLE), 10, what="the close confirmation")
        os.kill(session.app.pid, signal.SIGTERM)
        ended()

    def sigkill():
        start_and_log_in()
        time.sleep(max(0.0, state["set"] + 2 - time.monotonic()))
        os.killpg(session.app.pid, signal.SIGKILL)
        ended(-signal.SIGKILL)

    def clear_cache():
        start_and_log_in()
        win = state["win"]
        session.click(win.x + win.w - 180 + 30, win.y + 20)
        asked = e2e.wait_until(lambda: session.windows_named(CLEAR_TITLE), 10, what="the clear-cache question")
        session.key("Return")
        e2e.wait_until(lambda: set(session.windows_named(CLEAR_TITLE)) - set(asked), 10, what="the report")
        session.key("Return")
        e2e.wait_until(lambda: not session.windows_named(CLEAR_TITLE), 10, what="the report to close")
        os.kill(session.app.pid, signal.SIGTERM)
        ended()

    def last_start():
        start_and_log_in()

    code = e2e.run([
        ("logins come back after the close button and OK", close_button),
        ("logins come back after the icon menu's 退出", tray_exit),
        ("logins come back after SIGTERM, which ends the program with 0", sigterm),
        ("SIGTERM while the close question is up ends the program with 0 too", sigterm_while_asked),
        ("logins come back after SIGKILL two seconds after they were set", sigkill),
        ("logins come back after the clear-cache command", clear_cache),
        ("the last start carries the logins of the one before, no session cookie", last_start),
    ])
    if code != 0:
        print(session.log()[-4000:], file=sys.stderr)
    return code


if __name__ == "__main__":
    sys.exit(main())
