#!/usr/bin/env python3
"""The demo's steps at the portal's receiver, ruvoreviv-portal.

  receiver.py free-port [ORIGIN]
      Prints a loopback port that is free now: ORIGIN's, when it is a
      loopback address whose port is free (so that the pages need not be
      built again), else one the system picks.
  receiver.py configure FILE PORT BUILD GAME POST_PATH [CAPTION...]
      Writes the receiver's configuration for the demo game, with the
      signing string of the library's build folder BUILD, readable by its
      owner alone. The database is demo.sqlite beside it.
  receiver.py post PAGE ORIGIN GAME [--chromium PROGRAM --pictures FOLDER]
      Posts the send page to the receiver twice and prints what it recorded
      each time, then the game's leaderboards as the receiver answers them.
      With Chromium the page is opened and its button pressed, and the
      receiver's answers and leaderboards are rendered into pictures; without
      it the page's own form is posted by this script. Exits 1 when a post is
      refused, when the second post records anything new, or when the
      leaderboards are empty.
"""
import base64
import fcntl
import html.parser
import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

LOOPBACK = "127.0.0.1"
# The receiver's answer to a post: "N new, M already recorded, K held for
# review."
SUMMARY = re.compile(r"^(\d+) new\b")
WAIT_SECONDS = 20
# What the pipe to Chromium says once the browser is gone, at either end.
ENDED = "Chromium ended"


class DemoError(Exception):
    pass


def port_is_free(port):
    """Whether the receiver could listen on port: it binds as this probe
    does (so that the connections of an earlier run that wait out their
    time do not keep it off), and no one must be listening there already."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        try:
            probe.bind((LOOPBACK, port))
        except OSError:
            return False
    with socket.socket() as probe:
        return probe.connect_ex((LOOPBACK, port)) != 0


def free_port(origin):
    match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)", origin or "")
    if match and 0 < int(match.group(1)) < 65536 and port_is_free(int(match.group(1))):
        return int(match.group(1))
    with socket.socket() as probe:
        probe.bind((LOOPBACK, 0))
        return probe.getsockname()[1]


def signing_string(build):
    """The build's signing string, as its cache keeps it for the tests that
    check signatures (so that it stands on no command line)."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("RUVOREVIV_SIGNING_HEX:"):
                return bytes.fromhex(line.split("=", 1)[1].strip()).decode("ascii")
    raise DemoError(f"{build} has no signing string in its CMakeCache.txt")


def configure(path, port, build, game, post_path, captions):
    if os.path.exists(path + ".new"):
        os.remove(path + ".new")
    config = {
        "listen": f"{LOOPBACK}:{port}",
        "database": "sqlite:demo.sqlite",
        "games": [{
            "name": game,
            "signingString": signing_string(build),
            "postPath": post_path,
            "levels": [{"level": level, "caption": caption}
                       for level, caption in enumerate(captions)],
        }],
    }
    # A new file, so that it gets its mode whatever an earlier one had.
    descriptor = os.open(path + ".new", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(descriptor, "w", encoding="utf-8") as file:
        json.dump(config, file, indent=2)
        file.write("\n")
    os.replace(path + ".new", path)


class SendForm(html.parser.HTMLParser):
    """The send page's form: its address and its fields."""

    def __init__(self):
        super().__init__()
        self.action = None
        self.fields = []

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if tag == "form" and self.action is None:
            self.action = attributes.get("action", "")
        elif tag == "input" and self.action is not None and "name" in attributes:
            self.fields.append((attributes["name"], attributes.get("value") or ""))


class Answer(html.parser.HTMLParser):
    """The receiver's answer page: its summary, its links, its text."""

    def __init__(self):
        super().__init__()
        self.summary = None
        self.links = []
        self.text = []
        self._in_summary = False
        self._link = None

    def handle_starttag(self, tag, attributes):
        attributes = dict(attributes)
        if attributes.get("id") == "summary":
            self._in_summary = True
            self.summary = ""
        if tag == "a":
            self._link = [attributes.get("href", ""), ""]

    def handle_endtag(self, tag):
        if tag == "p":
            self._in_summary = False
        if tag == "a" and self._link is not None:
            self.links.append(tuple(self._link))
            self._link = None

    def handle_data(self, data):
        self.text.append(data)
        if self._in_summary:
            self.summary += data
        if self._link is not None:
            self._link[1] += data


def level_links(links, game):
    """The leaderboards an answer links to, as (level, caption)."""
    path = f"/games/{urllib.parse.quote(game, safe='')}/levels/"
    levels = []
    for href, caption in links:
        address = urllib.parse.urlsplit(href)
        if address.path.startswith(path) and address.path[len(path):].isdigit():
            levels.append((int(address.path[len(path):]), caption.strip()))
    return levels


def new_count(summary):
    match = SUMMARY.match(summary or "")
    if not match:
        raise DemoError(f"the receiver's answer says no count of new results: {summary!r}")
    return int(match.group(1))


class TextClient:
    """Posts the page's own form, as the browser would."""

    def __init__(self, page):
        with open(page, "rb") as file:
            form = SendForm()
            form.feed(file.read().decode("cp1252", "replace"))
        if not form.action or not form.fields:
            raise DemoError(f"{page} has no form to post")
        self.action = urllib.parse.quote(form.action, safe="/:?&=%+;,@!$'()*~#",
                                         encoding="cp1252")
        self.body = urllib.parse.urlencode(form.fields, encoding="cp1252").encode("ascii")

    def post(self):
        request = urllib.request.Request(self.action, data=self.body, method="POST", headers={
            "Content-Type": "application/x-www-form-urlencoded"})
        try:
            with urllib.request.urlopen(request, timeout=WAIT_SECONDS) as response:
                text = response.read().decode("utf-8", "replace")
        except urllib.error.HTTPError as refused:
            answer = Answer()
            answer.feed(refused.read().decode("utf-8", "replace"))
            reason = " ".join("".join(answer.text).split())
            raise DemoError(f"the receiver refused the post ({refused.code}): {reason}")
        except urllib.error.URLError as failed:
            raise DemoError(f"the post did not reach the receiver: {failed.reason}")
        answer = Answer()
        answer.feed(text)
        return answer.summary, answer.links


class Browser:
    """Headless Chromium, driven over its DevTools pipe (file descriptors 3
    and 4, messages ended by a NUL byte)."""

    def __init__(self, program):
        self.profile = tempfile.mkdtemp(prefix="ruvoreviv-demo-")
        to_browser, self.commands = os.pipe()
        self.events, from_browser = os.pipe()

        def descriptors():
            # Above 4 first, so that neither end is overwritten by the other.
            reading = fcntl.fcntl(to_browser, fcntl.F_DUPFD, 10)
            writing = fcntl.fcntl(from_browser, fcntl.F_DUPFD, 10)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        sandbox = ["--no-sandbox"] if os.getuid() == 0 else []
        self.process = None
        try:
            try:
                self.process = subprocess.Popen(
                    [program, "--headless", *sandbox, "--remote-debugging-pipe",
                     f"--user-data-dir={self.profile}", "--disable-gpu",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--disable-quic",
                     "--disable-extensions", "--no-default-browser-check",
                     "--window-size=800,720", "about:blank"],
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL, close_fds=False, preexec_fn=descriptors)
            finally:
                os.close(to_browser)
                os.close(from_browser)
            self.pending = b""
            self.next_id = 0
            target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
            self.session = self.call("Target.attachToTarget",
                                     {"targetId": target, "flatten": True})["sessionId"]
            self.call("Emulation.setDeviceMetricsOverride", {
                "width": 800, "height": 720, "deviceScaleFactor": 1, "mobile": False},
                self.session)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        os.close(self.commands)
        os.close(self.events)
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        try:
            os.write(self.commands, json.dumps(message).encode() + b"\0")
        except BrokenPipeError:
            # Its end of the pipe is closed: it ended before reading this,
            # which a browser that fails to start does as often as after.
            raise DemoError(ENDED) from None
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            while b"\0" not in self.pending:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([self.events], [], [], left)[0]:
                    raise DemoError(f"Chromium did not answer {method}")
                chunk = os.read(self.events, 1 << 16)
                if not chunk:
                    raise DemoError(ENDED)
                self.pending += chunk
            text, self.pending = self.pending.split(b"\0", 1)
            reply = json.loads(text)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise DemoError(f"{method}: {reply['error'].get('message')}")
                return reply["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": True},
            self.session)
        if "exceptionDetails" in result:
            raise DemoError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, prefix):
        """Waits until a page whose address starts with prefix has loaded;
        an error page fails."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            try:
                where = self.evaluate("[location.href, document.readyState]")
            except DemoError:
                where = None  # the page is being replaced
            if where and where[0].startswith("chrome-error:"):
                raise DemoError(f"Chromium could not load {prefix}")
            if where and where[0].startswith(prefix) and where[1] == "complete":
                return
            time.sleep(0.05)
        raise DemoError(f"no page of {prefix} loaded within {WAIT_SECONDS} s")

    def open(self, address):
        self.call("Page.navigate", {"url": address}, self.session)
        # Chromium writes a file's address in its own escapes.
        self.wait_for("file:" if address.startswith("file:") else address)

    def press_send(self, origin):
        """Presses the send page's button as a player does, with the mouse."""
        box = self.evaluate("""(() => {
            const button = document.querySelector('form a.buttongreen2');
            if (!button) return null;
            button.scrollIntoView({block: 'center'});
            const r = button.getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2];
        })()""")
        if not box:
            raise DemoError("the send page has no button")
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {
                "type": kind, "x": box[0], "y": box[1], "button": "left",
                "clickCount": 1}, self.session)
        self.wait_for(origin + "/")

    def answer(self):
        summary, links, text = self.evaluate("""[
            document.getElementById('summary')?.textContent ?? null,
            [...document.links].map((a) => [a.getAttribute('href'), a.textContent]),
            document.body.innerText]""")
        if summary is None:
            raise DemoError("the receiver refused the post: " + " ".join(text.split()))
        return summary, [tuple(link) for link in links]

    def picture(self, path):
        size = self.call("Page.getLayoutMetrics", {}, self.session)["cssContentSize"]
        shot = self.call("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": max(size["width"], 800),
                     "height": max(size["height"], 200), "scale": 1}}, self.session)
        with open(path, "wb") as file:
            file.write(base64.b64decode(shot["data"]))


def leaderboard(origin, game, level):
    address = (f"{origin}/api/v1/games/{urllib.parse.quote(game, safe='')}"
               f"/levels/{level}/scores?limit=100")
    with urllib.request.urlopen(address, timeout=WAIT_SECONDS) as response:
        return json.load(response)["scores"]


def post_once(sender, page, origin, picture):
    """Posts the page through sender, a Browser or a TextClient; returns the
    answer's summary and links, and the answer's picture if there is one."""
    if isinstance(sender, TextClient):
        return (*sender.post(), None)
    sender.open("file://" + urllib.parse.quote(os.path.abspath(page)))
    sender.press_send(origin)
    summary, links = sender.answer()
    sender.picture(picture)
    return summary, links, picture


def show_leaderboards(origin, game, levels, browser, pictures):
    """Prints the levels' leaderboards from the receiver's API and renders
    their pages; returns how many entries they list."""
    print(f"\nThe leaderboards of {game}, read back from the receiver:\n"
          f"  {origin}/api/v1/games/{game}/levels/N/scores")
    listed = 0
    for level, caption in levels:
        scores = leaderboard(origin, game, level)
        listed += len(scores)
        print(f"  {caption} (level {level}):")
        for score in scores:
            print(f"    {score['rank']:>3}. {score['name']:<16} "
                  f"{score['points']:>8} points  {score['playTimeMs'] / 1000:8.3f} s")
        if browser:
            shown = os.path.join(pictures, f"leaderboard-level-{level}.png")
            browser.open(f"{origin}/games/{urllib.parse.quote(game, safe='')}"
                         f"/levels/{level}")
            browser.picture(shown)
            print(f"    Its page: {shown}")
    return listed


def post(page, origin, game, chromium, pictures):
    sender = None
    if chromium:
        try:
            sender = Browser(chromium)
            print("Headless Chromium opens the send page and presses its button.")
        except (DemoError, OSError) as failed:
            print(f"Chromium did not start ({failed}): the page's form is posted by "
                  "this script instead.")
            pictures = None
    else:
        print("No Chromium here: the page's form is posted by this script "
              "as the browser would.")
    browser = sender
    sender = sender or TextClient(page)
    try:
        summary, links, shown = post_once(
            sender, page, origin, pictures and os.path.join(pictures, "answer.png"))
        recorded = new_count(summary)
        print(f"Posted: the receiver recorded {summary}")
        if shown:
            print(f"  Its answer page: {shown}")

        again, _, shown = post_once(
            sender, page, origin, pictures and os.path.join(pictures, "answer-again.png"))
        print(f"Posted the same page again: {again}")
        if shown:
            print(f"  Its answer page: {shown}")
        if new_count(again) != 0:
            raise DemoError("the same page posted again recorded new results")
        print("  Nothing new was recorded: each result is kept once.")

        listed = show_leaderboards(origin, game, level_links(links, game), browser,
                                   pictures)
        if recorded == 0 or listed == 0:
            raise DemoError("the leaderboards show nothing of the demo's session")
    finally:
        if browser:
            browser.close()


def main(arguments):
    usage = __doc__.strip()
    try:
        if arguments[:1] == ["free-port"] and len(arguments) <= 2:
            print(free_port(arguments[1] if len(arguments) == 2 else None))
            return 0
        if arguments[:1] == ["configure"] and len(arguments) >= 6:
            configure(arguments[1], int(arguments[2]), arguments[3], arguments[4],
                      arguments[5], arguments[6:])
            return 0
        if arguments[:1] == ["post"] and len(arguments) in (4, 8):
            options = dict(zip(arguments[4::2], arguments[5::2]))
            if set(options) not in (set(), {"--chromium", "--pictures"}):
                print(usage, file=sys.stderr)
                return 64
            post(arguments[1], arguments[2], arguments[3], options.get("--chromium"),
                 options.get("--pictures"))
            return 0
    except DemoError as failed:
        print(f"The demo failed at the receiver: {failed}", file=sys.stderr)
        return 1
    print(usage, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
