"""Tabs opened in the launcher the way a user does: real clicks with
xdotool on the game centre's bridge buttons and on the navigation link "首页"."""

import time

import screen
from desktop_session import Failure

FIRST_PAGE = "/zimbrel_game.php"
SKY = (54, 190, 250)  # the game centre's buttons (and the launcher's frame)
WHITE = (255, 255, 255)
BRIDGE_ON = (125, 251, 156)  # the dot of the page's status pill once the launcher's object arrived

# The game centre's buttons that open a tab through the script bridge, in
# page order, and the page each opens.
GAME_BUTTONS = ["/games/sky-blocks.html", "/games/island-quest.html", "/games/dragon-chess.html",
                "/games/star-courier.html"]
EVENT_BUTTONS = ["/events/spring-checkin.html", "/events/first-topup.html"]
HOME_PAGE = "/zimbrel.php"
NAV_HOME = (125, 25)  # the navigation link "首页", window client coordinates
FIRST_TAB = (155, 64)  # the first tab's button


def find_buttons(grab, win):
    """Screen places of the game centre's bridge buttons: four sky-blue game
    buttons on one row, then the two white event buttons on the banners below."""
    x, y, w, h = win
    page = (x + 0, y + 78 + 60, x + w - 1, y + h - 32)  # below the page's own header band
    sky = grab.blobs(SKY, page, (55, 110), (18, 36))
    rows = {}
    for b in sky:
        rows.setdefault(round((b[1] + b[3]) / 2 / 8), []).append(b)
    games = next((sorted(r) for r in rows.values() if len(r) == 4), None)
    if games is None:
        return None
    below = (page[0], max(b[3] for b in games) + 45, page[2], page[3])
    events = sorted(grab.blobs(WHITE, below, (55, 110), (20, 40)))
    return [centre(b) for b in games], [centre(b) for b in events[:2]] if len(events) >= 2 else []


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


def tab_opened(run, win, index):
    """Whether a tab button stands at strip position `index` (0 is the first)."""
    x, y = win[0] + 100 + 110 * index, win[1] + 50
    grab = screen.Grab(run.display)
    return grab.share(SKY, x + 10, y + 4, x + 99, y + 24) < 0.5


def bridge_connected(run, win, timeout=5.0):
    """Whether the page shows the launcher's object arrived: the green dot of
    its status pill in the page's header band, drawn once the page's
    SaveCppObject has been called."""
    x, y, w, _ = win
    band = (x, y + 78, x + w, y + 78 + 52)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if screen.Grab(run.display).count_near(BRIDGE_ON, band, 12) >= 10:
            return True
        time.sleep(0.3)
    return False


def open_launcher_tabs(run, portal, want):
    """Opens up to `want` tabs in the launcher with real clicks; returns the
    paths now open in tabs, the first tab's page first, and how. Without a
    working bridge only the navigation link can open one more."""
    win = run.window()
    x, y = win[0], win[1]
    open_paths = [FIRST_PAGE]
    run.wait_shown()
    time.sleep(0.5)  # the rest of the page paints
    buttons = find_buttons(screen.Grab(run.display), win)
    if not bridge_connected(run, win):
        how = "navigation link only: the page got no launcher object (no bridge)"
    elif buttons is None:
        how = "navigation link only: the game centre's buttons were not found on the screen"
    else:
        how = "game centre's bridge buttons and the navigation link"
        games, events = buttons
        targets = list(zip(games, GAME_BUTTONS)) + list(zip(events, EVENT_BUTTONS))
        for (bx, by), path in targets:
            if len(open_paths) >= want - 1:  # one place kept for the home page
                break
            mark = portal.mark()
            run.click(x + FIRST_TAB[0], y + FIRST_TAB[1])
            time.sleep(0.7)  # the game centre comes to the front
            run.click(bx, by)
            portal.wait_loaded(mark, [path])
            if not tab_opened(run, win, len(open_paths)):
                raise Failure(f"the button for {path} loaded it without opening a tab")
            open_paths.append(path)
    if len(open_paths) < want:
        mark = portal.mark()
        run.click(x + NAV_HOME[0], y + NAV_HOME[1])
        portal.wait_loaded(mark, [HOME_PAGE])
        if tab_opened(run, win, len(open_paths)):
            open_paths.append(HOME_PAGE)
    run.rest_pointer()
    return open_paths, how
