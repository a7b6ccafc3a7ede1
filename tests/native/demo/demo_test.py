#!/usr/bin/env python3
"""Runs tools/demo.sh as a user does, with the receiver it starts, and
checks what the demo says against what the game's table holds and what the
receiver's database kept.

usage: demo_test.py SOURCE_FOLDER BUILDS_FOLDER [CHROMIUM]

The demo runs in a home, configuration and runtime folder of its own, with
no display; its builds go to BUILDS_FOLDER (kept between runs, as a user's
are). Without CHROMIUM the Chromium case is skipped.
"""
import json
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILDS = sys.argv[1:3]
CHROMIUM = sys.argv[3] if len(sys.argv) > 3 else ""
del sys.argv[1:]
BUILD = os.path.join(BUILDS, "demo-native")
PICTURES = ["answer.png", "answer-again.png"] + [
    f"leaderboard-level-{level}.png" for level in range(3)]


def demo(chromium, *arguments):
    with tempfile.TemporaryDirectory(prefix="ruvoreviv-demo-test-") as home:
        return demo_at_home(home, chromium, *arguments)


def demo_at_home(home, chromium, *arguments):
    environment = {key: value for key, value in os.environ.items()
                   if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for name, folder in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"),
                         ("XDG_RUNTIME_DIR", "runtime"),
                         ("RUVOREVIV_SYSTEM_CONFIG_DIR", "system")):
        environment[name] = os.path.join(home, folder)
        os.mkdir(environment[name], 0o700)
    environment.update(RUVOREVIV_DEMO_BUILD=BUILDS, RUVOREVIV_CHROMIUM=chromium)
    return subprocess.run(["bash", os.path.join(SOURCE, "tools", "demo.sh"), *arguments],
                          env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=540)


def table():
    """The demo's table as the tool reads it: per level, (name, points)
    best first."""
    shown = subprocess.run([os.path.join(BUILD, "tools", "ruvoreviv"), "show", "--json",
                            os.path.join(BUILD, "demo", "RUvoreViv.sav")],
                           capture_output=True, text=True, check=True)
    levels = json.loads(shown.stdout)["levels"]
    return {level: [(entry["name"], entry["score"]) for entry in row if not entry["empty"]]
            for level, row in enumerate(levels)}


def printed_leaderboards(output):
    """The leaderboards the demo printed after the line that says they are
    the receiver's, per level: (rank, name, points)."""
    start = output.index("read back from the receiver:")
    boards = {}
    for line in output[start:].splitlines():
        heading = re.fullmatch(r"  \S.* \(level (\d+)\):", line)
        if heading:
            level = int(heading.group(1))
            boards[level] = []
        row = re.fullmatch(r" +(\d+)\. (.+?) +(-?\d+) points +[\d.]+ s", line)
        if row:
            boards[level].append((int(row.group(1)), row.group(2), int(row.group(3))))
    return boards


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split()[2] != "Z"
    except FileNotFoundError:
        return False


class DemoTest(unittest.TestCase):
    def run_demo(self, chromium, *arguments, succeeds=True):
        result = demo(chromium, *arguments)
        output = result.stdout + result.stderr
        pid = None
        match = re.search(r"ruvoreviv-portal, pid (\d+)", output)
        if match:
            pid = int(match.group(1))
            if running(pid):
                os.kill(pid, 9)  # not the demo's to leave behind
                self.fail(f"the receiver (pid {pid}) still runs after the demo:\n{output}")
        self.assertEqual(result.returncode == 0, succeeds, output)
        return result.stdout, output, pid

    def check_leaderboards(self, stdout):
        expected = table()
        self.assertEqual(sorted(expected), [0, 1, 2])
        boards = printed_leaderboards(stdout)
        # Every name is once in its level's table: the best per player is
        # the table itself, in its order.
        self.assertEqual(boards, {
            level: [(rank, name, points) for rank, (name, points) in enumerate(rows, 1)]
            for level, rows in expected.items()}, stdout)

        # The database holds each entry of the table once, listed: the
        # second post added nothing.
        database = sqlite3.connect(os.path.join(BUILD, "demo-portal", "demo.sqlite"))
        try:
            stored = database.execute(
                "SELECT level, name, points, held_rule FROM entries").fetchall()
        finally:
            database.close()
        self.assertEqual(sorted(stored), sorted(
            (level, name, points, None)
            for level, rows in expected.items() for name, points in rows))
        count = sum(len(rows) for rows in expected.values())
        self.assertIn(f"recorded {count} new, 0 already recorded", stdout)
        self.assertIn(f"again: 0 new, {count} already recorded", stdout)

        with open(os.path.join(BUILD, "demo-portal", "portal.log")) as log:
            lines = log.read().splitlines()
        self.assertEqual(lines[-1], "ruvoreviv-portal: stopped", lines)
        self.assertTrue(stdout.rstrip().endswith(
            "The receiver has stopped; its log: "
            + os.path.join(os.path.realpath(BUILD), "demo-portal", "portal.log")), stdout)

    @unittest.skipUnless(CHROMIUM, "no Chromium here")
    def test_chromium_presses_the_button_and_renders_the_answers(self):
        for picture in PICTURES:
            try:
                os.remove(os.path.join(BUILD, "demo", picture))
            except FileNotFoundError:
                pass
        stdout, _, _ = self.run_demo(CHROMIUM)
        self.assertIn("Headless Chromium opens the send page and presses its button.", stdout)
        self.check_leaderboards(stdout)
        for picture in PICTURES:
            path = os.path.join(BUILD, "demo", picture)
            self.assertIn(path, stdout)
            with open(path, "rb") as file:
                self.assertEqual(file.read(8), b"\x89PNG\r\n\x1a\n", path)

    def test_without_chromium_the_form_is_posted_by_the_script(self):
        for chromium, says in (("", "No Chromium here: the page's form is posted"),
                               ("false", "Chromium did not start (Chromium ended): "
                                         "the page's form is posted")):
            with self.subTest(chromium=chromium):
                stdout, _, _ = self.run_demo(chromium)
                self.assertIn(says, stdout)
                self.assertNotIn(".png", stdout.split("== Posting the send page")[1])
                self.check_leaderboards(stdout)

    def test_a_failing_step_stops_the_receiver(self):
        _, output, pid = self.run_demo("", "--library", os.path.join(BUILDS, "no-such.so"),
                                       succeeds=False)
        self.assertIsNotNone(pid, output)
        self.assertIn("cannot load", output)
        self.assertIn("The receiver has stopped", output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
