"""Tabs of the portal share one web process; when it dies, every tab shows
its page again, loaded anew in a new process, and the program keeps running."""

import os
import signal
import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        first = e2e.wait_until(lambda: e2e.web_processes(session.app.pid) or None, 10, what="a web process")[0]

        # A second tab ("首页"), the portal's home page, shown until it stays still.
        session.click(win.x + 125, win.y + 25)
        home = wait_still(session, win, "home")

        session.click(win.x + 120, win.y + 55)
        e2e.wait_game_centre(session, win, name="first-tab-again")

        # The checks run in order: this one must list the processes before the
        # next one kills the first tab's.
        def shared():
            processes = e2e.web_processes(session.app.pid)
            if processes != [first]:
                raise Failure(f"web processes {processes}, not only the first tab's {first}")

        def recovered():
            os.kill(first, signal.SIGKILL)
            fresh = e2e.wait_until(lambda: [p for p in e2e.web_processes(session.app.pid) if p != first] or None, 20,
                                   what="a new web process")
            e2e.wait_game_centre(session, win, name="recovered", timeout=30)
            print(f"web process {first} killed; the pages came back in process {fresh[0]}", flush=True)

        def home_back():
            session.click(win.x + 230, win.y + 55)
            session.wait_screen("home-recovered", lambda image: page_of(win, image).match(home) > 0.99)
            if not session.alive():
                raise Failure("the program itself ended")

        return e2e.run([
            ("the portal's tabs share one web process", shared),
            ("the tab whose web process died shows its page again", recovered),
            ("the other tab of that process shows its page again, the program runs on", home_back),
        ])


def page_of(win, image):
    return win.on(image, *win.page_area())


def wait_still(session, win, name, timeout=30):
    """The page area once two screenshots half a second apart agree."""
    previous = [None]

    def still(image):
        page, before = page_of(win, image), previous[0]
        previous[0] = page
        return before is not None and page.match(before, tolerance=0) == 1.0

    return page_of(win, session.wait_screen(name, still, timeout=timeout))


if __name__ == "__main__":
    sys.exit(main())
