#!/usr/bin/env python3
"""The demo portal's server, logging when each response was sent.

Every answered request becomes one line "<monotonic seconds> <status> <path>"
in the log file, written once the response has left the server. The clock is
CLOCK_MONOTONIC, the same one the benchmark driver reads when it starts a
program, so the two can be subtracted.

The frame-rate pages report to /bench/fps (answered with 204, logged with
their query); `--redirect FROM=TO` sends a path elsewhere, so the launcher's
first tab can open a page of the benchmark's choice.

    timed_portal.py --port PORT --log FILE [--redirect FROM=TO ...]
"""

import argparse
import importlib.util
import sys
import threading
import time
from pathlib import Path

SITE = Path(__file__).resolve().parents[1] / "demo-site"


def load_serve():
    module_spec = importlib.util.spec_from_file_location("serve", SITE / "serve.py")
    module = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--redirect", action="append", default=[], metavar="FROM=TO")
    args = parser.parse_args()
    redirects = dict(pair.split("=", 1) for pair in args.redirect)

    serve = load_serve()
    log = open(args.log, "a", buffering=1)
    lock = threading.Lock()

    class TimedHandler(serve.PortalHandler):
        root = str(SITE.resolve())

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            if path in redirects:
                self._redirect(redirects[path])
            elif path == "/bench/fps":
                self.send_response(204)
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
            else:
                super().do_GET()

        def send_response(self, code, message=None):
            self._status = code
            super().send_response(code, message)

        def handle_one_request(self):
            self._status = None
            super().handle_one_request()
            if self._status is not None:
                self.wfile.flush()
                with lock:
                    log.write(f"{time.monotonic():.6f} {self._status} {self.path}\n")

    server = serve.PortalServer(("127.0.0.1", args.port), TimedHandler)
    print(f"serving http://127.0.0.1:{args.port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
