"""The Windows installer under Wine, in the test run's prefix.

Its pages, shown: the folder page and the finish page in readable Chinese
(the face "宋体" they name is substituted in the prefix), with the program's
name at their foot and its picture; finishing starts the program. /S
installs zimbrel.exe per user into the user's own programs folder, with an
uninstaller, a Start-menu shortcut and an entry among the user's installed
programs with its size; the installed program starts and sets the web
control's document mode for itself. Run while the program runs, hidden in
the tray, the uninstaller ends it first and removes everything; the
installer, run over a running copy, ends it and installs. A copy that does
not quit (stopped here) makes both refuse with a message, changing nothing.
The uninstaller, /S, then takes all of it away, that setting included."""

import argparse
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import zimbrel_wine as wine
from zimbrel_wine import Failure, e2e

UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\com.tolvo.Zimbrel"
EMULATION_KEY = r"HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION"
SHORTCUT = "AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tolvo星澜.lnk"
INSTALLER_TITLE = "Tolvo星澜 安装"
# The installer's picture: the window's sky blue at its top, the mascot's yellow.
PICTURE_SKY = (54, 190, 250)
PICTURE_STAR = (255, 221, 96)


def main():
    args, rest = wine.arguments(__doc__)
    extra = argparse.ArgumentParser(add_help=False)
    extra.add_argument("--installer", required=True, help="zimbrel-VERSION-setup.exe")
    ours = extra.parse_args(rest)
    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    drive_c = Path(args.prefix) / "drive_c"
    users = drive_c / "users"
    env = wine.wine_env(args.prefix)

    def reg(*command):
        return subprocess.run(["wine", "reg", *command], env=env, capture_output=True, text=True, timeout=60)

    def emulation_set():
        return "zimbrel.exe" in reg("query", EMULATION_KEY, "/v", "zimbrel.exe").stdout

    def installed_exe():
        found = list(users.glob("*/AppData/Local/Programs/Zimbrel/zimbrel.exe"))
        return found[0] if found else None

    def windows_path(path):
        return "C:\\" + str(Path(path).relative_to(drive_c)).replace("/", "\\")

    def run_installer(session_env=None, timeout=120):
        return subprocess.run(["wine", ours.installer, "/S"], env=session_env or env, capture_output=True,
                              timeout=timeout).returncode

    def everything_installed(what):
        exe = installed_exe()
        if exe is None:
            raise Failure(f"{what}: zimbrel.exe is not installed")
        shortcut = list(users.glob("*/" + SHORTCUT))
        if not (exe.parent / "uninstall.exe").exists() or not shortcut:
            raise Failure(f"{what}: installed {sorted(p.name for p in exe.parent.iterdir())}, shortcut {shortcut}")
        entry = reg("query", UNINSTALL_KEY).stdout
        if "uninstall.exe" not in entry:
            raise Failure(f"{what}: no uninstall entry: {entry!r}")
        return exe, entry

    def wait_removed(exe, what):
        e2e.wait_until(lambda: not exe.parent.exists(), 30, what=f"{what}: the program folder to go")
        if list(users.glob("*/" + SHORTCUT)):
            raise Failure(f"{what}: the Start-menu shortcut stayed")
        if reg("query", UNINSTALL_KEY).returncode == 0:
            raise Failure(f"{what}: the uninstall entry stayed")

    def running_session(name):
        exe = installed_exe()
        session = wine.WineSession(exe, args.portal, out / name, args.prefix)
        session.start()
        return session

    def pages():
        desktop = wine.Desktop(out / "pages")
        display = desktop.start()
        shown_env = wine.wine_env(args.prefix, display)
        try:
            subprocess.Popen(["wine", ours.installer], env=shown_env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)

            def x(*command):
                return subprocess.run(command, env=shown_env, capture_output=True, text=True)

            def titled(title):
                ids = x("xdotool", "search", "--onlyvisible", "--name", ".").stdout.split()
                return [i for i in ids if x("xdotool", "getwindowname", i).stdout.strip() == title]

            def installer_window():
                ids = titled(INSTALLER_TITLE)
                return ids[0] if ids else None

            def shot(name):
                path = out / f"{name}.png"
                x("import", "-window", "root", str(path))
                print(f"screenshot: {path}", flush=True)
                return e2e.Image.from_png(path)

            window = e2e.wait_until(installer_window, 30, what="the installer's window")
            time.sleep(1)
            shot("installer-folder-page")
            x("xdotool", "key", "--window", window, "Return")  # 安装

            def finish_page():
                image = shot("installer-finish-page")
                left = image.crop(0, 0, image.width // 2, image.height)
                return image if left.count(PICTURE_SKY, 8) > 500 and left.count(PICTURE_STAR, 12) > 500 else None

            e2e.wait_until(finish_page, 30, interval=1, what="the finish page with the program's picture")
            everything_installed("installed from its pages")
            x("xdotool", "key", "--window", window, "Return")  # 完成, with "运行 Tolvo星澜" ticked
            e2e.wait_until(lambda: titled(wine.MAIN_TITLE), 30, what="the finish page to start the program")
            shot("installer-started-program")
        finally:
            subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
            desktop.stop()

    def installs():
        # Another run's program may have left the setting: the uninstaller must be what removes it.
        reg("delete", EMULATION_KEY, "/v", "zimbrel.exe", "/f")
        code = run_installer()
        if code != 0:
            raise Failure(f"the installer failed with {code}")
        exe, entry = everything_installed("/S")
        if "EstimatedSize" not in entry:
            raise Failure(f"the uninstall entry has no EstimatedSize: {entry!r}")
        print(f"installed into {exe.parent.relative_to(args.prefix)}")

    def installed_program_runs():
        with wine.WineSession(installed_exe(), args.portal, out / "installed", args.prefix) as session:
            session.wait_window()
            session.screenshot("installed")
            e2e.wait_until(emulation_set, 10, what="the web view to set the document mode of zimbrel.exe")

    def hide(session):
        win = session.wait_window()
        session.click(win[0] + win[2] // 2, win[1] + win[3] // 2)
        time.sleep(0.3)
        session.key("Escape")
        e2e.wait_until(lambda: session.window() is None, 5, what="Escape to hide the window")

    def uninstall_running():
        exe = installed_exe()
        session = running_session("uninstall-running")
        try:
            hide(session)
            subprocess.run(["wine", windows_path(exe.parent / "uninstall.exe"), "/S"], env=session.app_env(),
                           capture_output=True, timeout=60)
            wait_removed(exe, "uninstalled while running")
            if session.alive():
                raise Failure("the program still runs after the uninstaller")
        finally:
            session.stop()

    def install_over_running():
        code = run_installer()
        if code != 0:
            raise Failure(f"the installer failed with {code}")
        session = running_session("install-over-running")
        try:
            session.wait_window()
            code = run_installer(session.app_env())
            if code != 0:
                raise Failure(f"installing over a running copy: the installer ended with {code}")
            e2e.wait_until(lambda: not session.alive(), 10, what="the running copy to end")
            everything_installed("installed over a running copy")
        finally:
            session.stop()

    def refuse_hung():
        exe, entry = everything_installed("before")
        before = exe.stat().st_mtime_ns
        session = running_session("refuse-hung")
        try:
            session.wait_window()
            cmdline = Path(f"/proc/{session.app.pid}/cmdline").read_bytes()
            if b"zimbrel.exe" not in cmdline:
                raise Failure(f"the session's process is not the program: {cmdline!r}")
            os.kill(session.app.pid, signal.SIGSTOP)
            try:
                # In place (_?=): the uninstaller's own exit code, with the
                # program stopped so that it cannot quit.
                code = subprocess.run(["wine", windows_path(exe.parent / "uninstall.exe"), "/S",
                                       "_?=" + windows_path(exe.parent)],
                                      env=session.app_env(), capture_output=True, timeout=90).returncode
                if code != 2:
                    raise Failure(f"the uninstaller ended with {code} with the program running, not 2")
                after, entry_after = everything_installed("after a refused uninstall")
                if entry_after != entry:
                    raise Failure("a refused uninstall changed the uninstall entry")
                code = run_installer(session.app_env())
                if code != 2:
                    raise Failure(f"the installer ended with {code} with the program running, not 2")
                if exe.stat().st_mtime_ns != before:
                    raise Failure("a refused install rewrote zimbrel.exe")
            finally:
                os.kill(session.app.pid, signal.SIGCONT)
            if not session.alive():
                raise Failure("the stopped program ended")
        finally:
            session.stop()

    def uninstalls():
        exe = installed_exe()
        # The uninstaller runs a copy of itself and returns at once.
        subprocess.run(["wine", windows_path(exe.parent / "uninstall.exe"), "/S"], env=env, capture_output=True,
                       timeout=60)
        wait_removed(exe, "/S")
        if emulation_set():
            raise Failure("the web control's document mode for zimbrel.exe stayed")

    try:
        return e2e.run([
            ("the installer's pages: folder, finish with the program's picture; finishing starts it", pages),
            ("/S installs per user, with uninstaller, shortcut and an uninstall entry with its size", installs),
            ("the installed program starts and sets its document mode", installed_program_runs),
            ("uninstalling while the program runs in the tray ends it and removes everything", uninstall_running),
            ("installing over a running copy ends it and installs", install_over_running),
            ("a copy that does not quit: uninstaller and installer refuse and change nothing", refuse_hung),
            ("the uninstaller, /S, removes the program, the shortcut, the entry and the setting", uninstalls),
        ])
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)


if __name__ == "__main__":
    sys.exit(main())
