#!/usr/bin/env python3
"""The tables that leave brax for a spreadsheet: the CSV read back by Python's csv
module (names as the class file spells them, test names from brimport's remarks,
cells a spreadsheet would take for formulas), the byte-order mark, a Windows-1252
class file, and the workbook made through brimport.

Usage: exports_test.py BRAX
"""
import csv
import io
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

BRAX = None

# A class as brimport writes one: a remark naming each test before the students.
CLASS = (
    "* Music 101\n"
    "@ #1 was the lab\n"
    "@brimport test 1: Essay 1 (100 points)\n"
    "@brimport test 2: Quiz, \u201cfinal\u201d (20 points)\n"
    "Dvo\u0159\u00e1k, Anton\u00edn, 92, MUS, 7.5, 18!, 3+\n"
    "\"=1+1\", \u0141ukasz, 93, =2*3, 5.25, x, 4\n"
    "\"+2+3\", \"-1+1\", 94, CHEM, 10, 20, 0.125\n"
    "***\n"
    "Dvo\u0159\u00e1k was ill in week 3\n"
)


def run(args, cwd, env_extra=None, brax=None):
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "COLORTERM")}
    env["BRAX_PRINTER"] = ""
    env["TMPDIR"] = os.path.join(cwd, "tmp")  # brimport's workbook is made in the test's folder
    env.update(env_extra or {})
    return subprocess.run([brax or BRAX] + args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)


def rows_of(data, encoding="utf-8"):
    return list(csv.reader(io.StringIO(data.decode(encoding), newline="")))


class ExportsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="bxx")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def test_csv_cells_read_back_as_the_class_holds_them(self):
        self.write("music.txt", CLASS.encode("utf-8"))
        result = run(["music.txt", "--csv", "-"], self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(result.stdout.startswith(b"\xef\xbb\xbf"))  # a script's CSV stays plain
        rows = rows_of(result.stdout)
        self.assertEqual(rows[0], ["Last name", "First name", "Class", "Major", "Essay 1",
                                   "Quiz, \u201cfinal\u201d", "'+3", "Total"])
        # Names as the file spells them; a text a spreadsheet would evaluate gets an
        # apostrophe, a negative number would not.
        self.assertEqual(rows[1], ["Dvo\u0159\u00e1k", "Anton\u00edn", "92", "MUS", "7.5", "18",
                                   "3", "28.5"])
        self.assertEqual(rows[2], ["'=1+1", "\u0141ukasz", "93", "'=2*3", "5.25", "", "4", "9.3"])
        self.assertEqual(rows[3], ["'+2+3", "'-1+1", "94", "CHEM", "10", "20", "0.125", "30.1"])
        self.assertEqual(rows[4], [])
        stats = {r[0]: r[4:] for r in rows[5:]}
        self.assertEqual(stats["High"][:3], ["10", "20", "4"])
        self.assertEqual(stats["Low"][:3], ["5.25", "18", "0.125"])
        self.assertEqual(stats["Mean"][0], "7.58")
        # The totals' High and Low as their cells are written.
        self.assertEqual([stats["High"][-1], stats["Low"][-1]], ["30.1", "9.3"])

        # --csv-bom puts the mark in front of the same table.
        marked = run(["music.txt", "--csv", "-", "--csv-bom"], self.dir)
        self.assertEqual(marked.returncode, 0, marked.stderr)
        self.assertEqual(marked.stdout, b"\xef\xbb\xbf" + result.stdout)
        self.assertEqual(rows_of(marked.stdout, "utf-8-sig"), rows)

    def test_a_windows_1252_class_file(self):
        text = "M\u00fcller; Jos\u00e9; 92; BIOL; 80\nGarc\u00eda; \u00c5sa; 93; CHEM; 70\n"
        self.write("w.txt", text.encode("cp1252"))
        for env in ({}, {"BRAX_ENCODING": "cp1252"}):
            with self.subTest(env=env):
                result = run(["w.txt", "--csv", "-"], self.dir, env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                rows = rows_of(result.stdout)
                self.assertEqual([r[:2] for r in rows[1:3]],
                                 [["M\u00fcller", "Jos\u00e9"], ["Garc\u00eda", "\u00c5sa"]])
        # A setting that names no encoding is said once, and auto is used.
        result = run(["w.txt", "--csv", "-"], self.dir, {"BRAX_ENCODING": "latin9"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.decode().count("BRAX_ENCODING"), 1, result.stderr)
        self.assertIn("M\u00fcller", result.stdout.decode())

    def test_a_workbook_needs_brimport(self):
        # A brax with no brimport beside it, nor on PATH.
        alone = os.path.join(self.dir, "alone")
        os.mkdir(alone)
        shutil.copy(BRAX, os.path.join(alone, "brax"))
        self.write("music.txt", CLASS.encode("utf-8"))
        self.write("old.xlsx", b"last week's")
        for target in ("new.xlsx", "old.xlsx"):
            with self.subTest(target=target):
                result = run(["music.txt", "--print", "unweighted", "-o", "rep.txt", "--xlsx", target],
                             self.dir, {"PATH": alone}, brax=os.path.join(alone, "brax"))
                self.assertEqual(result.returncode, 3, result.stderr)
                self.assertIn(b"brimport", result.stderr)
        self.assertEqual(sorted(os.listdir(self.dir)), ["alone", "music.txt", "old.xlsx", "tmp"])
        with open(os.path.join(self.dir, "old.xlsx"), "rb") as f:
            self.assertEqual(f.read(), b"last week's")

    def test_a_workbook_through_brimport(self):
        brimport = os.path.join(os.path.dirname(BRAX), "brimport")
        if not os.path.exists(brimport):
            self.skipTest("brimport is not built")
        try:
            import openpyxl
        except ImportError:  # an interpreter of its own beside Debian's, which has it
            sys.path.append("/usr/lib/python3/dist-packages")
            import openpyxl
        self.write("music.txt", CLASS.encode("utf-8"))
        result = run(["music.txt", "--csv", "t.csv", "--xlsx", "t.xlsx"], self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.dir, "t.csv"), "rb") as f:
            every_row = rows_of(f.read())
        table = [r for r in every_row if r]
        book = openpyxl.load_workbook(os.path.join(self.dir, "t.xlsx"))
        sheet = book.worksheets[0]
        # The sheet spans the CSV's rows (the blank one before the statistics too) and
        # its columns, and no more.
        self.assertEqual((sheet.max_row, sheet.max_column),
                         (len(every_row), max(len(r) for r in every_row)))
        cells = [["" if v is None else v for v in row]
                 for row in sheet.iter_rows(values_only=True) if any(v not in (None, "") for v in row)]
        self.assertEqual(len(cells), len(table))
        for got, want in zip(cells, table):
            got = got + [""] * (len(want) - len(got))
            for g, w in zip(got, want):
                if isinstance(g, (int, float)):
                    self.assertEqual(g, float(w), (got, want))
                else:
                    # A string cell is never a formula: it needs no apostrophe.
                    if len(w) > 1 and w[0] == "'" and w[1] in "=+-@\t\r":
                        w = w[1:]
                    self.assertEqual(g, w, (got, want))
        comments = [c for ws in book.worksheets[1:] for row in ws.iter_rows(values_only=True)
                    for c in row if c]
        self.assertIn("Dvo\u0159\u00e1k was ill in week 3", comments)
        # A child that fails (a folder that does not exist) is a failure, and no file;
        # a device is never renamed over.
        result = run(["music.txt", "--xlsx", "nowhere/t.xlsx"], self.dir)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.dir, "nowhere")))
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        result = run(["music.txt", "--xlsx", "fifo"], self.dir)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
        # brimport's folder of its own, in TMPDIR, is gone after every run.
        self.assertEqual([n for n in os.listdir(self.tmp) if n.startswith("brax-")], [])


class BrimportNamesTest(unittest.TestCase):
    """brimport writes a class of names beyond code page 437 that reads back as it
    means: a letter read as its near form ("Ẍ" as "X") that would make the second
    last name look like a score, or (’ as ') be trimmed at a field's end."""

    def test_near_letters_in_a_converted_gradebook(self):
        brimport = os.path.join(os.path.dirname(BRAX), "brimport")
        if not os.path.exists(brimport):
            self.skipTest("brimport is not built")
        work = tempfile.mkdtemp(prefix="bxn")
        try:
            with open(os.path.join(work, "book.csv"), "wb") as f:
                f.write("Last name,First name,Quiz\nLef\u00e8vre\u2019,Zo\u00e9,12.5\n\u1e8cu,Li,7\n".encode())
            made = subprocess.run([brimport, "book.csv", "-o", "class.txt"], cwd=work,
                                  capture_output=True, timeout=60)
            self.assertEqual(made.returncode, 0, made.stderr)
            result = run(["class.txt", "--csv", "-"], work)
            self.assertEqual(result.returncode, 0, result.stderr)
            rows = {r[0]: r for r in rows_of(result.stdout)[1:3]}
            self.assertEqual(rows["\u1e8cu"][4], "7")
            self.assertEqual(rows["Lef\u00e8vre"][4], "12.5")
        finally:
            shutil.rmtree(work, ignore_errors=True)


def main():
    global BRAX
    BRAX = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0], "-v"])


if __name__ == "__main__":
    main()
