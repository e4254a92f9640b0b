"""Clear cache in the Windows program under Wine, on the prefix's Internet
cache folder (where the system's web control keeps its cache) holding a tree
of three levels: a read-only file and a link to a folder outside the tree
among the files. A press on "清除缓存" asks first; Cancel keeps everything;
OK deletes every other file, never what lies behind the link, keeps every
folder, and the second box says how many entries stayed. Escape in the page
then hides the window (the boss key) once, and the program goes on.

Wine makes no junctions nor symbolic links of its own: the link is one of
this machine's, which Wine lists as a reparse point to a folder, as Windows
lists a junction. Wine cannot remove such a link either (RemoveDirectoryW
looks through it and answers that the folder is not empty), so under Wine
the link stays and counts with the read-only file; on Windows it goes.
The boxes' text is read from the box's own window by the box_text helper
(Wine's boxes do not copy their text on Ctrl+C)."""

import argparse
import shutil
import subprocess
import sys
import time
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, Window, e2e

BOX_TITLE = "清除缓存"
WININET_INDEX = Path("Content.IE5/index.dat")


def could_not_delete(count):
    return f"有 {count} 个文件未能删除，请退出游戏后再试。"


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--box-text", required=True, help="box_text.exe, which reads a box's message")
    ours = extra.parse_args(rest)
    with wine.WineSession(args.exe, args.portal, args.out, args.prefix) as session:
        win = Window(session.wait_window())
        # The folder the system names for the Internet cache.
        query = session.wine("reg", "query", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders",
                             "/v", "Cache").stdout.decode("utf-8", "replace")
        windows_cache = query.split("REG_SZ", 1)[1].strip() if "REG_SZ" in query else None
        if not windows_cache:
            raise Failure(f"no Internet cache folder in the prefix: {query!r}")
        cache = wine.unix_path(args.prefix, windows_cache)
        outside = wine.unix_path(args.prefix, r"C:\users\Public\Documents\zimbrel-outside")
        link = (win.x + win.w - 180 + 30, win.y + 10 + 10)  # the clear-cache link's middle

        held = {
            "files": ["top.bin", "a/one.bin", "a/b/two.bin", "a/b/c/three.bin", "a/b/c/four.bin"],
            "read-only": ["a/b/locked.bin"],
            "link": "a/b/c/out",
            "outside": ["kept.txt", "deeper/kept.txt"],
        }

        def clean():
            for name in held["read-only"]:
                if (cache / name).exists():
                    (cache / name).chmod(0o644)
            for name in ("top.bin", "a"):
                path = cache / name
                if path.is_dir():
                    shutil.rmtree(path)
                else:
                    path.unlink(missing_ok=True)
            shutil.rmtree(outside, ignore_errors=True)

        def lay_tree():
            clean()
            for name in held["files"] + held["read-only"]:
                (cache / name).parent.mkdir(parents=True, exist_ok=True)
                (cache / name).write_bytes(b"cached")
            for name in held["read-only"]:
                (cache / name).chmod(0o444)  # Wine's read-only attribute
            for name in held["outside"]:
                (outside / name).parent.mkdir(parents=True, exist_ok=True)
                (outside / name).write_text("the user's own")
            (cache / held["link"]).symlink_to(outside, target_is_directory=True)

        def box_text():
            """The message of the open box."""
            read = subprocess.run(["wine", ours.box_text, BOX_TITLE], env=session.app_env(), capture_output=True,
                                  timeout=30)
            if read.returncode != 0:
                raise Failure(f"no box titled {BOX_TITLE} to read")
            return read.stdout.decode("utf-8", "replace")

        def ask(key):
            """Presses the link, answers the confirmation with `key`; the box's ids."""
            session.click(*link)
            try:
                asked = e2e.wait_until(lambda: session.windows_named(BOX_TITLE), 10, what="the confirmation")
            except Failure:
                session.screenshot("no-confirmation")
                raise
            time.sleep(0.3)  # the box takes the keyboard once shown
            session.key(key)
            return asked

        def cancel_keeps():
            lay_tree()
            before = e2e.tree(cache)
            ask("Escape")
            e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the box to close on Escape")
            if e2e.tree(cache) != before:
                raise Failure(f"Cancel, yet the tree changed: {sorted(before[0] - e2e.tree(cache)[0])[:5]}")

        def ok_clears():
            files, folders = e2e.tree(cache)
            asked = ask("Return")
            e2e.wait_until(lambda: set(session.windows_named(BOX_TITLE)) - set(asked), 15, what="the box that reports")
            session.screenshot("report")
            try:
                text = box_text()
            finally:
                session.key("Return")
                e2e.wait_until(lambda: not session.windows_named(BOX_TITLE), 5, what="the report to close")
            left, kept_folders = e2e.tree(cache)
            # Once the files are gone, the program drops the web control's
            # entries from WinINet's index, which Wine's WinINet then writes
            # anew in the cache folder: the system's own file, made after the
            # walk.
            left -= {WININET_INDEX}
            kept_folders -= {WININET_INDEX.parent}
            folders -= {WININET_INDEX.parent}
            stayed = {Path(n) for n in held["read-only"] + [held["link"]]}
            if left != stayed:
                raise Failure(f"left in the cache: {sorted(map(str, left))}, expected only "
                              f"{sorted(map(str, stayed))}")
            if kept_folders != folders:
                raise Failure(f"folders removed: {sorted(map(str, folders - kept_folders))}")
            behind = [n for n in held["outside"] if not (outside / n).exists()]
            if behind:
                raise Failure(f"files behind the link went: {behind}")
            if could_not_delete(len(stayed)) not in text:
                raise Failure(f"the box says {text!r}, not {could_not_delete(len(stayed))!r}")
            if not session.alive() or session.window() is None:
                raise Failure("the program ended or hid after clearing")

        def escape_hides():
            # Into the page: its keys pass the program's filter first.
            session.click(win.x + win.w // 2, win.y + win.h // 2)
            session.key("Escape")
            e2e.wait_until(lambda: session.window() is None, 5, what="the window to hide")
            time.sleep(1.0)
            if session.window() is not None:
                raise Failure("the window came back: the Escape press was handled twice")
            if not session.alive():
                raise Failure("the program ended instead of hiding")

        try:
            return e2e.run([
                ("Cancel in the confirmation keeps the whole tree", cancel_keeps),
                ("OK deletes the other files, keeps the read-only file, the link, the folders and what the "
                 "link points to, and says how many stayed", ok_clears),
                ("Escape in the page hides the window, once", escape_hides),
            ])
        finally:
            clean()


if __name__ == "__main__":
    sys.exit(main())
