"""The Windows installer under Wine, in the test run's prefix: /S installs
zimbrel.exe per user into the user's own programs folder, with an
uninstaller, a Start-menu shortcut and an entry among the user's installed
programs; the installed program starts and sets the web control's document
mode for itself; the uninstaller, /S, takes all of it away again, that
setting included."""

import argparse
import sys

import subprocess
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, e2e

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tolvo.Zimbrel"
EMULATION_KEY = r"HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
SHORTCUT = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolvo星澜.lnk"


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--installer", required=True, help="zimbrel-VERSION-setup.exe")
    ours = extra.parse_args(rest)
    users = Path(args.prefix) / "drive_c" / "users"
    env = wine.wine_env(args.prefix)

    def reg(*command):
        return subprocess.run(["wine", "reg", *command], env=env, capture_output=True, text=True, timeout=60)

    def emulation_set():
        return "zimbrel.exe" in reg("query", EMULATION_KEY, "/v", "zimbrel.exe").stdout

    state = {}

    def installs():
        # Another run's program may have left the setting: the uninstaller must be what removes it.
        reg("delete", EMULATION_KEY, "/v", "zimbrel.exe", "/f")
        done = subprocess.run(["wine", ours.installer, "/S"], env=env, capture_output=True, timeout=120)
        if done.returncode != 0:
            raise Failure(f"the installer failed with {done.returncode}")
        exe = e2e.wait_until(lambda: list(users.glob("*/AppData/Local/Programs/Zimbrel/zimbrel.exe")), 20,
                             what="zimbrel.exe to be installed")[0]
        state["exe"] = exe
        uninstaller = exe.parent / "uninstall.exe"
        shortcut = list(users.glob("*/" + SHORTCUT))
        if not uninstaller.exists() or not shortcut:
            raise Failure(f"installed: {sorted(p.name for p in exe.parent.iterdir())}, shortcut {shortcut}")
        entry = reg("query", UNINSTALL_KEY).stdout
        if "uninstall.exe" not in entry:
            raise Failure(f"no uninstall entry: {entry!r}")
        print(f"installed into {exe.parent.relative_to(args.prefix)}")

    def installed_program_runs():
        with wine.WineSession(state["exe"], args.portal, args.out, args.prefix) as session:
            session.wait_window()
            session.screenshot("installed")
            e2e.wait_until(emulation_set, 10, what="the web view to set the document mode of zimbrel.exe")

    def uninstalls():
        exe = state["exe"]
        windows_path = "C:\\" + str((exe.parent / "uninstall.exe").relative_to(Path(args.prefix) / "drive_c"))
        # The uninstaller runs a copy of itself and returns at once.
        subprocess.run(["wine", windows_path.replace("/", "\\"), "/S"], env=env, capture_output=True,
                            timeout=60)
        e2e.wait_until(lambda: not exe.parent.exists(), 20, what="the program folder to go")
        if list(users.glob("*/" + SHORTCUT)):
            raise Failure("the Start-menu shortcut stayed")
        if reg("query", UNINSTALL_KEY).returncode == 0:
            raise Failure("the uninstall entry stayed")
        if emulation_set():
            raise Failure("the web control's document mode for zimbrel.exe stayed")

    try:
        return e2e.run([
            ("/S installs per user, with uninstaller, shortcut and uninstall entry", installs),
            ("the installed program starts and sets its document mode", installed_program_runs),
            ("the uninstaller, /S, removes the program, the shortcut, the entry and the setting", uninstalls),
        ])
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


if __name__ == "__main__":
    sys.exit(main())
