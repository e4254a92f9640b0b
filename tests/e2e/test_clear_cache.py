"""The clear-cache link on the real program: the web engine has written its
disk cache into the program's own folder; a press on "清除缓存" asks first
(Cancel keeps everything), and once confirmed every file of that folder is
gone, its folders stay, and "缓存已清除。" is shown. Files the walk cannot
delete (read-only) stay and the box says how many; a cache folder that is a
link is not walked and the box says the cache was not cleared.

The box's text is read as a person would take it: Ctrl+C in the box copies
it, as on Windows, and the x_selection helper reads the clipboard."""

import os
import sys

import zimbrel_e2e as e2e
from zimbrel_e2e import Failure, Window

BOX_TITLE = "清除缓存"
CLEARED = "缓存已清除。\n"
NOT_CLEARED = "缓存未能清除：无法访问缓存文件夹。\n"


def could_not_delete(count):
    return f"有 {count} 个文件未能删除，请退出游戏后再试。\n"


def main():
    args = e2e.arguments(__doc__, {"selection": "the x_selection helper"})
    with e2e.Session(args.binary, args.portal, args.out, args.display) as session:
        win = Window(session.wait_window())
        e2e.wait_game_centre(session, win)
        cache = session.home / "cache" / e2e.APP_CLASS
        link = (win.x + win.w - 180 + 30, win.y + 10 + 10)  # the label's middle
        before = {}

        def box_then(key):
            """Presses the link and answers the confirmation; its window ids."""
            session.click(*link)
            asked = e2e.wait_until(lambda: session.windows_named(BOX_TITLE), 10, what="the confirmation")
            session.key(key)
            return asked

        def clipboard():
            read = session.x(args.selection, "CLIPBOARD", check=False)
            return read.stdout if read.returncode == 0 else None

        def box_says(expected):
            """Copies the open box's text and compares it."""
            session.x(args.selection, "--clear", "CLIPBOARD")
            session.key("ctrl+c")
            text = e2e.wait_until(clipboard, 5, what="the box's text on the clipboard")
            if text != expected:
                raise Failure(f"the box says {text!r}, not {expected!r}")

        def report(expected, name, check=lambda: None):
            """Confirms the command; once the walk is over and the second box
            is up, runs `check` and compares the box's text; closes the box."""
            asked = box_then("Return")
            e2e.wait_until(lambda: set(session.windows_named(BOX_TITLE)) - set(asked), 10,
                           what="the box that reports")
            session.screenshot(name)
            try:
                check()
                box_says(expected)
            finally:
                session.key("Return")
                e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the report to close")
            if not session.alive() or session.window() is None:
                raise Failure("the program ended or hid after clearing")

        def cache_written():
            # The engine writes its disk cache a moment after the pages load.
            e2e.wait_until(lambda: len(e2e.tree(cache)[0]) >= 3 or None, 30, what="files in the web cache")
            before["files"], before["folders"] = e2e.tree(cache)
            print(f"     ({len(before['files'])} files in {len(before['folders'])} folders)", flush=True)

        def cancel_keeps():
            box_then("Escape")
            e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the box to close on Escape")
            gone = before["files"] - e2e.tree(cache)[0]
            if gone:
                raise Failure(f"Cancel, yet {len(gone)} files went, e.g. {sorted(gone)[:3]}")

        def ok_clears():
            def all_went():
                # The engine may write anew after the walk, but none of the
                # files that were there may be left.
                files, folders = e2e.tree(cache)
                missing = before["folders"] - folders
                if missing:
                    raise Failure(f"folders removed: {sorted(missing)[:5]}")
                if before["files"] & files:
                    raise Failure(f"files left: {sorted(before['files'] & files)[:5]}")
            report(CLEARED, "cleared", all_went)

        def read_only_counted():
            locked = [cache / "e2e-locked.bin", cache / "e2e-sub" / "deeper" / "e2e-locked.bin"]
            free = cache / "e2e-sub" / "e2e-free.bin"
            for path in locked + [free]:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(b"x")
            for path in locked:
                path.chmod(0o444)  # no owner write bit: the walk cannot delete it
            try:
                report(could_not_delete(len(locked)), "read-only")
                if free.exists():
                    raise Failure(f"{free} was left")
                if not all(path.exists() for path in locked):
                    raise Failure("a read-only file went")
            finally:
                for path in locked:
                    path.chmod(0o644)
                    path.unlink(missing_ok=True)

        def link_not_walked():
            real = cache.with_name(cache.name + ".real")
            outside = session.home / "user-files"
            (outside / "deeper").mkdir(parents=True, exist_ok=True)
            mine = [outside / "keep.txt", outside / "deeper" / "keep.txt"]
            for path in mine:
                path.write_text("the user's own")
            os.rename(cache, real)
            cache.symlink_to(outside, target_is_directory=True)
            try:
                report(NOT_CLEARED, "link")
                if not all(path.exists() for path in mine):
                    raise Failure("files behind the link went")
            finally:
                cache.unlink()
                os.rename(real, cache)

        return e2e.run([
            ("the web engine wrote its disk cache into the program's folder", cache_written),
            ("Cancel in the confirmation keeps every file", cancel_keeps),
            ("OK deletes every file, keeps the folders, then says so", ok_clears),
            ("read-only files stay, and the box says how many", read_only_counted),
            ("a cache folder that is a link is not walked, and the box says so", link_not_walked),
        ])


if __name__ == "__main__":
    sys.exit(main())
