#!/usr/bin/env python3
"""The demo portal's server, logging when each response was sent.

Every answered request becomes one line "<monotonic seconds> <status> <path>"
in the log file, written once the response has left the server. The clock is
CLOCK_MONOTONIC, the same one the benchmark driver reads when it starts a
program, so the two can be subtracted.

    timed_portal.py --port PORT --log FILE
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
    args = parser.parse_args()

    serve = load_serve()
    log = open(args.log, "a", buffering=1)
    lock = threading.Lock()

    class TimedHandler(serve.PortalHandler):
        root = str(SITE.resolve())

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
