"""Downloads on the real program: every download asks where to save it with
the save dialog, which proposes the server's name in the user's download
folder; the file arrives byte for byte (an attachment, a page's blob, a data
address) and replaces a file of that name only once complete and confirmed;
a download the dialog cancels, one cancelled from its progress window, one
whose server drops the connection midway or closes it cleanly short of its
Content-Length, one whose gzip body does not decode, and one running when
the program closes leave no file under the chosen name and no temporary
file. A chunked body, which the engine cannot tell complete, never replaces
a file; whole chunked and gzip bodies arrive. A download keeps going when
the tab that started it closes.

The test serves the portal itself: its home page, the "首页" link of the game
centre, is the downloads page demo-site/e2e/downloads.html, which the
launcher opens in a tab through the script bridge; the same server answers
/e2e/dl/ with the downloads. Openbox gives the dialogs focus, as a desktop
does; the dialogs are driven with real keys."""

import gzip
import random
import socket
import sys
import threading
import time
import urllib.parse

import zimbrel_e2e as e2e
from e2e_pages import GREEN, LoggedPortal, PageView
from zimbrel_e2e import Failure

DOWNLOADS_PAGE = (200, 220, 240)  # downloads.html's background
SAVE_TITLE = "保存下载的文件"       # the save dialog
WINDOW_TITLE = "^下载$"             # a download's progress window

PAYLOAD = random.Random(13).randbytes(300_000)  # /e2e/dl/payload.bin
DROPPED_SIZE, DROPPED_SENT = 400_000, 200_000   # /e2e/dl/dropped.bin sends half, then drops
KEPT = b"the file that was there before"        # chosen/keep.bin before the downloads
# What the folders hold once the downloads that complete have arrived.
SAVED = ("home/Downloads/payload.bin", "home/Downloads/页面生成.bin", "chosen/data-copy.bin", "chosen/keep.bin")
SLOW_SIZE, SLOW_CHUNK = 50_000_000, 16_384      # /e2e/dl/slow.bin trickles until the client goes
WHOLE = random.Random(21).randbytes(102_400)     # /e2e/dl/broken.bin when it is whole
HALF = len(WHOLE) // 2                           # what a broken one sends of it
# How /e2e/dl/broken.bin comes, by the portal's `broken`: cut short (a clean
# close before the body's end), garbled, or whole (to show that whole ones
# still arrive). The engine reports the chunked ones cut short as finished,
# like whole ones: nothing tells them apart, so they are kept as unverified.
BROKEN = {
    "length-cut": "a body closed short of its Content-Length",
    "gzip-garbled": "a gzip body that does not decode",
}
UNVERIFIABLE = {
    "chunked-cut": "a chunked body closed before its last chunk",
    "gzip-cut": "a chunked gzip body closed before its end",
}


def pattern(length):
    """What downloads.html's blob and data downloads hold."""
    return bytes(i % 256 for i in range(length))


class DownloadPortal(LoggedPortal):
    """The demo site plus the downloads under /e2e/dl/. The dropped one
    holds its second half back until `drop` is set, then closes the
    connection; the slow one sends until its client goes, which sets
    `slow_gone`."""

    def __init__(self, port, redirects):
        super().__init__(port, redirects)
        self.drop = threading.Event()
        self.slow_gone = threading.Event()
        self.slow_sent = 0
        self.broken = "chunked"

    def respond(self, handler):
        path = handler.path.split("?", 1)[0]
        if path == "/e2e/dl/payload.bin":
            self.head(handler, "payload.bin", len(PAYLOAD))
            handler.wfile.write(PAYLOAD)
        elif path == "/e2e/dl/dropped.bin":
            self.head(handler, "dropped.bin", DROPPED_SIZE)
            handler.wfile.write(b"\xab" * DROPPED_SENT)
            handler.wfile.flush()
            self.drop.wait(120)
            handler.close_connection = True
            handler.connection.shutdown(socket.SHUT_RDWR)
        elif path == "/e2e/dl/broken.bin":
            self.send_broken(handler)
        elif path == "/e2e/dl/slow.bin":
            self.slow_gone.clear()
            self.slow_sent = 0
            self.head(handler, "slow.bin", SLOW_SIZE)
            handler.close_connection = True
            deadline = time.monotonic() + 120
            try:
                while self.slow_sent < SLOW_SIZE and time.monotonic() < deadline:
                    handler.wfile.write(b"\xcd" * SLOW_CHUNK)
                    handler.wfile.flush()
                    self.slow_sent += SLOW_CHUNK
                    time.sleep(0.05)
            except OSError:
                self.slow_gone.set()
        else:
            return False
        return True

    def send_broken(self, handler):
        kind = self.broken
        packed = gzip.compress(WHOLE, mtime=0)
        body = {"chunked-cut": WHOLE[:HALF], "chunked": WHOLE, "length-cut": WHOLE[:HALF],
                "gzip-garbled": random.Random(5).randbytes(len(packed)), "gzip-cut": packed[:len(packed) // 2],
                "gzip": packed}[kind]
        chunked = kind.startswith("chunked") or kind == "gzip-cut"
        headers = {"Content-Encoding": "gzip"} if kind.startswith("gzip") else {}
        self.head(handler, "broken.bin", None if chunked else len(WHOLE) if kind == "length-cut" else len(body),
                  headers)
        handler.close_connection = True
        if chunked:
            for at in range(0, len(body), 4096):
                piece = body[at:at + 4096]
                handler.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if not kind.endswith("-cut"):
                handler.wfile.write(b"0\r\n\r\n")
        else:
            handler.wfile.write(body)
        handler.wfile.flush()
        # A clean close: the client sees the end of the stream, not an error.
        handler.connection.shutdown(socket.SHUT_WR)

    @staticmethod
    def head(handler, name, length, headers=None):
        handler.send_response(200)
        handler.send_header("Content-Type", "application/octet-stream")
        handler.send_header("Content-Disposition", f'attachment; filename="{name}"')
        if length is None:
            handler.send_header("Transfer-Encoding", "chunked")
        else:
            handler.send_header("Content-Length", str(length))
        for key, value in (headers or {}).items():
            handler.send_header(key, value)
        handler.send_header("Cache-Control", "no-store")
        handler.end_headers()


class DownloadSession(e2e.Session):
    """A session whose user has a download folder of its own (user-dirs.dirs)."""

    def app_env(self):
        self.download_folder = self.home / "Downloads"
        self.download_folder.mkdir(exist_ok=True)
        (self.home / "config" / "user-dirs.dirs").write_text(f'XDG_DOWNLOAD_DIR="{self.download_folder}"\n')
        return super().app_env()


class DownloadChecks(PageView):
    buttons = ("payload", "dropped", "slow", "blob", "data")  # downloads.html's

    def __init__(self, session, portal, selection):
        super().__init__(session)
        self.portal, self.selection = portal, selection
        self.chosen = session.out / "chosen"  # the folder typed into the dialog
        self.chosen.mkdir()
        # A file of the user's that downloads may replace only when complete.
        self.keep = self.chosen / "keep.bin"
        self.keep.write_bytes(KEPT)

    # -- helpers --

    def folders(self):
        return {p.relative_to(self.session.out) for folder in (self.chosen, self.session.download_folder)
                for p in folder.iterdir()}

    def expect_files(self, *names):
        """The two folders hold exactly these files (relative to the output folder)."""
        found = {str(p) for p in self.folders()}
        if found != set(names):
            raise Failure(f"the download folders hold {sorted(found)}, expected {sorted(names)}")

    def partial_files(self):
        return [p for p in self.folders() if p.name.startswith(".")]

    def start(self, button):
        """Presses a button of the page; the save dialog that comes up."""
        if button == "broken":
            self.click_page(10 + 75, 180 + 30)  # alone in the second row
        else:
            self.press(button)
        found = e2e.wait_until(lambda: self.session.windows_named(SAVE_TITLE), 15, what="the save dialog")
        self.session.x("xdotool", "windowactivate", "--sync", found[0], check=False)
        return found[0]

    def answer(self, path=None):
        """Types `path` into the dialog's name field (or keeps its proposal) and presses Return."""
        if path is not None:
            self.session.key("ctrl+a")
            self.session.x("xdotool", "type", "--delay", "15", str(path))
            time.sleep(0.5)  # the field's completion settles
        self.session.key("Return")

    def replace_question(self, dialog):
        """Waits for GTK's question before replacing a file, which takes the focus from the save dialog."""
        def asked():
            active = self.session.x("xdotool", "getactivewindow", check=False).stdout.strip()
            return active and active != dialog and dialog in self.session.windows_named(SAVE_TITLE)
        try:
            e2e.wait_until(asked, 10, what="the question before replacing")
        except Failure:
            self.session.screenshot("no-replace-question")
            raise

    def progress_window(self):
        found = e2e.wait_until(lambda: self.session.windows_named(WINDOW_TITLE), 15,
                               what="the download's progress window")
        return found[0]

    def window_shot(self, wid, name):
        """A screenshot of the progress window alone (it is also in the whole screen's)."""
        path = self.session.out / f"{name}.png"
        self.session.x("import", "-window", wid, str(path))
        print(f"screenshot: {path}", flush=True)

    def read_window(self, wid):
        """The progress window's message, which a selectable label shows:
        focused from the button with Shift+Tab it selects all its text, which
        becomes the primary selection. The focus goes back to the button."""
        self.session.x(self.selection, "--clear", "PRIMARY", check=False)
        self.session.x("xdotool", "windowactivate", "--sync", wid, check=False)
        self.session.key("shift+Tab")
        try:
            return e2e.wait_until(lambda: self.session.x(self.selection, "PRIMARY", check=False).stdout, 5,
                                  what="the window's message")
        finally:
            self.session.key("Tab")

    def window_text(self, wid, expected):
        read = self.read_window(wid)
        if read != expected:
            raise Failure(f"the progress window says {read!r}, expected {expected!r}")

    def press_window_button(self, wid):
        """The window's one button (取消 or 关闭), which has the focus, by the keyboard."""
        self.session.x("xdotool", "windowactivate", "--sync", wid, check=False)
        self.session.key("space")

    def close_window(self, wid):
        self.press_window_button(wid)
        e2e.wait_until(lambda: wid not in self.session.windows_named(WINDOW_TITLE), 10,
                       what="the progress window to close")

    def wait_file(self, path, content, what):
        def arrived():
            return path.exists() and path.read_bytes() == content
        try:
            e2e.wait_until(arrived, 30, what=what)
        except Failure:
            size = path.stat().st_size if path.exists() else None
            raise Failure(f"{what}: {path.name} holds {size} bytes, expected {len(content)} of the download") from None

    # -- the checks --

    def page_opens(self):
        e2e.wait_game_centre(self.session, self.win, "game-centre")
        self.session.click(self.win.x + 125, self.win.y + 25)  # the home link: the downloads page
        self.tabs = 2
        self.wait_view("downloads-page", 1, DOWNLOADS_PAGE, lambda image: self.mark(image, 10, 10, GREEN))

    def attachment_as_proposed(self):
        self.start("payload")
        self.session.screenshot("save-dialog")
        self.answer()  # the proposal: the server's name in the download folder
        wid = self.progress_window()
        self.wait_file(self.session.download_folder / "payload.bin", PAYLOAD, "the attachment")
        time.sleep(0.5)
        self.session.screenshot("payload-saved")
        self.window_shot(wid, "payload-window")
        self.window_text(wid, f"已保存到 {self.session.download_folder / 'payload.bin'}")
        self.close_window(wid)
        self.expect_files("home/Downloads/payload.bin", "chosen/keep.bin")

    def page_made_downloads(self):
        # The blob's name, from the page's download attribute, is kept as proposed.
        self.start("blob")
        self.answer()
        self.wait_file(self.session.download_folder / "页面生成.bin", pattern(100_000), "the blob download")
        self.close_window(self.progress_window())
        self.start("data")
        self.answer(self.chosen / "data-copy.bin")
        self.wait_file(self.chosen / "data-copy.bin", pattern(3000), "the data download")
        self.close_window(self.progress_window())
        self.expect_files(*SAVED)

    def dialog_cancelled(self):
        before = self.folders()
        dialog = self.start("payload")
        # Escape is the dialog's own key: it cancels the dialog and is not the boss key.
        self.session.key("Escape")
        e2e.wait_until(lambda: dialog not in self.session.windows_named(SAVE_TITLE), 10,
                       what="the dialog to close on Escape")
        time.sleep(1.5)
        if self.session.window() is None:
            raise Failure("Escape in the save dialog hid the main window")
        if self.session.windows_named(WINDOW_TITLE):
            raise Failure("a progress window came up for a download cancelled in its dialog")
        if self.folders() != before:
            raise Failure(f"the cancelled download left {sorted(map(str, self.folders() - before))}")

    def dropped_keeps_old_file(self):
        keep = self.keep
        dialog = self.start("dropped")
        self.answer(keep)
        # GTK asks before replacing an existing file; Return answers "replace".
        self.replace_question(dialog)
        self.session.screenshot("replace-question")
        self.session.key("Return")
        wid = self.progress_window()
        e2e.wait_until(self.partial_files, 10, what="the temporary file")
        self.portal.drop.set()
        e2e.wait_until(lambda: not self.partial_files(), 20, what="the temporary file to go after the drop")
        time.sleep(0.5)
        self.window_shot(wid, "dropped-window")
        self.window_text(wid, "网络连接中断，文件没有保存。")
        if keep.read_bytes() != KEPT:
            raise Failure(f"the failed download changed {keep.name}: it holds {keep.stat().st_size} bytes")
        self.close_window(wid)
        self.expect_files(*SAVED)

    def broken_download(self, kind, target):
        """Downloads broken.bin as `kind` to `target` (keep.bin: answered
        Replace); what the window said once it ended. No temporary file stays."""
        self.portal.broken = kind
        dialog = self.start("broken")
        self.answer(target)
        if target == self.keep:
            self.replace_question(dialog)
            self.session.key("Return")
        wid = self.progress_window()
        e2e.wait_until(lambda: not self.partial_files(), 20, what="the temporary file to go")
        said = e2e.wait_until(lambda: (text := self.read_window(wid)) and "%" not in text and text, 20,
                              what="the download to end")
        self.window_shot(wid, f"broken-{kind}-{target.stem}")
        self.close_window(wid)
        if self.partial_files():
            raise Failure(f"{kind}: temporary files stayed: {self.partial_files()}")
        return said

    def broken_never_saved(self):
        """Each broken body to a new name and over keep.bin answered Replace:
        it takes neither, keep.bin stays byte for byte, the window says it failed."""
        kept = self.keep.read_bytes()
        failures = []
        for kind, what in BROKEN.items():
            for target in (self.chosen / f"{kind}.bin", self.keep):
                said = self.broken_download(kind, target)
                problems = []
                if not said.endswith("文件没有保存。"):
                    problems.append(f"the window says {said!r}")
                if self.keep.read_bytes() != kept:
                    problems.append(f"keep.bin now holds {self.keep.stat().st_size} bytes")
                    self.keep.write_bytes(kept)
                if target != self.keep and target.exists():
                    problems.append(f"{target.name} was saved with {target.stat().st_size} bytes")
                    target.unlink()
                if problems:
                    failures.append(f"{what} ({kind}) to {target.name}: " + "; ".join(problems))
        if failures:
            raise Failure(" | ".join(failures))
        self.expect_files(*SAVED)

    def unverifiable_never_replaces(self):
        """A chunked body cut short cannot be told from a whole one: to a new
        name it is saved and the window says it could not be confirmed; over
        keep.bin answered Replace, keep.bin stays byte for byte and what came
        goes beside it as "keep (1).bin", and the window says so."""
        kept = self.keep.read_bytes()
        beside = self.chosen / "keep (1).bin"
        failures = []
        for kind, what in UNVERIFIABLE.items():
            fresh = self.chosen / f"{kind}.bin"
            said = self.broken_download(kind, fresh)
            if not (fresh.exists() and said == f"已保存到 {fresh}\n服务器没有告知文件大小，无法确认文件完整。"):
                failures.append(f"{what} ({kind}) to a new name: the window says {said!r}, "
                                f"the file {'is' if fresh.exists() else 'is not'} there")
            fresh.unlink(missing_ok=True)
            said = self.broken_download(kind, self.keep)
            expected = ("无法确认下载完整（服务器没有告知文件大小），原文件没有替换。\n"
                        f"下载的内容已保存为 {beside}")
            if self.keep.read_bytes() != kept:
                failures.append(f"{what} ({kind}) replaced keep.bin")
                self.keep.write_bytes(kept)
            if said != expected or not beside.exists():
                failures.append(f"{what} ({kind}) over keep.bin: the window says {said!r}, "
                                f"{beside.name} {'is' if beside.exists() else 'is not'} there")
            beside.unlink(missing_ok=True)
        if failures:
            raise Failure(" | ".join(failures))
        self.expect_files(*SAVED)

    def whole_bodies_saved(self):
        """A whole chunked body and a whole gzip body arrive byte for byte."""
        for kind in ("chunked", "gzip"):
            self.portal.broken = kind
            target = self.chosen / f"{kind}.bin"
            self.start("broken")
            self.answer(target)
            wid = self.progress_window()
            self.wait_file(target, WHOLE, f"the whole {kind} body")
            self.close_window(wid)
            target.unlink()
        self.expect_files(*SAVED)

    def replaced_on_success(self):
        keep = self.keep
        dialog = self.start("payload")
        self.answer(keep)
        self.replace_question(dialog)
        self.session.key("Return")
        self.wait_file(keep, PAYLOAD, "the confirmed replacement")
        self.close_window(self.progress_window())

    def cancelled_from_window(self):
        self.start("slow")
        self.answer(self.chosen / "slow.bin")
        wid = self.progress_window()
        e2e.wait_until(lambda: self.portal.slow_sent > 1_000_000, 30, what="the slow download to get going")
        time.sleep(0.5)
        self.session.screenshot("slow-running")
        self.window_shot(wid, "slow-window")
        self.press_window_button(wid)
        if not self.portal.slow_gone.wait(20):
            raise Failure("the server kept sending after 取消")
        e2e.wait_until(lambda: not self.partial_files(), 10, what="the temporary file to go after 取消")
        time.sleep(0.5)
        self.window_shot(wid, "slow-cancelled-window")
        self.window_text(wid, "下载已取消，文件没有保存。")
        self.close_window(wid)
        self.expect_files(*SAVED)

    def outlives_its_tab(self):
        self.start("slow")
        self.answer(self.chosen / "closing.bin")
        wid = self.progress_window()
        e2e.wait_until(lambda: self.portal.slow_sent > 300_000, 30, what="the slow download to get going")
        self.session.click(self.win.x + 100 + 110 + 96, self.win.y + 64)  # the downloads tab's close button
        self.tabs = 1
        self.wait_view("tab-closed", 0, None)
        sent = self.portal.slow_sent
        try:
            e2e.wait_until(lambda: self.portal.slow_sent > sent + 500_000, 20, what="more data")
        except Failure:
            raise Failure("the download stopped when its tab closed") from None
        if self.portal.slow_gone.is_set() or wid not in self.session.windows_named(WINDOW_TITLE):
            raise Failure("the download or its window went with its tab")
        self.session.screenshot("tab-closed-download-runs")

    def program_closes(self):
        if not self.portal.slow_sent or self.portal.slow_gone.is_set():
            raise Failure("no download is running (the check before failed)")
        close = (self.win.x + self.win.w - 40 + 17, self.win.y + 11)
        self.session.click(*close)
        e2e.wait_until(lambda: self.session.windows_named("^登录器$"), 5, what="the close confirmation")
        self.session.key("Return")
        code = self.session.wait_exit(15)
        if code != 0:
            raise Failure(f"zimbrel exited with {code}")
        if not self.portal.slow_gone.wait(10):
            raise Failure("the server kept sending after the program ended")
        time.sleep(1)
        self.expect_files(*SAVED)

    def run(self):
        return e2e.run([
            ("the downloads page opens in a tab through the bridge", self.page_opens),
            ("an attachment saved as the dialog proposes arrives byte for byte", self.attachment_as_proposed),
            ("a page's blob and data downloads arrive byte for byte", self.page_made_downloads),
            ("Escape cancels the save dialog and the download, nothing is written", self.dialog_cancelled),
            ("a download dropped midway leaves the file it would replace as it was", self.dropped_keeps_old_file),
            ("a complete download replaces the file once confirmed", self.replaced_on_success),
            ("a body cut short or that does not decode never takes the name nor replaces a file",
             self.broken_never_saved),
            ("a chunked body that cannot be checked never replaces a file, and the window says so",
             self.unverifiable_never_replaces),
            ("whole chunked and gzip bodies are saved", self.whole_bodies_saved),
            ("取消 in the progress window stops the download and leaves nothing", self.cancelled_from_window),
            ("a download keeps going when the tab that started it closes", self.outlives_its_tab),
            ("closing the program cancels a running download and leaves nothing", self.program_closes),
        ])


def main():
    args = e2e.arguments(__doc__, {"selection": "the x_selection helper"})
    portal = DownloadPortal(urllib.parse.urlsplit(args.portal).port or 80,
                            {"/zimbrel.php": "/e2e/downloads.html"})
    with DownloadSession(args.binary, args.portal, args.out, args.display, window_manager=True,
                         portal=portal) as session:
        code = DownloadChecks(session, portal, args.selection).run()
        if code != 0:
            print(session.log()[-4000:], file=sys.stderr)
        return code


if __name__ == "__main__":
    sys.exit(main())
