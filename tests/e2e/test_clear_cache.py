"""The clear-cache link on the real program: the web engine has written its
disk cache into the program's own folder; a press on "清除缓存" asks first
(Cancel keeps everything), and once confirmed every file of that folder is
gone, its folders stay, and "缓存已清除。" is shown."""

import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window

BOX_TITLE = "清除缓存"


def tree(folder):
    """(files, folders) below `folder`, as paths relative to it."""
    files, folders = set(), set()
    for path in folder.rglob("*"):
        (folders if path.is_dir() and not path.is_symlink() else files).add(path.relative_to(folder))
    return files, folders


def main():
    args = e2e.arguments(__doc__)
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        cache = session.home / "cache" / e2e.APP_CLASS
        link = (win.x + win.w - 180 + 30, win.y + 10 + 10)  # the label's middle
        before = {}

        def box_then(key):
            session.click(*link)
            e2e.wait_until(lambda: session.windows_named(BOX_TITLE), 10, what="the confirmation")
            session.key(key)

        def cache_written():
            # The engine writes its disk cache a moment after the pages load.
            e2e.wait_until(lambda: len(tree(cache)[0]) >= 3 or None, 30, what="files in the web cache")
            before["files"], before["folders"] = tree(cache)
            print(f"     ({len(before['files'])} files in {len(before['folders'])} folders)", flush=True)

        def cancel_keeps():
            box_then("Escape")
            e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the box to close on Escape")
            gone = before["files"] - tree(cache)[0]
            if gone:
                raise Failure(f"Cancel, yet {len(gone)} files went, e.g. {sorted(gone)[:3]}")

        def ok_clears():
            box_then("Return")
            # The walk runs before the second box; the engine may write anew
            # afterwards, but none of the files that were there may be left.
            e2e.wait_until(lambda: not (before["files"] & tree(cache)[0]), 10, what="the cache files to go")
            e2e.wait_until(lambda: session.windows_named(BOX_TITLE), 10, what="the box saying it is done")
            session.screenshot("cleared")
            files, folders = tree(cache)
            missing = before["folders"] - folders
            if missing:
                raise Failure(f"folders removed: {sorted(missing)[:5]}")
            if before["files"] & files:
                raise Failure(f"files left: {sorted(before['files'] & files)[:5]}")
            session.key("Return")
            e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the second box to close")
            if not session.alive() or session.window() is None:
                raise Failure("the program ended or hid after clearing")

        return e2e.run([
            ("the web engine wrote its disk cache into the program's folder", cache_written),
            ("Cancel in the confirmation keeps every file", cancel_keeps),
            ("OK deletes every file, keeps the folders, then says so", ok_clears),
        ])


if __name__ == "__main__":
    sys.exit(main())
