"""The four programs of the suite in a real terminal (tmux) when the terminal goes
away under them (SIGHUP, the window closed) or they are told to stop (SIGTERM): each
ends at once and, where a terminal is left, leaves it as it was found.

The terminal harness is the backend's own (tests/e2e/terminal_e2e.py); BRAX_BIN names
the folder of the built programs, BRAX_E2E_TMP a folder for the runs' files.
"""
import os
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import terminal_e2e  # noqa: E402
from terminal_e2e import Pane  # noqa: E402

BIN = os.environ.get("BRAX_BIN", "")
EXAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
BIOLOGY = os.path.abspath(os.path.join(EXAMPLES, "biology.txt"))

# Each program, its arguments, and a text that shows it is waiting for a key.
PROGRAMS = [
    ("brax", [BIOLOGY], "Main Menu"),
    ("brroster", [BIOLOGY], "Regular term"),
    ("brcheck", [BIOLOGY], "Press any key"),
    ("brinst", [], "Main Menu"),
]


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1].startswith("Z")
    except OSError:
        return True


@unittest.skipUnless(BIN and shutil.which("tmux"), "needs the built programs and tmux")
class Signals(unittest.TestCase):
    def setUp(self):
        # The programs start in a folder of their own (the installer records into the
        # executables of its current folder).
        self.home = os.getcwd()
        self.folder = tempfile.mkdtemp(prefix="sig-", dir=terminal_e2e.TMP)
        os.chdir(self.folder)
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.addCleanup(os.chdir, self.home)

    def start(self, name, args, ready):
        program = os.path.join(BIN, name)
        if not os.path.exists(program):
            self.skipTest(name + " is not built")
        pane = Pane(self, args, program=program)
        pane.wait_for(lambda: ready in "\n".join(pane.text()), repr(ready))
        return pane

    def test_sigterm_and_sighup_leave_the_terminal_as_it_was(self):
        for name, args, ready in PROGRAMS:
            for sig in (signal.SIGTERM, signal.SIGHUP):
                with self.subTest(program=name, signal=sig.name):
                    pane = self.start(name, args, ready)
                    os.kill(pane.pid(), sig)
                    self.assertEqual(pane.exit_code(), 128 + sig)
                    pane.assert_restored()

    def test_a_closed_terminal_ends_the_program(self):
        for name, args, ready in PROGRAMS:
            with self.subTest(program=name):
                pane = self.start(name, args, ready)
                pid = pane.pid()
                pane.tmux("kill-server")
                end = time.monotonic() + 3
                while not gone(pid) and time.monotonic() < end:
                    time.sleep(0.02)
                self.assertTrue(gone(pid), name + " still runs after its terminal closed")


if __name__ == "__main__":
    unittest.main()
