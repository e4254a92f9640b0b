#!/usr/bin/env python3
"""Loopback static server for the demo portal site.

Serves one folder read-only: no directory listings, nothing outside the
root, ".php" pages as HTML. Prints one line with its address at start-up
(useful with --port 0) and nothing per request unless --verbose.
"""

import argparse
import email.utils
import os
import posixpath
import signal
import sys
import urllib.parse
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CONTENT_TYPES = {
    ".php": "text/html; charset=utf-8",
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
}

# Shared assets are cacheable so the launcher's web cache has something to
# hold (and to clear); pages are revalidated so edits show up at once.
ASSET_PREFIX = "/assets/"
ASSET_CACHE = "max-age=3600"
PAGE_CACHE = "no-cache"

HOME_PAGE = "/zimbrel.php"

# A portal's login, for the launcher's tests: sets the player's HttpOnly
# cookie for a month and a session cookie; see e2e/login.html.
LOGIN_PATH = "/e2e/login"
LOGIN_MONTH = 30 * 24 * 3600


class PortalHandler(BaseHTTPRequestHandler):
    server_version = "ZimbrelDemoPortal/1.0"
    protocol_version = "HTTP/1.1"

    root = ""  # real path of the served folder, set by make_server
    verbose = False

    def do_GET(self):
        self._respond(send_body=True)

    def do_HEAD(self):
        self._respond(send_body=False)

    def log_message(self, fmt, *args):
        if self.verbose:
            super().log_message(fmt, *args)

    def _respond(self, send_body):
        # Not urlsplit: it would read "//etc/passwd" as a host name.
        url_path = self.path.split("?", 1)[0].split("#", 1)[0]
        if url_path == "/":
            self._redirect(HOME_PAGE)
            return
        if url_path == LOGIN_PATH:
            self._login()
            return
        file_path = self._resolve(url_path)
        if file_path is None:
            self.send_error(HTTPStatus.NOT_FOUND)
            return
        try:
            f = open(file_path, "rb")
        except OSError:
            self.send_error(HTTPStatus.NOT_FOUND)
            return
        with f:
            st = os.fstat(f.fileno())
            if self._not_modified(st.st_mtime):
                self.send_response(HTTPStatus.NOT_MODIFIED)
                self._send_common_headers(url_path, st.st_mtime)
                self.end_headers()
                return
            self.send_response(HTTPStatus.OK)
            ext = posixpath.splitext(file_path)[1].lower()
            self.send_header("Content-Type",
                             CONTENT_TYPES.get(ext, "application/octet-stream"))
            self.send_header("Content-Length", str(st.st_size))
            self._send_common_headers(url_path, st.st_mtime)
            self.end_headers()
            if send_body:
                self.wfile.write(f.read())

    def _resolve(self, url_path):
        """Map a URL path to a regular file inside the root, or None."""
        try:
            decoded = urllib.parse.unquote(url_path, errors="strict")
        except UnicodeDecodeError:
            return None
        if "\0" in decoded or "\\" in decoded:
            return None
        parts = []
        for segment in decoded.split("/"):
            if segment in ("", "."):
                continue
            if segment == "..":
                return None
            parts.append(segment)
        if not parts or decoded.startswith("//"):
            # "//etc/passwd" or "/%2Fetc/passwd": an absolute path in disguise.
            return None
        candidate = os.path.realpath(os.path.join(self.root, *parts))
        # Symlinks may still point outside; judge the resolved path.
        if os.path.commonpath([candidate, self.root]) != self.root:
            return None
        if not os.path.isfile(candidate):
            return None
        return candidate

    def _not_modified(self, mtime):
        since = self.headers.get("If-Modified-Since")
        if not since or self.headers.get("If-None-Match"):
            return False
        try:
            when = email.utils.parsedate_to_datetime(since).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            return False
        return int(mtime) <= when

    def _send_common_headers(self, url_path, mtime):
        cache = ASSET_CACHE if url_path.startswith(ASSET_PREFIX) else PAGE_CACHE
        self.send_header("Cache-Control", cache)
        self.send_header("Last-Modified", self.date_time_string(mtime))
        self.send_header("X-Content-Type-Options", "nosniff")

    def _login(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        user = query.get("user", [""])[0]
        # A cookie value of plain letters and digits: nothing to escape.
        if not user.isascii() or not user.isalnum() or len(user) > 32:
            self.send_error(HTTPStatus.BAD_REQUEST)
            return
        self.send_response(HTTPStatus.NO_CONTENT)
        self.send_header("Set-Cookie", f"portal_login={user}; Max-Age={LOGIN_MONTH}; Path=/; HttpOnly; SameSite=Lax")
        self.send_header("Set-Cookie", f"portal_visit={user}; Path=/; HttpOnly; SameSite=Lax")
        self.send_header("Cache-Control", "no-store")
        self.end_headers()

    def _redirect(self, location):
        self.send_response(HTTPStatus.FOUND)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()


class PortalServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_server(bind, port, root, verbose=False):
    handler = type("BoundPortalHandler", (PortalHandler,),
                   {"root": os.path.realpath(root), "verbose": verbose})
    return PortalServer((bind, port), handler)


def parse_args(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="Serve the demo portal site.")
    p.add_argument("--port", type=int, default=8765,
                   help="TCP port, 0 for any free one (default 8765)")
    p.add_argument("--bind", default="127.0.0.1",
                   help="address to listen on (default 127.0.0.1)")
    p.add_argument("--root", default=here,
                   help="folder to serve (default: this script's folder)")
    p.add_argument("--verbose", action="store_true",
                   help="log one line per request to stderr")
    args = p.parse_args(argv)
    if not 0 <= args.port <= 65535:
        p.error("port must be between 0 and 65535")
    if not os.path.isdir(args.root):
        p.error("root is not a folder: %s" % args.root)
    return args


def _stop_on_sigterm(signum, frame):
    raise SystemExit(0)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        server = make_server(args.bind, args.port, args.root, args.verbose)
    except OSError as e:
        print("serve.py: cannot listen on %s:%d: %s"
              % (args.bind, args.port, e.strerror or e), file=sys.stderr)
        return 1
    signal.signal(signal.SIGTERM, _stop_on_sigterm)
    host, port = server.server_address[:2]
    print("serving http://%s:%d" % (host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
