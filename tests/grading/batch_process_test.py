#!/usr/bin/env python3
"""The batch mode as scripts use it: a real process with no terminal at all
(standard input /dev/null, standard output a pipe, no TERM), its exit codes and
messages, the files it leaves, and its CSV read back by Python's csv module.

Usage: batch_process_test.py BRAX EXAMPLES_DIR
"""
import csv
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest

BRAX = EXAMPLES = None
TITLE_TIME = re.compile(rb"BRAX \d+:\d\d [ap]m, \d+/\d+/\d+")


def run(args, cwd, printer="", env_extra=None):
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "COLORTERM")}
    env["BRAX_PRINTER"] = printer
    env.update(env_extra or {})
    return subprocess.run([BRAX] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)


def same_minute(data):
    # Two runs may straddle a minute: the title line's clock is the only difference.
    return TITLE_TIME.sub(b"BRAX <time>", data)


class BatchProcessTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bxb")
        for name in os.listdir(EXAMPLES):
            with open(os.path.join(EXAMPLES, name), "rb") as f, \
                    open(os.path.join(self.dir, name), "wb") as g:
                g.write(f.read())

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def test_standard_output_with_no_terminal_equals_the_file(self):
        reports = ["--print", "unweighted", "--print", "histograms", "--print", "graph:total",
                   "--names", "--print", "cover"]
        piped = run(["biology.txt"] + reports + ["-o", "-"], self.dir)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stderr, b"")
        filed = run(["biology.txt"] + reports + ["-o", "out.txt"], self.dir)
        self.assertEqual(filed.returncode, 0, filed.stderr)
        self.assertEqual(filed.stdout, b"")
        self.assertEqual(same_minute(piped.stdout), same_minute(self.read("out.txt")))
        self.assertIn(b"Ames, Ann", piped.stdout)
        self.assertEqual(piped.stdout.count(b"\f"), 5)  # table, 2 histogram pages, graph, cover
        # Nothing but the reports: no leftovers beside the output file.
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if "brax" in n), [])

    def test_reports_reach_the_printer(self):
        result = run(["history30.txt", "--print", "unweighted"], self.dir,
                     printer=self.path("printer.bin"))
        self.assertEqual(result.returncode, 0, result.stderr)
        printed = self.read("printer.bin")
        self.assertIn(b"Adams, Alice", printed)
        self.assertEqual(result.stdout, b"")

    def test_exit_codes_messages_and_no_file_left_behind(self):
        self.write("big.txt", b"".join(b"S%d, F, 92, BIOL, 70\n" % i for i in range(51)))
        self.write("huge.txt", b"".join(b"S%d, F, 92, BIOL, 70\n" % i for i in range(10000)))
        self.write("wide.txt", b"A, B, 92, BIOL, 10, 5000\nC, D, 93, CHEM, 20, 10\n")
        cases = [
            (["biology.txt", "--print", "processed"], 2, [b"needs --weights"]),
            (["biology.txt", "--weights", "auto", "--weight", "2=101", "--print", "processed"], 2,
             [b"100 is the limit"]),
            (["biology.txt", "--weights", "auto", "--omit", "6", "--print", "processed"], 2,
             [b"You can omit up to 5"]),
            (["nowhere.txt", "--print", "unweighted"], 1, [b"Can't find nowhere.txt"]),
            (["huge.txt", "--print", "unweighted"], 1, [b"More than 9999 students.", b"Too many."]),
            (["big.txt", "--print", "unweighted"], 1, [b"More than 50 students.", b"Too many."],
             {"BRAX_LIMITS": "1990"}),
            (["wide.txt", "--print", "histograms"], 3, [b"too large to handle"]),
        ]
        for args, code, messages, *env in cases:
            with self.subTest(args=args):
                result = run(args + ["-o", "out.txt", "--csv", "out.csv"], self.dir,
                             env_extra=env[0] if env else None)
                self.assertEqual(result.returncode, code, result.stderr)
                for m in messages:
                    self.assertIn(m, result.stderr)
                self.assertTrue(result.stderr.startswith(b"brax: "))
                self.assertFalse(os.path.exists(self.path("out.txt")))
                self.assertFalse(os.path.exists(self.path("out.csv")))
        # With no printer, printing to it fails: 3 and the reason.
        result = run(["biology.txt", "--print", "cover"], self.dir, printer="")
        self.assertEqual(result.returncode, 3)
        self.assertIn(b"Printer says", result.stderr)
        # A spooler command that fails, for the report or only for the reset at the end.
        for command in ('|sh -c "cat >/dev/null; exit 3"', '|sh -c "kill -9 $$"'):
            with self.subTest(printer=command):
                result = run(["biology.txt", "--print", "cover"], self.dir, printer=command)
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertIn(b"Printer I/O err", result.stderr)
        # An output that cannot be made.
        result = run(["biology.txt", "--print", "cover", "-o", "/nonexistent/d/r.txt"], self.dir)
        self.assertEqual(result.returncode, 3)
        # A failed run keeps the file that was there.
        self.write("old.txt", b"last week's report")
        result = run(["wide.txt", "--print", "unweighted", "--print", "histograms", "-o", "old.txt"],
                     self.dir)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(self.read("old.txt"), b"last week's report")
        self.assertEqual(sorted(n for n in os.listdir(self.dir) if ".part" in n), [])

    def read_csv(self, data):
        text = data.decode("utf-8")
        return list(csv.reader(io.StringIO(text, newline="")))

    def test_csv_reads_back_with_the_printed_figures(self):
        # A code page 437 name (0x81 is u-umlaut), a missing score, one score dropped.
        self.write("cp.txt", b"* Lab\nM\x81ller, J\x94rg, 92, BIOL, 80, X, 90\n"
                             b"Ames, Ann, 93, CHEM, 70, 60, 100\nBo, Li, 94, MATH, 75, 85, 65\n")
        result = run(["cp.txt", "--weights", "multipliers", "--omit", "1", "--print",
                      "raw-processed", "-o", "t.txt", "--csv", "-"], self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = self.read_csv(result.stdout)
        self.assertEqual(rows[0], ["Last name", "First name", "Class", "Major", "#1", "#2", "#3",
                                   "Total", "Dropped"])
        by_name = {r[0]: r for r in rows[1:4]}
        self.assertEqual(by_name["Müller"][:4], ["Müller", "Jörg", "92", "BIOL"])
        # The raw scores beside the processed totals; a missing score and a dropped one
        # are empty cells, the dropped test is named.
        self.assertEqual(by_name["Müller"][5], "")
        self.assertEqual(by_name["Ames"][8], "#1")
        self.assertEqual(by_name["Ames"][4], "")
        self.assertEqual(by_name["Ames"][5:7], ["60", "100"])
        # The totals as the printed table shows them.
        printed = self.read("t.txt").decode("cp437")
        for name, row in by_name.items():
            line = next(l for l in printed.splitlines() if l.strip().startswith(name))
            self.assertEqual(line.rstrip("|").split("|")[-1].strip(), row[7])
        self.assertEqual(rows[4], [])
        self.assertEqual([r[0] for r in rows[5:]], ["High", "Low", "Mean", "Std Dev"])
        self.assertEqual(rows[5][4], "80")

    def test_csv_without_print_is_the_unweighted_table(self):
        result = run(["chemistry-halves.txt", "--csv", "chem.csv"], self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = self.read_csv(self.read("chem.csv"))
        self.assertEqual(rows[0][-1], "Total")
        ames = rows[1]
        # Half points: the scores as the class file holds them, the total with the
        # printed table's decimals; so every student's cells add up to the total.
        self.assertEqual(ames[:2], ["Ames", "Ann"])
        self.assertEqual(ames[-1], "40.0")
        self.assertEqual(ames[4], "7.5")
        students = rows[1:rows.index([])]
        for row in students:
            self.assertEqual(sum(float(c) for c in row[4:-1] if c), float(row[-1]), row)
        # High and Low are scores too: exact.
        stats = {r[0]: r for r in rows[rows.index([]) + 1:]}
        self.assertEqual(stats["Low"][4:6], ["5.5", "6"])
        self.assertEqual(stats["Mean"][4], "7.75")


def main():
    global BRAX, EXAMPLES
    BRAX, EXAMPLES = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
