"""The screen viewer on the largest example in two tmux panes of 80 x 25: one scrolls by
scroll region, the other (BRAX_NO_SCROLL_REGION=1) writes cells only. After every key
both panes must show the same cells, characters and colours (capture-pane -e), and the
scrolling pane must have sent far fewer bytes.

BRAX_BIN names brax, BRAX_EXAMPLES the examples folder, BRAX_E2E_TMP a scratch folder.
"""
import os
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

BRAX = os.environ.get("BRAX_BIN", "")
EXAMPLES = os.environ.get("BRAX_EXAMPLES", "")
TMP = os.environ.get("BRAX_E2E_TMP", tempfile.gettempdir())
SOCKET = "brax-scroll-%d" % os.getpid()
DEADLINE = 8.0  # seconds for the two panes to agree


def tmux(*args, check=True):
    return subprocess.run(["tmux", "-L", SOCKET, *args], check=check, capture_output=True,
                          text=True).stdout


def capture(pane):
    return tmux("capture-pane", "-e", "-p", "-t", pane)


class ViewerScroll(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not BRAX or not shutil.which("tmux"):
            raise unittest.SkipTest("brax or tmux missing")
        cls.dir = tempfile.mkdtemp(dir=TMP)
        tmux("-f", "/dev/null", "start-server", ";", "set", "-g", "exit-empty", "off")

    @classmethod
    def tearDownClass(cls):
        tmux("kill-server", check=False)
        shutil.rmtree(cls.dir, ignore_errors=True)

    def start(self, name, term, colorterm, scroll):
        log = os.path.join(self.dir, name + ".out")
        env = {"TERM": term, "COLORTERM": colorterm, "BRAX_PRINTER": "", "LANG": "C.UTF-8"}
        if not scroll:
            env["BRAX_NO_SCROLL_REGION"] = "1"
        cmd = "env -i PATH=/usr/bin:/bin %s %s %s" % (
            " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items()), shlex.quote(BRAX),
            shlex.quote(os.path.join(EXAMPLES, "history30.txt")))
        tmux("new-session", "-d", "-s", name, "-x", "80", "-y", "25", "sleep 600")
        tmux("pipe-pane", "-o", "-t", name, "cat >> " + shlex.quote(log))
        tmux("respawn-pane", "-k", "-t", name, cmd)
        return log

    def wait_screen(self, pane, text):
        end = time.time() + DEADLINE
        while time.time() < end:
            if text in tmux("capture-pane", "-p", "-t", pane):
                return
            time.sleep(0.05)
        self.fail("%s never showed %r" % (pane, text))

    def press(self, key, panes, logs, what=""):
        """Sends the key to both panes, waits until both have answered (every key brings
        output: a new screen or the bell) and both show the same; the capture."""
        sizes = [os.path.getsize(log) for log in logs]
        for p in panes:
            tmux("send-keys", "-t", p, key)
        end = time.time() + DEADLINE
        while time.time() < end:
            time.sleep(0.02)
            if all(os.path.getsize(log) > s for log, s in zip(logs, sizes)):
                screens = [capture(p) for p in panes]
                if screens[0] == screens[1]:
                    return screens[0]
        self.assertEqual(capture(panes[0]), capture(panes[1]), "after %s" % (what or key))
        return ""

    def run_viewer(self, term, colorterm, tag):
        panes = [tag + "scroll", tag + "cells"]
        logs = [self.start(panes[0], term, colorterm, True),
                self.start(panes[1], term, colorterm, False)]
        for p in panes:
            self.wait_screen(p, "Menu")
        for key in ["U", "S"]:
            self.press(key, panes, logs)
        for p in panes:
            self.wait_screen(p, "Use cursor controls")
        sizes = [os.path.getsize(log) for log in logs]
        keys = ["Down"] * 50 + ["Up"] * 50 + ["NPage"] * 20 + ["PPage"] * 20 + ["Right"] * 30
        for i, key in enumerate(keys):
            self.press(key, panes, logs, "key %d (%s)" % (i + 1, key))
        sent = [os.path.getsize(log) - s for log, s in zip(logs, sizes)]
        # Scrolling sends a small part of what the cells alone take.
        self.assertLess(sent[0], sent[1] * 0.6, "bytes sent while scrolling: %s" % sent)
        # A resize repaints everything, in both.
        for p in panes:
            tmux("resize-window", "-t", p, "-x", "90", "-y", "30")
        self.press("Down", panes, logs)
        for p in panes:
            tmux("resize-window", "-t", p, "-x", "80", "-y", "25")
        screen = self.press("Up", panes, logs)
        self.assertIn("Use cursor controls", screen)
        self.assertEqual(capture(panes[0]), capture(panes[1]))

    def test_16_colours(self):
        self.run_viewer("tmux-256color", "", "a")

    def test_24_bit_colour(self):
        self.run_viewer("xterm-256color", "truecolor", "t")


if __name__ == "__main__":
    unittest.main()
