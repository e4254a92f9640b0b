"""Loads that fail, on the real program: an address whose server is down
shows the program's own page in the tab (why, in Chinese, and a "重试"
button); once the server is back, a click on the button loads the page. A
server whose certificate nobody trusts gets the certificate page and never
a request answered, also when the button is pressed. In a network namespace
of the test's own (where it can make one), a failure page shown while the
desktop has no network tries again by itself once a route comes, and not
before. And on the GTK host on
its own (gtk_host_check): a failed load is no completed document, so the
bridge never hands the page the program's object.

The test serves the portal itself, as test_bridge.py does: the bench's
"打开活动" opens /e2e/opened.html, which the portal sends on to the stopped
server, and "外站页面" opens an address the portal sends on to the https
server with the self-signed certificate."""

import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from pathlib import Path

import zimbrel_e2e as e2e
from e2e_pages import OPENED, LoggedPortal, PageView
from test_gtk_host import Program
from zimbrel_e2e import ACCENT, FRAME, LIGHT, Failure

BENCH = (240, 230, 200)
UNTRUSTED_BAR = (216, 58, 46)  # the certificate page's top border (FailurePage.cpp)
SETTLE = 2  # seconds in which a load or a completion that must not happen would show
OWN_NETWORK = "ZIMBREL_E2E_OWN_NETWORK"  # set inside the network namespace of the test's own


def own_network():
    """Runs this test again in a network namespace of its own when it can:
    loopback only and no default route, so the desktop reports no network
    until the test adds a route. Returns whether the test runs in one."""
    if os.environ.get(OWN_NETWORK):
        return True
    if not (shutil.which("unshare") and shutil.which("ip")):
        return False
    if subprocess.run(["unshare", "--net", "ip", "link", "set", "lo", "up"], capture_output=True).returncode != 0:
        return False
    os.environ[OWN_NETWORK] = "1"
    os.execvp("unshare", ["unshare", "--net", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
                          sys.executable, *sys.argv])


def free_port():
    """A loopback port nothing listens on: its server is down."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class UntrustedServer:
    """HTTPS on loopback with a certificate made now, signed by itself;
    notes every request that gets through the handshake."""

    def __init__(self, folder):
        key, cert = folder / "key.pem", folder / "cert.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", str(key), "-out", str(cert)], check=True, capture_output=True)
        self.requests, self.handshakes = [], 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests.append(self.path)
                body = b"<!DOCTYPE html><body style='background:#963cc8'>answered</body>"
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def get_request(self):
                server.handshakes += 1
                return super().get_request()

            def handle_error(self, request, client_address):
                pass  # the refused handshakes

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        self.server = Server(("127.0.0.1", 0), Handler)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def origin(self):
        return f"https://127.0.0.1:{self.server.server_address[1]}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()


class FailureChecks(PageView):
    buttons = ("open", "wander", "frames")  # the bench's first three

    def __init__(self, session, down, untrusted, down_too):
        super().__init__(session)
        self.down, self.untrusted, self.down_too = down, untrusted, down_too

    def retry_button(self, image):
        """The failure page's button (its accent blue) as (x, y) of its middle in the page, or None."""
        page = self.page(image)
        points = [(x, y) for y in range(78, page.height, 2) for x in range(0, page.width, 2)
                  if e2e.near(page.pixel(x, y), ACCENT, 3)]
        if len(points) < 200:
            return None
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def failure_page(self, bar):
        """A check of the failure page with its top border of colour `bar`."""
        def check(image):
            page = self.page(image)
            return (self.background(image, LIGHT) > 0.5 and page.count(bar) > 1000
                    and self.retry_button(image) is not None)
        return check

    def bench(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # 首页: the bench
        self.tabs = 2
        self.wait_view("bench", 1, BENCH, lambda image: self.mark(image, 10, 10, (0, 160, 0)))

    def server_down(self):
        self.press("open")
        self.tabs = 3
        self.wait_view("server-down", 2, None, self.failure_page(FRAME))

    def retry_when_back(self):
        self.down.start()
        shot = self.session.screenshot("before-retry")
        x, y = self.retry_button(shot)
        self.click_page(x, y)
        self.down.wait_requests("/e2e/opened.html", 1)
        self.wait_view("retried", 2, OPENED, self.loads_shown(1))

    def untrusted_certificate(self):
        self.click_tab(1)
        self.wait_view("bench-again", 1, BENCH)
        self.press("wander")
        self.tabs = 4
        shot = self.wait_view("untrusted", 3, None, self.failure_page(UNTRUSTED_BAR))
        if self.untrusted.handshakes == 0:
            raise Failure("the https server saw no connection: the page did not come from it failing")
        # The button only tries again, and is refused again.
        x, y = self.retry_button(shot)
        handshakes = self.untrusted.handshakes
        self.click_page(x, y)
        e2e.wait_until(lambda: self.untrusted.handshakes > handshakes, 15, what="the retry's connection")
        time.sleep(SETTLE)
        self.wait_view("untrusted-retried", 3, None, self.failure_page(UNTRUSTED_BAR), timeout=5)
        # F5 tries the failed address again too, not the program's page.
        self.click_page(5, y)
        handshakes = self.untrusted.handshakes
        self.session.key("F5")
        e2e.wait_until(lambda: self.untrusted.handshakes > handshakes, 15, what="the reload's connection")
        time.sleep(SETTLE)
        self.wait_view("untrusted-reloaded", 3, None, self.failure_page(UNTRUSTED_BAR), timeout=5)
        if self.untrusted.requests:
            raise Failure(f"the server with the untrusted certificate answered {self.untrusted.requests}")

    def network_back(self):
        """A failure page while the desktop has no network: the tab tries
        again by itself when a route comes, not before."""
        self.click_tab(1)
        self.wait_view("bench-offline", 1, BENCH)
        self.press("frames")
        self.tabs = 5
        self.wait_view("offline-failure", 4, None, self.failure_page(FRAME))
        self.down_too.start()
        time.sleep(SETTLE)
        if self.down_too.requests("/e2e/opened.html"):
            raise Failure("the tab tried again before the network came back")
        subprocess.run(["ip", "route", "add", "default", "dev", "lo"], check=True)
        try:
            self.down_too.wait_requests("/e2e/opened.html", 1)
            self.wait_view("network-back", 4, OPENED, self.loads_shown(1))
        finally:
            subprocess.run(["ip", "route", "del", "default", "dev", "lo"], check=True)

    def run(self, offline):
        checks = [
            ("the bench opens", self.bench),
            ("a server that is down gives the failure page", self.server_down),
            ("its retry button loads the page once the server is back", self.retry_when_back),
            ("an untrusted certificate gives the certificate page, never the page", self.untrusted_certificate),
        ]
        if offline:
            checks.append(("the tab tries again by itself when the network comes back", self.network_back))
        else:
            print("no network namespace of the test's own (unshare, ip, root): the network's return is not tried",
                  flush=True)
        return e2e.run(checks)


def host_reports_no_failure(binary, out, display):
    """gtk_host_check: the failed load and its page complete no document, while
    the page beside it does."""
    down = f"http://127.0.0.1:{free_port()}/e2e/opened.html"
    program = Program(binary, out, display, [down])
    try:
        pages = program.pages.resolve()
        program.wait_line(f"complete top file://{pages}/top.html", 30)
        time.sleep(SETTLE)
        reported = [line for line in program.lines() if down in line]
        if reported:
            raise Failure(f"the host reported {reported} for an address whose server is down")
    finally:
        program.stop()


def main():
    offline = own_network()
    host_check = host_check_argument()
    args = e2e.arguments(__doc__)
    down, down_too = LoggedPortal(free_port()), LoggedPortal(free_port())
    with tempfile.TemporaryDirectory() as certs:
        untrusted = UntrustedServer(Path(certs))
    other = urllib.parse.quote(untrusted.origin, safe="")
    bench = "/e2e/bench.html?other=" + other
    portal = LoggedPortal(urllib.parse.urlsplit(args.portal).port or 80, {
        "/zimbrel.php": bench,
        "/e2e/opened.html": down.origin + "/e2e/opened.html",
        "/e2e/wander.html?other=" + other: untrusted.origin + "/e2e/opened.html",
        "/e2e/frames.html?other=" + other: down_too.origin + "/e2e/opened.html"})
    try:
        with e2e.Session(args.binary, args.portal, args.out, args.display, portal=portal) as session:
            code = FailureChecks(session, down, untrusted, down_too).run(offline)
            if code != 0:
                print(session.log()[-4000:], file=sys.stderr)
            host = e2e.run([("the GTK host completes no document for a failed load",
                             lambda: host_reports_no_failure(host_check, session.out / "host", session.display))])
            return code or host
    finally:
        down.stop()
        down_too.stop()
        untrusted.stop()


def host_check_argument():
    """The --host-check program, taken off the command line before the common arguments are read."""
    if "--host-check" not in sys.argv:
        raise SystemExit("--host-check PROGRAM is required")
    at = sys.argv.index("--host-check")
    program = sys.argv[at + 1]
    del sys.argv[at:at + 2]
    return program


if __name__ == "__main__":
    sys.exit(main())
