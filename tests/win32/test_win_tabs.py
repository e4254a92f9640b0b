"""A navigation link of the Windows program under Wine: a press on "首页",
the first link at the top, opens a second tab, active, in the tab strip,
and the system's web control asks the portal for the link's address.
(Wine has no HTML engine here: the page itself never shows.)"""

import sys
import time

import zimbrel_wine as wine
from zimbrel_wine import Failure, e2e

sys.path.insert(0, str(e2e.REPO / "tests" / "e2e"))
from e2e_pages import LoggedPortal, PageView  # noqa: E402

LINK_TEXT = (167, 237, 247)  # TEXT_COLOR of the links
NAV_LINKS = (100, 0, 300, 40)  # where the navigation links are drawn, in client coordinates
HOME = "/zimbrel.php"  # the address of "首页" below the portal base


class HeaderLog(LoggedPortal):
    """The portal, noting each request's path with its User-Agent."""

    def __init__(self, port):
        super().__init__(port)
        self.agents = []

    def respond(self, handler):
        with self.lock:
            self.agents.append((handler.path, handler.headers.get("User-Agent", "")))
        return False


def first_link(image, win):
    """The screen point in the middle of the leftmost link's text."""
    region = win.on(image, *NAV_LINKS)
    columns = [x for x in range(region.width)
               if any(e2e.near(region.pixel(x, y), LINK_TEXT, 24) for y in range(region.height))]
    if not columns:
        raise Failure("no navigation link is drawn")
    run_end = columns[0]
    for x in columns[1:]:
        if x - run_end > 6:  # the gap between two links
            break
        run_end = x
    rows = [y for y in range(region.height)
            if any(e2e.near(region.pixel(x, y), LINK_TEXT, 24) for x in range(columns[0], run_end + 1))]
    return (win.x + NAV_LINKS[0] + (columns[0] + run_end) // 2, win.y + NAV_LINKS[1] + (rows[0] + rows[-1]) // 2)


def main():
    args, _ = wine.arguments(__doc__)
    portal = HeaderLog(int(args.portal.rsplit(":", 1)[1].split("/")[0]))
    with wine.WineSession(args.exe, args.portal, args.out, args.prefix, portal=portal) as session:
        view = PageView(session)

        def home_link_opens_tab():
            view.wait_view("one-tab", 0, None)
            # The first tab's own load reaches the portal first.
            e2e.wait_until(lambda: portal.paths, 15, what="the first tab's request")
            time.sleep(1)
            before, seen = len(portal.requests(HOME)), len(portal.paths)
            point = first_link(session.screenshot("links"), view.win)
            session.click(*point)
            view.tabs = 2
            view.wait_view("two-tabs", 1, None, timeout=10)
            portal.wait_requests(HOME, before + 1, timeout=15)
            agent = [a for p, a in portal.agents if p == HOME][-1]
            print(f"the control asked for {portal.origin}{HOME} as {agent!r}")
            if "MSIE" not in agent and "Trident" not in agent:
                raise Failure(f"the request for {HOME} did not come from the system's web control: {agent!r}")
            others = [p for p in portal.paths[seen:] if not p.startswith(HOME)]
            if others:
                raise Failure(f"the link asked for other addresses too: {others}")

        code = e2e.run([("首页 opens a second tab and the control asks the portal for its address",
                         home_link_opens_tab)])
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
