#!/usr/bin/env python3
"""Output files as users name them, through the built programs: symbolic links and
inherited descriptors, a file that two programs name, an -o that cannot be made, a
long name on the backdrop, batch outputs placed all or none, FIFOs without a reader,
the file-size limit and a killed brprint, and DOS device names on the host.

Every file lives in the test's own temporary folder; /dev/stdout is reached through
a link there. The interactive runs are in tmux.

Usage: outputs_e2e.py BIN_DIR EXAMPLES_DIR
"""
import fcntl
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import printer_jobs_e2e  # noqa: E402  (its Run: one program in its own tmux server)
from printer_jobs_e2e import Run  # noqa: E402

BIN = EXAMPLES = None


def program(name):
    return os.path.join(BIN, name)


class Outputs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="outputs-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        for name in ("biology.txt", "history30.txt"):
            shutil.copy(os.path.join(EXAMPLES, name), self.path(name))

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def brax(self, args, stdout=subprocess.PIPE, seconds=20, limit=None, user=(), klass="biology.txt"):
        env = {k: v for k, v in os.environ.items() if k not in ("TERM", "COLORTERM")}
        env["BRAX_PRINTER"] = ""

        def limited():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        try:
            return subprocess.run(list(user) + [program("brax"), klass] + args, cwd=self.dir,
                                  env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                  stderr=subprocess.PIPE, timeout=seconds, preexec_fn=limited)
        except subprocess.TimeoutExpired:
            self.fail("brax %s still ran after %d s" % (" ".join(args), seconds))

    def leftovers(self, folder=None):
        return sorted(n for n in os.listdir(folder or self.dir)
                      if ".part" in n or n.startswith(".brprint-"))

    # --- Links and inherited descriptors -------------------------------------------

    def test_a_link_is_followed_and_stays_a_link(self):
        # To the descriptor the program got (/dev/stdout as a link in this folder).
        os.symlink("/proc/self/fd/1", self.path("L"))
        with open(self.path("real.txt"), "wb") as real:
            result = self.brax(["--print", "unweighted", "-o", "L"], stdout=real)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.islink(self.path("L")))
        self.assertIn(b"Ames, Ann", self.read("real.txt"))
        # To a file elsewhere: the file is replaced beside itself, the link stays.
        os.makedirs(self.path("keep"))
        self.write("keep/old.csv", b"old")
        os.symlink("keep/old.csv", self.path("g.csv"))
        result = self.brax(["--csv", "g.csv"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.islink(self.path("g.csv")))
        self.assertIn(b"Ames", self.read("keep/old.csv"))
        self.assertEqual(self.leftovers() + self.leftovers(self.path("keep")), [])

    def test_brprint_to_an_inherited_descriptor_appends(self):
        stream = subprocess.run([program("brax"), "biology.txt", "--print", "cover", "-o", "-"],
                                cwd=self.dir, env=dict(os.environ, BRAX_PRINTER=""),
                                stdin=subprocess.DEVNULL, capture_output=True, check=True).stdout
        self.write("r.prn", stream)
        self.write("log", b"kept line\n")
        os.symlink("/proc/self/fd/1", self.path("L"))
        with open(self.path("log"), "ab") as log:
            result = subprocess.run([program("brprint"), "-o", "L", "r.prn"], cwd=self.dir,
                                    stdout=log, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(result.returncode, 0, result.stderr)
        log = self.read("log")
        self.assertTrue(log.startswith(b"kept line\n%PDF-"), log[:40])
        self.assertTrue(os.path.islink(self.path("L")))

    # --- One file, two programs ----------------------------------------------------

    def test_a_file_another_program_writes_is_left_alone(self):
        self.write("shared.txt", b"the other program's report")
        holder = open(self.path("shared.txt"), "rb")
        self.addCleanup(holder.close)
        fcntl.flock(holder, fcntl.LOCK_EX)
        result = self.brax(["--print", "unweighted", "-o", "shared.txt"])
        self.assertEqual(result.returncode, 3)
        self.assertIn(b"shared.txt is being written by another program", result.stderr)
        self.assertEqual(self.read("shared.txt"), b"the other program's report")
        self.assertEqual(self.leftovers(), [])

    def test_two_windows_on_one_report_file(self):
        a = Run(self, "brax", ["biology.txt", "-o", "shared.txt"], printer="")
        a.wait_text("Output to SHARED.TXT")

        def print_table(run):
            run.keys("u")
            run.wait_text("(Print will go to SHARED.TXT)")
            run.keys("p")
            run.wait_text("Main Menu")
        print_table(a)
        # The second window, under another spelling of the same file: refused on the
        # shell's screen, before the terminal is taken.
        for name, args in (("brax", ["history30.txt", "-o", "./SHARED.TXT"]),
                           ("brax", ["history30.txt", '"shared.txt"']),
                           ("brroster", ["history30.txt", "-o", "shared.txt"])):
            with self.subTest(program=name, args=args):
                b = Run(self, name, args, printer="")
                self.assertEqual(b.exit_code(), 3)
                self.assertIn("is being written by another program", b.screen().replace("\n", ""))
                self.assertNotIn("Main Menu", b.screen())
        print_table(a)
        a.keys("q")
        self.assertEqual(a.exit_code(), 0)
        report = self.read("shared.txt")
        self.assertEqual(report.count(b"Ames, Ann"), 2)
        self.assertNotIn(b"Adams, Alice", report)  # history30's first student

    # --- An output that cannot be made ----------------------------------------------

    def test_an_output_that_cannot_be_made(self):
        missing = self.path("NOUSB", "report.txt")
        for name in ("brax", "brroster"):
            with self.subTest(program=name):
                run = Run(self, name, ["biology.txt", "-o", missing], printer="")
                self.assertEqual(run.exit_code(), 3)
                self.assertIn("%s: can't make %s: No such file or directory" % (name, missing),
                              run.screen().replace("\n", ""))
        # The DOS form keeps the printer, and the start screen says why.
        run = Run(self, "brax", ["biology.txt", '"%s"' % missing], printer="")
        run.wait_text("Output to printer")
        self.assertIn("No such file or directory", run.screen())
        run.keys("q")
        self.assertEqual(run.exit_code(), 0)

    def test_a_long_output_name_keeps_the_frame(self):
        # Within the 80 characters a name keeps, too long for the frame.
        folder = self.path("a-long-folder-name", "below-it")
        os.makedirs(folder)
        run = Run(self, "brax", ["biology.txt", "-o", os.path.join(folder, "report-of-the-week.txt")],
                  printer="")
        run.wait_text("Main Menu")
        run.keys("u")
        run.wait_text("(Print will go to ")
        row = run.screen().split("\n")[13]  # row 14
        self.assertEqual((row[8], row[70]), ("\u2502", "\u2502"), row)
        self.assertIn("...", row)
        self.assertIn("REPORT-OF-THE-WEEK.TXT)", row)
        run.keys("Escape")
        run.wait_text("Main Menu")
        run.keys("q")
        self.assertEqual(run.exit_code(), 0)

    # --- Batch outputs ----------------------------------------------------------------

    def test_batch_outputs_are_placed_all_or_none(self):
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        if os.geteuid() != 0 or subprocess.run(nobody + ["true"]).returncode != 0:
            self.skipTest("needs root to run as another user")
        # g.csv belongs to root in a sticky folder: nobody may not replace it.
        os.chmod(self.dir, 0o755)
        os.makedirs(self.path("mine"))
        os.makedirs(self.path("sticky"))
        os.chmod(self.path("sticky"), 0o1777)
        self.write("sticky/g.csv", b"root's csv")
        self.write("mine/rep.txt", b"last week's report")
        os.chown(self.path("mine"), 65534, 65534)
        os.chown(self.path("mine", "rep.txt"), 65534, 65534)
        result = self.brax(["--print", "unweighted", "-o", "mine/rep.txt", "--csv", "sticky/g.csv"],
                           user=nobody)
        self.assertEqual(result.returncode, 3)
        self.assertIn(b"can't make sticky/g.csv", result.stderr)
        self.assertIn(b"no file was replaced", result.stderr)
        self.assertEqual(self.read("mine/rep.txt"), b"last week's report")
        self.assertEqual(self.read("sticky/g.csv"), b"root's csv")
        self.assertEqual(self.leftovers(self.path("mine")) + self.leftovers(self.path("sticky")), [])

    def test_two_outputs_that_are_one_file_are_refused(self):
        self.write("x.txt", b"kept")
        for args in (["-o", "x.txt", "--csv", "./x.txt"], ["-o", "x.txt", "--csv", "X.TXT"],
                     ["-o", "new.txt", "--csv", "./new.txt"]):
            with self.subTest(args=args):
                result = self.brax(["--print", "unweighted"] + args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(b"-o and --csv name the same file", result.stderr)
        self.assertEqual(self.read("x.txt"), b"kept")
        self.assertFalse(os.path.exists(self.path("new.txt")))

    def test_a_fifo_of_a_device_name_is_written_as_a_fifo(self):
        # brimport takes host names: a FIFO called prn is a FIFO, not the printer.
        os.mkfifo(self.path("prn"))
        got = []
        reader = threading.Thread(target=lambda: got.append(open(self.path("prn"), "rb").read()))
        reader.start()
        self.write("g.csv", b"Last name,First name,Quiz\nAmes,Ann,7\n")
        result = subprocess.run([program("brimport"), "g.csv", "-o", "prn"], cwd=self.dir,
                                capture_output=True, timeout=20, env=dict(os.environ, BRAX_PRINTER=""))
        if result.returncode != 0:
            open(self.path("prn"), "wb").close()  # lets the reader go
        reader.join(10)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Ames, Ann", got[0])

    def test_a_fifo_without_a_reader_ends_the_run(self):
        os.mkfifo(self.path("ff"))
        for args in (["--print", "unweighted", "-o", "ff"], ["--csv", "ff"]):
            with self.subTest(args=args):
                start = time.monotonic()
                result = self.brax(args, seconds=10)
                self.assertEqual(result.returncode, 3)
                self.assertLess(time.monotonic() - start, 5)
                self.assertIn(b"can't write ff", result.stderr)

    def test_the_file_size_limit_is_a_write_error(self):
        result = self.brax(["--print", "unweighted", "-o", "uf.txt"], limit=512)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn(b"File too large", result.stderr)
        # Reports of a large class go to the file while they are printed: the limit
        # strikes half-way, and last week's file stays as it was.
        rows = ["Student%04d, Ann, 91, BIOL, %s" % (s, ", ".join(str(40 + (s * t) % 61) for t in range(1, 31)))
                for s in range(1, 3001)]
        self.write("big.txt", ("\n".join(rows) + "\n").encode())
        self.write("old.txt", b"last week's report")
        result = self.brax(["--print", "unweighted", "--print", "sat", "-o", "old.txt"], limit=1 << 20,
                           klass="big.txt")
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn(b"File too large", result.stderr)
        self.assertEqual(self.read("old.txt"), b"last week's report")
        stream = subprocess.run([program("brax"), "biology.txt", "--print", "unweighted", "-o", "-"],
                                cwd=self.dir, env=dict(os.environ, BRAX_PRINTER=""),
                                stdin=subprocess.DEVNULL, capture_output=True, check=True).stdout
        self.write("r.prn", stream)
        for replace in ([], ["--replace"]):
            with self.subTest(replace=replace):
                result = subprocess.run(
                    [program("brprint"), "-o", "out.pdf", "r.prn"] + replace, cwd=self.dir,
                    capture_output=True, timeout=30,
                    preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096)))
                self.assertEqual(result.returncode, 1, result.stderr)
        self.assertFalse(os.path.exists(self.path("uf.txt")))
        self.assertEqual(self.leftovers(), [])

    def test_a_batch_run_stopped_by_a_signal_leaves_nothing(self):
        # The reports of a large class are on their way into the file when the run
        # waits for the workbook's maker, a stand-in here that says so and sleeps.
        os.makedirs(self.path("bin"))
        shutil.copy(program("brax"), self.path("bin", "brax"))
        with open(self.path("bin", "brimport"), "w") as f:
            f.write("#!/bin/sh\ntouch \"$READY\"\nexec sleep 30\n")
        os.chmod(self.path("bin", "brimport"), 0o755)
        rows = ["Student%04d, Ann, 91, BIOL, %s" % (s, ", ".join(str(40 + (s * t) % 61) for t in range(1, 31)))
                for s in range(1, 3001)]
        self.write("big.txt", ("\n".join(rows) + "\n").encode())
        self.write("old.txt", b"last week's report")
        env = dict(os.environ, BRAX_PRINTER="", READY=self.path("ready"))
        run = subprocess.Popen([self.path("bin", "brax"), "big.txt", "--print", "unweighted", "-o", "old.txt",
                                "--xlsx", "g.xlsx"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        end = time.monotonic() + 10
        while not os.path.exists(self.path("ready")) and time.monotonic() < end:
            time.sleep(0.02)
        self.assertNotEqual(self.leftovers(), [], "the reports were not written ahead")
        run.send_signal(signal.SIGTERM)
        self.assertEqual(run.wait(timeout=10), -signal.SIGTERM)
        os.killpg(run.pid, signal.SIGKILL)  # the stand-in
        self.assertEqual(self.leftovers(), [])
        self.assertEqual(self.read("old.txt"), b"last week's report")
        self.assertFalse(os.path.exists(self.path("g.xlsx")))

    def test_brprint_killed_while_replacing_leaves_nothing(self):
        stream = subprocess.run([program("brax"), "biology.txt", "--print", "unweighted", "-o", "-"],
                                cwd=self.dir, env=dict(os.environ, BRAX_PRINTER=""),
                                stdin=subprocess.DEVNULL, capture_output=True, check=True).stdout
        self.write("out.pdf", b"the old PDF")
        brprint = subprocess.Popen([program("brprint"), "--replace", "-o", "out.pdf"], cwd=self.dir,
                                   stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
        brprint.stdin.write(stream + b"more of the next page")  # the first page is drawn
        brprint.stdin.flush()
        end = time.monotonic() + 10
        while not self.leftovers() and time.monotonic() < end:
            time.sleep(0.02)
        self.assertNotEqual(self.leftovers(), [], "brprint made no temporary file")
        brprint.send_signal(signal.SIGTERM)
        self.assertEqual(brprint.wait(timeout=10), -signal.SIGTERM)
        self.assertEqual(self.leftovers(), [])
        self.assertEqual(self.read("out.pdf"), b"the old PDF")

    # --- DOS device names -------------------------------------------------------------

    def test_only_bare_names_are_devices(self):
        os.makedirs(self.path("x"))
        for name in ("nul.txt", "x/NUL.TXT", "nul.txt.bak", "prn.txt"):
            with self.subTest(output=name):
                result = self.brax(["--print", "unweighted", "-o", name])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"Ames, Ann", self.read(name))
        # A bare NUL still throws the report away.
        result = self.brax(["--print", "unweighted", "-o", "NUL"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(self.path("NUL")))
        # Class files under such names are read as the files they are.
        for name in ("nul.txt", "Prn.txt"):
            with self.subTest(classfile=name):
                shutil.copy(self.path("biology.txt"), self.path(name))
                result = subprocess.run([program("brax"), name, "--print", "unweighted", "-o", "-"],
                                        cwd=self.dir, env=dict(os.environ, BRAX_PRINTER=""),
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(b"Ames, Ann", result.stdout)
        # A drive letter is refused, not dropped.
        result = self.brax(["--print", "unweighted", "-o", "a:b.txt"])
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"drive letter", result.stderr)
        self.assertFalse(os.path.exists(self.path("b.txt")))


if __name__ == "__main__":
    BIN, EXAMPLES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    printer_jobs_e2e.BIN, printer_jobs_e2e.EXAMPLES = BIN, EXAMPLES
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
