"""Makes the test run's Wine prefix: run once before the Wine tests (a CTest
fixture), 10-25 s."""

import argparse
import sys

import zimbrel_wine as wine


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--prefix", required=True)
    args = parser.parse_args()
    why = wine.available()
    if why is not None:
        print(why, file=sys.stderr)
        return wine.SKIP
    wine.make_prefix(args.prefix)
    print(f"Wine prefix ready: {args.prefix}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
