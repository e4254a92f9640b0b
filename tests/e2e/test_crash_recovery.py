"""A tab whose web process dies shows its page again: the program loads it
anew in a new process, while the other tabs' processes keep running."""

import os
import signal
import sys
import time

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window


def web_processes(root):
    """The web content processes started on behalf of `root`, oldest first."""
    parents, names, starts = {}, {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        pid = int(entry)
        names[pid] = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        parents[pid], starts[pid] = int(fields[1]), int(fields[19])

    def descends(pid):
        while pid > 1:
            if pid == root:
                return True
            pid = parents.get(pid, 0)
        return False

    found = [p for p, n in names.items() if n.startswith("WebKitWebProces") and descends(p)]
    return sorted(found, key=lambda p: starts[p])


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        first = e2e.wait_until(lambda: web_processes(session.app.pid) or None, 10, what="a web process")[0]

        # A second tab ("首页"), then back to the first one.
        session.click(win.x + 125, win.y + 25)
        others = e2e.wait_until(lambda: [p for p in web_processes(session.app.pid) if p != first] or None, 20,
                                what="the second tab's web process")
        time.sleep(1)
        session.click(win.x + 120, win.y + 55)
        e2e.wait_game_centre(session, win, name="first-tab-again")

        os.kill(first, signal.SIGKILL)

        def new_process():
            now = web_processes(session.app.pid)
            fresh = [p for p in now if p != first and p not in others]
            return fresh or None

        def recovered():
            fresh = e2e.wait_until(new_process, 20, what="a new web process for the first tab")
            e2e.wait_game_centre(session, win, name="recovered", timeout=30)
            print(f"web process {first} killed; the page came back in process {fresh[0]}", flush=True)

        def others_kept():
            gone = [p for p in others if not os.path.exists(f"/proc/{p}")]
            if gone:
                raise Failure(f"the other tab's web process {gone} went too")
            if not session.alive():
                raise Failure("the program itself ended")

        return e2e.run([
            ("the tab whose web process died shows its page again", recovered),
            ("the other tab's process and the program keep running", others_kept),
        ])


if __name__ == "__main__":
    sys.exit(main())
