#!/usr/bin/env python3
"""Tests of the demo portal server and of the pages it serves.

Run from anywhere: python3 demo-site/test_serve.py
"""

import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
from html.parser import HTMLParser

SITE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(SITE, "serve.py")

PORTAL_PAGES = ["/zimbrel.php", "/pay.php", "/zimbrel_game.php"]
GAME_CENTRE = "/zimbrel_game.php"
PAGE_BUDGET = 30 * 1024  # bytes of one page with everything it loads


def start_server(root):
    """Starts serve.py on a free port; returns (process, port)."""
    proc = subprocess.Popen(
        [sys.executable, SERVE, "--port", "0", "--root", root],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = proc.stdout.readline()
    match = re.match(r"serving http://127\.0\.0\.1:(\d+)$", line.strip())
    if not match:
        proc.kill()
        _, err = proc.communicate()
        raise RuntimeError("server did not start: %r %s" % (line, err))
    return proc, int(match.group(1))


def stop_server(proc):
    """Sends SIGTERM; returns (exit code, rest of stdout, stderr)."""
    proc.send_signal(signal.SIGTERM)
    try:
        out, err = proc.communicate(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        return None, out, err
    return proc.returncode, out, err


def fetch(port, path, method="GET"):
    """Sends the path exactly as given; returns (status, headers, body)."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
    try:
        conn.putrequest(method, path, skip_accept_encoding=True)
        conn.endheaders()
        resp = conn.getresponse()
        return resp.status, resp.headers, resp.read()
    finally:
        conn.close()


class PageParser(HTMLParser):
    """Collects what the tests look at: ids, resources, scripts, bridge buttons."""

    def __init__(self):
        super().__init__()
        self.ids = {}
        self.resources = []
        self.inline_scripts = []
        self.bridge_buttons = []
        self._in_script = False
        self._text_for = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.ids[a["id"]] = (tag, a, [])
            self._text_for = a["id"]
        for name in ("src", "href"):
            if name in a and not (tag == "a" and name == "href"):
                self.resources.append(a[name])
        if tag == "script" and "src" not in a:
            self._in_script = True
            self.inline_scripts.append("")
        if "data-open" in a:
            self.bridge_buttons.append(a)

    def handle_endtag(self, tag):
        if tag == "script":
            self._in_script = False
        self._text_for = None

    def handle_data(self, data):
        if self._in_script:
            self.inline_scripts[-1] += data
        if self._text_for:
            self.ids[self._text_for][2].append(data)

    def text_of(self, element_id):
        return "".join(self.ids[element_id][2]).strip()


def site_pages():
    """Every page of the site, as URL paths."""
    pages = list(PORTAL_PAGES)
    for folder in ("games", "events"):
        for name in sorted(os.listdir(os.path.join(SITE, folder))):
            if name.endswith(".html"):
                pages.append("/%s/%s" % (folder, name))
    return pages


class DemoPortalTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.proc, cls.port = start_server(SITE)

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.proc)

    def get(self, path, method="GET"):
        return fetch(self.port, path, method)

    def parse(self, path):
        status, _, body = self.get(path)
        self.assertEqual(status, 200, path)
        parser = PageParser()
        parser.feed(body.decode("utf-8"))
        return parser

    def test_pages_are_served_as_utf8_html(self):
        for path in site_pages():
            for method in ("GET", "HEAD"):
                with self.subTest(path=path, method=method):
                    status, headers, body = self.get(path, method)
                    self.assertEqual(status, 200)
                    self.assertEqual(headers["Content-Type"], "text/html; charset=utf-8")
                    size = int(headers["Content-Length"])
                    self.assertEqual(len(body), size if method == "GET" else 0)
                    self.assertNotIn("max-age", headers.get("Cache-Control", ""))

    def test_assets_are_cacheable(self):
        for path, ctype in [("/assets/portal.css", "text/css; charset=utf-8"),
                            ("/assets/portal.js", "text/javascript; charset=utf-8"),
                            ("/assets/logo.svg", "image/svg+xml")]:
            with self.subTest(path=path):
                status, headers, _ = self.get(path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["Content-Type"], ctype)
                self.assertEqual(headers["Cache-Control"], "max-age=3600")

    def test_root_leads_to_home_page(self):
        status, headers, _ = self.get("/")
        self.assertEqual(status, 302)
        self.assertEqual(headers["Location"], "/zimbrel.php")

    def test_login_sets_a_month_long_httponly_cookie_and_a_session_one(self):
        status, headers, _ = self.get("/e2e/login?user=player7")
        self.assertEqual(status, 204)
        cookies = headers.get_all("Set-Cookie")
        self.assertEqual(len(cookies), 2)
        self.assertTrue(cookies[0].startswith("portal_login=player7; Max-Age=2592000;"), cookies[0])
        self.assertIn("HttpOnly", cookies[0])
        self.assertTrue(cookies[1].startswith("portal_visit=player7;"), cookies[1])
        self.assertNotIn("Max-Age", cookies[1])
        self.assertNotIn("Expires", cookies[1])
        # Names that would change the header are refused.
        for bad in ("", "a%3Bb", "a%0D%0ASet-Cookie:x=1", "x" * 33, "%E7%8E%A9"):
            status, headers, _ = self.get("/e2e/login?user=" + bad)
            self.assertEqual(status, 400, bad)
            self.assertIsNone(headers.get("Set-Cookie"), bad)

    def test_missing_files_and_folders_give_404(self):
        # Folders count as missing: the server never lists them.
        for path in ["/nothing.php", "/assets/missing.css", "/assets/", "/assets",
                     "/games/", "/zimbrel.php/extra", "/%ff.php"]:
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"portal.css", body)

    def test_traversal_never_leaves_the_root(self):
        passwd_marker = b"root:"
        for path in ["/../etc/passwd",
                     "/%2e%2e/%2e%2e/etc/passwd",
                     "/assets/../../../../etc/passwd",
                     "/assets/%2e%2e/%2e%2e/%2e%2e/etc/passwd",
                     "/..%2f..%2f..%2fetc/passwd",
                     "/%5c..%5c..%5cetc/passwd",
                     "//etc/passwd",
                     "/%2Fetc/passwd",
                     "/assets/../serve.py/../../etc/passwd",
                     "/zimbrel.php%00.css"]:
            with self.subTest(path=path):
                status, _, body = self.get(path)
                self.assertEqual(status, 404)
                self.assertNotIn(passwd_marker, body)

    def test_every_page_defines_SaveCppObject(self):
        # The launcher looks up a global function of this name after each load;
        # it may live inline or in a script the page loads from this site.
        definition = re.compile(r"function\s+SaveCppObject\s*\(\s*\w+\s*\)")
        for path in site_pages():
            with self.subTest(path=path):
                page = self.parse(path)
                scripts = list(page.inline_scripts)
                for res in page.resources:
                    if res.endswith(".js"):
                        status, _, body = self.get(res)
                        self.assertEqual(status, 200, res)
                        scripts.append(body.decode("utf-8"))
                self.assertTrue(any(definition.search(s) for s in scripts))

    def test_game_centre_offers_what_tests_and_launcher_use(self):
        page = self.parse(GAME_CENTRE)
        self.assertEqual(page.text_of("game-title"), "游戏中心")
        self.assertEqual(page.text_of("bridge-status"), "未连接微端")
        tag, attrs, _ = page.ids["search"]
        self.assertEqual((tag, attrs.get("type")), ("input", "text"))
        games = [i for i in page.ids if re.fullmatch(r"open-game-\d+", i)]
        events = [i for i in page.ids if re.fullmatch(r"open-event-\d+", i)]
        self.assertGreaterEqual(len(games), 2)
        self.assertGreaterEqual(len(events), 1)
        # Ids are numbered from 1 without gaps, so tests can walk them.
        for prefix, found in (("open-game-", games), ("open-event-", events)):
            self.assertEqual(sorted(found), ["%s%d" % (prefix, n)
                                             for n in range(1, len(found) + 1)])
        for element_id in games + events:
            tag, attrs, _ = page.ids[element_id]
            with self.subTest(button=element_id):
                self.assertEqual(tag, "button")
                self.assertTrue(attrs.get("data-title"))
                self.assertRegex(attrs["data-open"], r"^/(games|events)/[\w-]+\.html$")

    def test_bridge_targets_exist(self):
        for path in site_pages():
            for attrs in self.parse(path).bridge_buttons:
                with self.subTest(page=path, target=attrs["data-open"]):
                    status, headers, _ = self.get(attrs["data-open"])
                    self.assertEqual(status, 200)
                    self.assertTrue(headers["Content-Type"].startswith("text/html"))

    def test_pages_are_local_light_and_idle(self):
        external = re.compile(r"^(?:[a-z][a-z0-9+.-]*:|//)", re.I)
        css_url = re.compile(r"url\(\s*['\"]?([^'\")]+)")
        for path in site_pages():
            with self.subTest(path=path):
                page = self.parse(path)
                total = len(self.get(path)[2])
                texts = list(page.inline_scripts)
                for res in sorted(set(page.resources)):
                    self.assertNotRegex(res, external, "network resource")
                    status, _, body = self.get(res)
                    self.assertEqual(status, 200, res)
                    total += len(body)
                    texts.append(body.decode("utf-8", "replace"))
                self.assertLessEqual(total, PAGE_BUDGET)
                joined = "\n".join(texts)
                for url in css_url.findall(joined):
                    if not url.startswith("data:"):
                        self.assertNotRegex(url, external, "network resource")
                # An idle page must not keep repainting.
                self.assertNotRegex(joined, r"\binfinite\b|requestAnimationFrame|setInterval")


class ServerProcessTest(unittest.TestCase):
    """Runs its own server on a scratch folder with symlinks in and out."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="demo-portal-test-")
        self.root = os.path.join(self.tmp, "site")
        os.makedirs(os.path.join(self.root, "assets"))
        with open(os.path.join(self.root, "zimbrel.php"), "w") as f:
            f.write("<!DOCTYPE html><title>home</title>")
        with open(os.path.join(self.tmp, "secret.txt"), "w") as f:
            f.write("outside the root")
        os.symlink(os.path.join(self.tmp, "secret.txt"),
                   os.path.join(self.root, "leak.txt"))
        os.symlink(os.path.join(self.tmp, "secret.txt"),
                   os.path.join(self.root, "assets", "leak.css"))
        os.symlink(os.path.join(self.root, "zimbrel.php"),
                   os.path.join(self.root, "alias.php"))
        self.proc, self.port = start_server(self.root)

    def tearDown(self):
        if self.proc.poll() is None:
            stop_server(self.proc)
        shutil.rmtree(self.tmp)

    def test_symlinks_are_judged_by_their_target(self):
        for path, expected in [("/alias.php", 200), ("/leak.txt", 404),
                               ("/assets/leak.css", 404)]:
            with self.subTest(path=path):
                status, _, body = fetch(self.port, path)
                self.assertEqual(status, expected)
                self.assertNotIn(b"outside the root", body)

    def test_quiet_and_clean_exit_on_sigterm(self):
        for path in ("/zimbrel.php", "/missing"):
            fetch(self.port, path)
        code, out, err = stop_server(self.proc)
        self.assertEqual(code, 0)
        self.assertEqual(out, "")
        self.assertEqual(err, "")

    def test_busy_port_is_reported(self):
        result = subprocess.run(
            [sys.executable, SERVE, "--port", str(self.port), "--root", self.root],
            capture_output=True, text=True, timeout=10)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("cannot listen", result.stderr)


if __name__ == "__main__":
    unittest.main()
