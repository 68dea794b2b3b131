"""The four programs of the suite in a real terminal (tmux) when a signal comes from
outside, when the terminal goes away under them (SIGHUP, the window closed), or when
the file size limit stops a report: every signal that would end a program gives the
terminal back first (its settings as found, the cursor shown, the key modes off) and
then ends it by that signal; SIGPIPE ends nothing.

Each program runs from a plain sh, which records `stty -g` before and after it
(bash's line editor would set the terminal up again and hide a raw one). The
terminal harness is the backend's own (tests/e2e/terminal_e2e.py); BRAX_BIN names the
folder of the built programs, BRAX_E2E_TMP a folder for the runs' files.
"""
import os
import shutil
import signal
import subprocess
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
HISTORY = os.path.abspath(os.path.join(EXAMPLES, "history30.txt"))

# Each program, its arguments, and a text that shows it is waiting for a key.
PROGRAMS = [
    ("brax", [BIOLOGY], "Main Menu"),
    ("brroster", [BIOLOGY], "Regular term"),
    ("brcheck", [BIOLOGY], "Press any key"),
    ("brinst", [], "Main Menu"),
]

S = signal.Signals
# Every kind of signal whose default action ends a program: terminate and core alike,
# the real-time ones, and those the kernel sends for a fault.
ENDING = [S.SIGTERM, S.SIGHUP, S.SIGINT, S.SIGQUIT, S.SIGUSR1, S.SIGUSR2, S.SIGALRM,
          S.SIGVTALRM, S.SIGPROF, S.SIGXCPU, S.SIGXFSZ, S.SIGSYS, S.SIGTRAP, S.SIGIO,
          S.SIGPWR, S.SIGSTKFLT, S.SIGSEGV, S.SIGBUS, S.SIGABRT]
REALTIME = [signal.SIGRTMIN, signal.SIGRTMIN + 5, signal.SIGRTMAX]
# What the other three programs get: they share the terminal code with brax.
SAMPLE = [S.SIGTERM, S.SIGHUP, S.SIGUSR1, S.SIGXFSZ, signal.SIGRTMIN + 1]

# The program started from a sh that first sets its limits: no core files, and a file
# size limit when one is asked for (in blocks of 512 bytes).
LIMITS = 'ulimit -c 0; [ -z "$BRAX_FSIZE" ] || ulimit -f "$BRAX_FSIZE"; exec "$0" "$@"'


def name_of(sig):
    try:
        return signal.Signals(sig).name
    except ValueError:
        return "SIGRTMIN+%d" % (sig - signal.SIGRTMIN)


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

    def start(self, name, args, ready, fsize=""):
        program = os.path.join(BIN, name)
        if not os.path.exists(program):
            self.skipTest(name + " is not built")
        pane = Pane(self, ["-c", LIMITS, program] + args, program="/bin/sh",
                    env={"BRAX_FSIZE": fsize})
        pane.wait_for(lambda: ready in "\n".join(pane.text()), repr(ready))
        return pane

    def assert_ended_by(self, pane, sig):
        self.assertEqual(pane.exit_code(), 128 + sig)
        pane.assert_restored()

    def test_every_ending_signal_gives_the_terminal_back_then_ends_by_it(self):
        for name, args, ready in PROGRAMS:
            for sig in ENDING + REALTIME if name == "brax" else SAMPLE:
                with self.subTest(program=name, signal=name_of(sig)):
                    pane = self.start(name, args, ready)
                    os.kill(pane.pid(), sig)
                    self.assert_ended_by(pane, sig)

    def test_sigpipe_ends_nothing(self):
        pane = self.start("brax", [BIOLOGY], "Main Menu")
        pid = pane.pid()
        os.kill(pid, signal.SIGPIPE)
        time.sleep(0.3)
        self.assertFalse(gone(pid), "brax ended on SIGPIPE")
        pane.keys("u")  # and it still answers
        pane.wait_for(lambda: "Printer or Screen?" in "\n".join(pane.text()), "the unweighted table")
        os.kill(pid, signal.SIGTERM)
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_a_reader_gone_is_a_write_error(self):
        # The output is a FIFO whose reader opens it and leaves at once.
        os.mkfifo("out")
        reader = subprocess.Popen(["sh", "-c", "exec 3< out"])
        self.addCleanup(reader.kill)
        pane = self.start("brax", [BIOLOGY, "-o", "out"], "Main Menu")
        reader.wait(timeout=5)
        pane.keys("u")
        pane.wait_for(lambda: "Printer or Screen?" in "\n".join(pane.text()), "the unweighted table")
        pane.keys("p")
        # The user is told the output cannot be written ("Can't write to OUT.") and
        # the program goes on.
        time.sleep(1)
        self.assertFalse(gone(pane.pid()), "brax ended on a broken pipe")
        os.kill(pane.pid(), signal.SIGTERM)
        self.assert_ended_by(pane, signal.SIGTERM)

    def test_a_report_past_the_file_size_limit(self):
        # 4 blocks of 512 bytes: the table of 30 students is longer.
        pane = self.start("brax", [HISTORY, "-o", "report.txt"], "Main Menu", fsize="4")
        pane.keys("u")
        pane.wait_for(lambda: "Print will go to" in "\n".join(pane.text()), "the unweighted table")
        pane.keys("p")
        self.assert_ended_by(pane, signal.SIGXFSZ)
        self.assertEqual(os.path.getsize("report.txt"), 2048)

    def test_a_signal_during_the_load_before_the_first_screen(self):
        # The class comes through a FIFO whose writer waits a second: meanwhile brax
        # holds the terminal, still loading. SIGTERM ends it at once; SIGUSR1 (one of
        # the signals whose handler waits for the first screen) ends it too. Either
        # way the terminal comes back as it was found.
        for sig, at_once in ((signal.SIGTERM, True), (signal.SIGUSR1, False)):
            with self.subTest(signal=name_of(sig)):
                fifo = "class-%d.txt" % sig
                os.mkfifo(fifo)
                writer = subprocess.Popen(["sh", "-c", 'exec 3> "$1"; sleep 1; cat "$0" >&3', BIOLOGY, fifo])
                self.addCleanup(writer.kill)
                pane = Pane(self, ["-c", LIMITS, os.path.join(BIN, "brax"), fifo], program="/bin/sh")
                pid = pane.pid()
                time.sleep(0.4)
                os.kill(pid, sig)
                if at_once:
                    time.sleep(0.3)
                    self.assertTrue(gone(pid), "brax still loads after SIGTERM")
                    # Nothing was drawn yet, so no key mode was switched on either.
                    self.assertEqual(pane.exit_code(), 128 + sig)
                    self.assertEqual(pane.file("before"), pane.file("after"))
                    self.assertNotIn(b"\x1b[>4;1m", pane.output())
                else:
                    self.assert_ended_by(pane, sig)
                writer.wait(timeout=5)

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
