"""Runs win32_web_view_test (the web view on the system's WebBrowser control,
tests/win32/WebViewTest.cpp) under Wine in the test run's prefix, on a
display of its own; its checks and their result are its own."""

import subprocess
import sys

import zimbrel_wine as wine
from zimbrel_wine import e2e


def main():
    args, _ = wine.arguments(__doc__)
    why = wine.available()
    if why is not None:
        print(why, file=sys.stderr)
        return wine.SKIP
    xvfb = e2e.Xvfb()
    try:
        env = wine.wine_env(args.prefix, xvfb.start())
        done = subprocess.run(["wine", args.exe], env=env, capture_output=True, text=True, timeout=120)
        print(done.stdout, end="")
        return done.returncode
    finally:
        subprocess.run(["wineserver", "-k"], env=wine.wine_env(args.prefix), capture_output=True)
        xvfb.stop()


if __name__ == "__main__":
    sys.exit(main())
