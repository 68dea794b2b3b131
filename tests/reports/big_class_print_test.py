#!/usr/bin/env python3
"""The printed reports of classes past the 1990 limits (28 tests, 51 students, 99 x 51
and 99 x 9999, generated here), read back from the printed bytes and checked against a
model of the class written in this file: every student and every test exactly once
per group of tests, with the right value, in the right group and on the right page.

Usage: big_class_print_test.py BRAX
"""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BRAX = None
PAGE_LENGTH = 63
GROUP = 3           # students between separators past 50 students
TESTS_PER_GROUP = 23


def half_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


class Model:
    """A generated class: names, scores (None for X) and what the reports must show."""

    def __init__(self, tests, students, seed):
        r = random.Random(seed)
        self.tests, self.students = tests, students
        self.names = ["Last%04d, F%d" % (s, s) for s in range(1, students + 1)]
        self.scores = []
        for s in range(students):
            # The first student's line sets the column layout: no X there.
            row = [None if s > 0 and r.random() < 0.04 else r.randint(40, 100)
                   for _ in range(tests)]
            self.scores.append(row)

    def text(self):
        lines = ["* Model class"]
        for s in range(self.students):
            cells = ", ".join("X" if v is None else str(v) for v in self.scores[s])
            lines.append("Last%04d, F%d, %d, M%03d, %s" % (s + 1, s + 1, 90 + s % 10, s % 1000, cells))
        lines += ["***", "A comment line"]
        return ("\n".join(lines) + "\n").encode()

    def groups(self):
        if self.tests <= 27:
            return [(1, self.tests)]
        return [(a, min(a + TESTS_PER_GROUP - 1, self.tests))
                for a in range(1, self.tests + 1, TESTS_PER_GROUP)]

    def pages(self, head):
        """The students of each page: a page holds `head` lines above the rows, a
        separator after every third student and a closing one, at most PAGE_LENGTH
        lines; where the separator, the next row and the closing separator would not
        fit, the page ends."""
        if self.students <= 50:
            return [list(range(self.students))]
        pages, page, lines = [], [], head
        for s in range(self.students):
            page.append(s)
            lines += 1
            if s == self.students - 1:
                break
            sep = (s + 1) % GROUP == 0
            if lines + (3 if sep else 2) > PAGE_LENGTH:
                pages.append(page)
                page, lines = [], head
            elif sep:
                lines += 1
        pages.append(page)
        return pages

    def total(self, s):
        return sum(v for v in self.scores[s] if v is not None)

    def earned(self, t):
        return sum(1 for s in range(self.students) if self.scores[s][t - 1] is not None)


def run(args, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "BRAX_LIMITS")}
    env["BRAX_PRINTER"] = ""
    result = subprocess.run([BRAX] + args + ["-o", "out.prn"], cwd=cwd, env=env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    assert result.returncode == 0, result.stderr
    with open(os.path.join(cwd, "out.prn"), "rb") as f:
        return f.read()


def pages_of(printed):
    pages = printed.split(b"\x0c")
    if pages and not pages[-1].strip(b"\r\n\x1b\x0f\x12"):
        pages.pop()
    return [p.decode("cp437") for p in pages]


def student_rows(lines, tests):
    """(name, cells) of each student row: the margin, the name in 23, the class and
    major when the layout shows them, then the cells between bars."""
    margin = 9 if tests >= 10 else 6
    skip = (3 + (1 if tests >= 19 else 2) + 4) if tests <= 16 else 0
    rows = []
    for line in lines:
        if line[:margin] != " " * margin or not line[margin:].startswith("Last"):
            continue
        cells = line[margin + 23 + skip:]
        assert cells.startswith("|") and cells.endswith("|"), line
        rows.append((line[margin:margin + 23].rstrip(), cells[1:-1].split("|")))
    return rows


class BigClassPrintTest(unittest.TestCase):
    models = {}

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="bxbig")
        for name, (t, n, seed) in {"c28x51": (28, 51, 1), "c99x51": (99, 51, 2),
                                   "c99x9999": (99, 9999, 3), "c5x120": (5, 120, 4)}.items():
            m = Model(t, n, seed)
            with open(os.path.join(cls.dir, name + ".txt"), "wb") as f:
                f.write(m.text())
            cls.models[name] = m

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def check_table(self, name, args, cell, last_cell, trailer):
        """Reads a printed score table page by page. `cell(s, t)` and `last_cell(s)`
        give the expected texts of a student's test cell and of the last column;
        `trailer` the text that must follow the table on its last page."""
        m = self.models[name]
        pages = pages_of(run([name + ".txt"] + args, self.dir))
        seen = {}
        k = 0
        for gi, (first, last) in enumerate(m.groups()):
            is_last = gi == len(m.groups()) - 1
            for expected in m.pages(6):
                self.assertLess(k, len(pages), "%s: pages end too soon" % name)
                page = pages[k]
                k += 1
                lines = page.split("\r\n")
                self.assertLessEqual(page.count("\r\n"), PAGE_LENGTH, "%s page %d" % (name, k))
                if len(m.groups()) > 1:
                    self.assertTrue(lines[2].endswith("Tests %d-%d" % (first, last)), lines[2])
                labels = [int(x[1:]) for x in re.findall(r"[#+] ?\d+", lines[4])]
                self.assertEqual(labels, list(range(first, last + 1)), "%s page %d" % (name, k))
                self.assertEqual(lines[4].endswith("| Avg |" if "--averages" in args else "| Tot |"),
                                 is_last)
                rows = student_rows(lines[6:], m.tests)
                self.assertEqual([r[0] for r in rows], [m.names[s] for s in expected],
                                 "%s page %d" % (name, k))
                # The separators: after every third student of the page, and one closing.
                body = lines[5:5 + len(expected) + sum(1 for s in expected[:-1] if (s + 1) % GROUP == 0) + 2]
                for s, (_, cells) in zip(expected, rows):
                    width = last - first + 1
                    self.assertEqual(len(cells), width + (1 if is_last else 0))
                    for j in range(width):
                        key = (s, first + j)
                        self.assertNotIn(key, seen)
                        seen[key] = True
                        if cell:
                            self.assertEqual(cells[j], cell(s, first + j),
                                             "%s %s test %d" % (name, m.names[s], first + j))
                    if is_last and last_cell:
                        self.assertEqual(cells[width].strip(), last_cell(s), m.names[s])
                if m.students > 50:
                    # A separator after every third student except where the page
                    # ends, and the closing one.
                    sep = lines[5]
                    self.assertTrue(sep.strip().startswith("----"))
                    want = []
                    for s in expected:
                        want.append(m.names[s])
                        if (s + 1) % GROUP == 0 and s != expected[-1]:
                            want.append("-")
                    want.append("-")
                    got = ["-" if l == sep else l.strip()[:23].rstrip() for l in body[1:]]
                    self.assertEqual(got, want, "%s page %d" % (name, k))
        self.assertEqual(len(seen), m.students * m.tests)
        self.assertIn(trailer, pages[k - 1])
        return pages[k:]

    def raw_cell(self, name):
        m = self.models[name]
        width = 4 if m.tests >= 19 else 5
        def cell(s, t):
            v = m.scores[s][t - 1]
            return (" " * (width - 4) + " X ") if v is None else str(v).rjust(width - 1)
        return cell

    def test_unweighted_tables_hold_every_score_once_in_its_group_and_page(self):
        for name in self.models:
            with self.subTest(name=name):
                m = self.models[name]
                rest = self.check_table(name, ["--print", "unweighted"], self.raw_cell(name),
                                        lambda s, m=m: str(m.total(s)), "A comment line")
                self.assertEqual(rest, [])

    def test_averages_and_plain_multipliers(self):
        name = "c28x51"
        m = self.models[name]

        def average(s):
            earned = [v for v in m.scores[s] if v is not None]
            return "%.1f" % (half_away(sum(earned) / len(earned) * 10) / 10)
        self.check_table(name, ["--averages", "--print", "unweighted"], self.raw_cell(name),
                         average, "A comment line")

        # Multipliers with the scores left alone: test 26 counts double, X counts 0.
        def doubled(s, t):
            v = m.scores[s][t - 1]
            v = 0 if v is None else v * (2 if t == 26 else 1)
            return str(v).rjust(3)

        def total(s):
            return str(sum(0 if v is None else v * (2 if t == 26 else 1)
                           for t, v in enumerate(m.scores[s], 1)))
        self.check_table(name, ["--weights", "plain", "--weight", "26=2", "--print", "processed"],
                         doubled, total, "Simple multipliers.  Missing score counted at zero.")

    def test_sat_table_keeps_every_student_and_test_once(self):
        # The converted values are the conversion's; here only where each one stands.
        self.check_table("c99x51", ["--print", "sat"], None, None,
                         "SAT-type conversion (Mean = 500, Std. Dev. = 100)")

    def test_the_weights_of_every_group_stand_under_the_last_group(self):
        name = "c99x51"
        printed = pages_of(run([name + ".txt", "--weights", "multipliers", "--weight", "30=2.5",
                                "--weight", "99=7", "--print", "processed"], self.dir))
        last = printed[-1].split("\r\n")
        self.assertIn("Tests 93-99", last[2])
        start = next(i for i, l in enumerate(last) if "MULTIPLIERS:" in l)
        weights = {}
        for labels, values in zip(last[start:start + 10:2], last[start + 1:start + 10:2]):
            for label, value in zip(labels.split("|")[1:-1], values.split("|")[1:-1]):
                weights[int(label.strip()[1:])] = value.strip()
        self.assertEqual(sorted(weights), list(range(1, 100)))
        self.assertEqual(weights[30], "2.5")
        self.assertEqual(weights[99], "7")
        self.assertEqual(weights[1], "1")
        self.assertLessEqual(printed[-1].count("\r\n"), PAGE_LENGTH)

    def test_cover_sheet_pages(self):
        for name in ("c5x120", "c99x9999"):
            with self.subTest(name=name):
                m = self.models[name]
                pages = pages_of(run([name + ".txt", "--print", "cover"], self.dir))
                expected = m.pages(7)
                self.assertEqual(len(pages), len(expected))
                for page, students in zip(pages, expected):
                    lines = page.split("\r\n")
                    self.assertLessEqual(page.count("\r\n"), PAGE_LENGTH)
                    self.assertTrue(lines[5].startswith("               NAME "), lines[5])
                    rows = [l[15:38].rstrip() for l in lines[7:] if l.startswith("               Last")]
                    self.assertEqual(rows, [m.names[s] for s in students])

    def test_histograms_every_test_once_and_long_bars_to_scale(self):
        for name in ("c99x51", "c99x9999"):
            with self.subTest(name=name):
                m = self.models[name]
                pages = pages_of(run([name + ".txt", "--print", "histograms"], self.dir))
                self.assertEqual(len(pages), math.ceil((m.tests + 1) / 5))
                seen = []
                for page in pages:
                    lines = [l[9:] for l in page.split("\r\n")[4:]]
                    self.assertEqual(len(lines) - 1, 59)
                    lines = lines[:59]
                    for slot in range(5):
                        cells = [l[24 * slot:24 * slot + 24] for l in lines]
                        legend = cells[-8:]
                        if not legend[1].strip():
                            continue
                        if "Totals" in legend[1]:
                            seen.append("T")
                            continue
                        t = int(legend[1].strip()[1:])
                        seen.append(t)
                        self.assertEqual(legend[7].rstrip(), "N = %3d" % m.earned(t))
                        scale = re.match(r"Each X = (\d+) students", legend[4])
                        k = int(scale.group(1)) if scale else 1
                        # Whole scores from 40 to 100: intervals of 2.
                        counts = {}
                        for s in range(m.students):
                            v = m.scores[s][t - 1]
                            if v is not None:
                                label = half_away(v / 2) * 2
                                counts[label] = counts.get(label, 0) + 1
                        bars = {}
                        for c in cells[:51]:
                            bar = re.match(r"\s*(\d+)\| (X*)", c)
                            if bar:
                                bars[int(bar.group(1))] = len(bar.group(2))
                        for label, count in counts.items():
                            self.assertEqual(bars.get(label), -(-count // k), "test %d at %d" % (t, label))
                        self.assertEqual(scale is not None, max(counts.values()) > 17)
                self.assertEqual(seen, list(range(1, m.tests + 1)) + ["T"])

    def test_graph_numbers_past_twenty_seven_tests_and_the_names_left_out(self):
        page = pages_of(run(["c99x51.txt", "--print", "graph:28"], self.dir))[0]
        self.assertIn("Test #28", page.split("\r\n")[1])
        page = pages_of(run(["c99x51.txt", "--print", "graph:total"], self.dir))[0]
        self.assertIn("Totals", page.split("\r\n")[1])
        m = self.models["c99x9999"]
        page = pages_of(run(["c99x9999.txt", "--print", "graph:40", "--names"], self.dir))[0]
        counts = {}
        for s in range(m.students):
            v = m.scores[s][39]
            if v is not None:
                counts[half_away(v / 2) * 2] = counts.get(half_away(v / 2) * 2, 0) + 1
        k = int(re.search(r"Each X = (\d+) students", page).group(1))
        rows = 0
        for line in page.split("\r\n"):
            bar = re.match(r"\s*(\d+)\| (X*)", line)
            if not bar or "[" not in line:
                continue
            rows += 1
            label = int(bar.group(1))
            names = len(re.findall(r"\[Last\d+\]", line))
            more = re.search(r"\+(\d+) more", line)
            self.assertEqual(names + (int(more.group(1)) if more else 0), counts[label])
            self.assertEqual(len(bar.group(2)), -(-counts[label] // k))
        self.assertEqual(rows, len(counts))


if __name__ == "__main__":
    BRAX = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
