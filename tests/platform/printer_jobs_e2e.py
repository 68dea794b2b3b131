#!/usr/bin/env python3
"""brax and brroster in a real terminal (tmux), printing through real child
processes: the spooler's default printer (stand-in lpstat and lp first on PATH, the
real brprint between them), spooler commands that fail, and output FIFOs and devices
that do not take the bytes.

Usage: printer_jobs_e2e.py BINDIR EXAMPLES
"""
import fcntl
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

BIN = EXAMPLES = None
F_SETPIPE_SZ = 1031


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)


class Run:
    """One program in its own tmux server; its exit code lands in a file."""

    count = 0

    def __init__(self, test, program, args, printer=None, path=None):
        Run.count += 1
        self.test = test
        self.dir = test.dir
        self.socket = "brax-printer-%d-%d" % (os.getpid(), Run.count)
        self.rc = os.path.join(self.dir, "rc-%d" % Run.count)
        env = ["env", "-u", "BRAX_PRINTER"] if printer is None else ["env", "BRAX_PRINTER=" + printer]
        env += ["LANG=C.UTF-8", "TERM=screen", "PATH=" + (path or os.environ["PATH"])]
        command = " ".join(map(shlex.quote, env + [os.path.join(BIN, program)] + args))
        script = "cd %s && %s; echo $? > %s; exec sleep 600" % (
            shlex.quote(self.dir), command, shlex.quote(self.rc))
        self.tmux("new-session", "-d", "-s", "t", "-x", "80", "-y", "25", script)
        test.addCleanup(lambda: subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                                               capture_output=True))

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              check=True, capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t")

    def wait_for(self, condition, what, seconds=15):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.03)
        self.test.fail("timed out waiting for %s; the screen:\n%s" % (what, self.screen()))

    def wait_text(self, text, seconds=15):
        self.wait_for(lambda: text in self.screen(), repr(text), seconds)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def exit_code(self):
        self.wait_for(lambda: os.path.exists(self.rc) and os.path.getsize(self.rc) > 0,
                      "the end of the program")
        with open(self.rc) as f:
            return int(f.read())


class PrinterJobs(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="printer-jobs-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.bin = os.path.join(self.dir, "bin")
        self.jobs = os.path.join(self.dir, "jobs")
        os.makedirs(self.bin)
        os.makedirs(self.jobs)
        self.asked = os.path.join(self.dir, "asked")
        self.path = self.bin + ":" + os.environ["PATH"]

    def spooler(self, answer="system default destination: office"):
        write_script(os.path.join(self.bin, "lpstat"),
                     "echo \"$*\" >> %s\necho '%s'\n" % (shlex.quote(self.asked), answer))
        # Each job: the PDF on standard input, the arguments beside it (written last).
        write_script(os.path.join(self.bin, "lp"),
                     "f=$(mktemp %s/job.XXXXXX)\ncat > \"$f\"\n"
                     "printf '%%s\\n' \"$*\" > \"$f.tmp\"\nmv \"$f.tmp\" \"$f.args\"\n"
                     % shlex.quote(self.jobs))

    def pdf_jobs(self):
        jobs = []
        for name in sorted(os.listdir(self.jobs)):
            if not name.endswith(".args"):
                continue
            with open(os.path.join(self.jobs, name[:-len(".args")]), "rb") as f:
                pdf = f.read()
            with open(os.path.join(self.jobs, name)) as f:
                args = f.read()
            jobs.append((pdf, args))
        return jobs

    def example(self, name):
        return os.path.join(EXAMPLES, name)

    def test_default_printer_gets_one_pdf_job_per_report_and_none_at_the_end(self):
        self.spooler()
        brax = Run(self, "brax", [self.example("biology.txt")], path=self.path)
        brax.wait_text("Main Menu")
        self.assertFalse(os.path.exists(self.asked), "the spooler was asked at start-up")
        for report in (1, 2):
            brax.keys("u")
            brax.wait_text("Printer or Screen?")
            brax.keys("p")
            brax.wait_for(lambda: len(self.pdf_jobs()) == report, "job %d" % report)
            brax.wait_text("Main Menu")
        brax.keys("q")
        self.assertEqual(brax.exit_code(), 0)
        roster = Run(self, "brroster", [self.example("history30.txt")], path=self.path)
        roster.wait_text("Roster for:")
        roster.keys("1")
        roster.wait_text("This is what you want? (Y/N)")
        roster.keys("y")
        self.assertEqual(roster.exit_code(), 0)
        jobs = self.pdf_jobs()
        self.assertEqual(len(jobs), 3, "one job for each report, none for the reset at the end")
        for pdf, args in jobs:
            self.assertTrue(pdf.startswith(b"%PDF-"), pdf[:40])
            self.assertIn("-d office", args)
        with open(self.asked) as f:
            self.assertEqual(f.read(), "-d\n-d\n", "asked once by each program")

    def test_without_a_default_printer_there_is_none(self):
        self.spooler("no system default destination")
        brax = Run(self, "brax", [self.example("biology.txt")], path=self.path)
        brax.wait_text("Main Menu")
        brax.keys("u")
        brax.wait_text("Printer or Screen?")
        brax.keys("p")
        brax.wait_text("Printer says not selected, busy")
        brax.keys("Escape")
        brax.wait_text("Main Menu")
        brax.keys("q")
        self.assertEqual(brax.exit_code(), 0)
        self.assertEqual(self.pdf_jobs(), [])

    def print_report(self, program, printer, example):
        run = Run(self, program, [self.example(example)], printer=printer, path=self.path)
        if program == "brax":
            run.wait_text("Main Menu")
            run.keys("u")
            run.wait_text("Printer or Screen?")
            run.keys("p")
        else:
            run.wait_text("Roster for:")
            run.keys("1")
            run.wait_text("This is what you want? (Y/N)")
            run.keys("y")
        return run

    def test_a_failing_spooler_job_is_trouble_and_giving_up_ends_with_1(self):
        commands = {
            "exit 3": '|sh -c "cat >/dev/null; exit 3"',
            "brprint cannot write": "|%s -o /nonexistent/d/r.pdf" % os.path.join(BIN, "brprint"),
            "killed": "|cat >/dev/null; kill -9 $$",
        }
        for name, command in commands.items():
            for program, example in (("brroster", "history30.txt"), ("brax", "biology.txt")):
                with self.subTest(command=name, program=program):
                    run = self.print_report(program, command, example)
                    run.wait_text("Printer I/O err  Fix & press a key.")
                    run.wait_text("Or press <Esc> to quit.")
                    run.keys("Escape")
                    self.assertEqual(run.exit_code(), 1)

    def test_a_key_after_the_fix_sends_the_whole_job_again(self):
        out = os.path.join(self.dir, "printed")
        fixed = os.path.join(self.dir, "fixed")
        command = "|if [ -e %s ]; then cat > %s; else cat > /dev/null; exit 1; fi" % (fixed, out)
        reference = os.path.join(self.dir, "reference.txt")
        ref = Run(self, "brroster", [self.example("history30.txt"), "-o", reference], printer="")
        ref.wait_text("Roster for:")
        ref.keys("1")
        ref.wait_text("This is what you want? (Y/N)")
        ref.keys("y")
        self.assertEqual(ref.exit_code(), 0)
        run = self.print_report("brroster", command, "history30.txt")
        run.wait_text("Printer I/O err  Fix & press a key.")
        open(fixed, "w").close()
        run.keys("x")
        self.assertEqual(run.exit_code(), 0)
        with open(out, "rb") as f, open(reference, "rb") as g:
            self.assertTrue(f.read() == g.read(), "the roster sent again differs from the file's")

    def test_output_that_takes_nothing_is_trouble_within_the_bounded_wait(self):
        fifo = os.path.join(self.dir, "out.fifo")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)
        filler = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        try:
            while True:
                os.write(filler, b"#" * 512)  # a reader that has stopped reading
        except BlockingIOError:
            pass
        os.close(filler)
        brax = Run(self, "brax", [self.example("biology.txt"), "-o", "out.fifo"], printer="")
        brax.wait_text("Output to OUT.FIFO")
        brax.keys("u")
        brax.wait_text("Printer or Screen?")
        start = time.monotonic()
        brax.keys("p")
        brax.wait_text("Can't write to OUT.FIFO.  Fix & press a key.", seconds=8)
        self.assertLess(time.monotonic() - start, 5.0)
        # The reader takes everything now, and the key goes on with the report.
        got = b""
        try:
            while True:
                got += os.read(reader, 65536)
        except BlockingIOError:
            pass
        brax.keys("x")
        brax.wait_text("Main Menu")
        end = time.monotonic() + 5
        while time.monotonic() < end and not got.endswith(b"\x0c"):
            try:
                got += os.read(reader, 65536)
            except BlockingIOError:
                time.sleep(0.02)
        self.assertTrue(got.endswith(b"\x0c"), got[-80:])
        self.assertIn(b"Unweighted", got)
        brax.keys("q")
        self.assertEqual(brax.exit_code(), 0)

    def test_fifo_without_a_reader_does_not_hold_the_program(self):
        fifo = os.path.join(self.dir, "printer.fifo")
        os.mkfifo(fifo)
        run = self.print_report("brroster", fifo, "history30.txt")
        run.wait_text("Printer says not selected, busy", seconds=5)
        run.keys("Escape")
        self.assertEqual(run.exit_code(), 1)
        # As the DOS form's output file: not made, so the roster goes to the printer,
        # and the screen says why.
        run = Run(self, "brroster", [self.example("history30.txt"), '"%s"' % fifo], printer="")
        run.wait_text("Output will go to printer", seconds=5)
        self.assertIn("nothing reads from it", run.screen())
        run.keys("Escape")
        self.assertEqual(run.exit_code(), 0)
        # As -o: refused before the terminal is taken.
        run = Run(self, "brroster", [self.example("history30.txt"), "-o", fifo], printer="")
        self.assertEqual(run.exit_code(), 3)
        self.assertIn("brroster: can't make %s: nothing reads from it" % fifo,
                      run.screen().replace("\n", ""))  # wrapped at the 80th column

    def test_giving_up_on_a_full_output_file_ends_with_1(self):
        brax = Run(self, "brax", [self.example("biology.txt"), "-o", "/dev/full"], printer="")
        brax.wait_text("Main Menu")
        brax.keys("u")
        brax.wait_text("Printer or Screen?")
        brax.keys("p")
        brax.wait_text("Can't write to")
        brax.keys("Escape")
        self.assertEqual(brax.exit_code(), 1)


if __name__ == "__main__":
    BIN, EXAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
