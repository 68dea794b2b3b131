#!/usr/bin/env python3
"""A class that brimport made from a Canvas-style export, opened in brax in a real
terminal (tmux): the title on the main menu, the students and their scores in the
viewer, and the same rows on the printed page; then in brroster, whose reader takes
a remark only where a field begins: the same students on its roster.

Usage: canvas_tmux.py BIN_DIR
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_session import TmuxSession, work_folder  # noqa: E402

EXPORT = (
    "Student,ID,SIS User ID,SIS Login ID,Section,Essay 1 (2001),Lab (2002),Quiz 1 (2003),Current Score\n"
    "    Points Possible,,,,,100.00,10.00,20.00,(read only)\n"
    '"Dvořák, Antonín",101,S101,advorak,Period 3,88.50,EX,17,90\n'
    '"Xu, Li",102,S102,lxu,Period 3,-5.00,10,18,60\n'
    '"Müller, Jörg",103,S103,jmuller,Period 4,,9,20,85\n'
)


def expect_rows(rows, text, where):
    for row in rows:
        assert re.search(row, text), "%r is not %s:\n%s" % (row, where, text)


def main():
    bin_dir = sys.argv[1]
    with work_folder("brimport-tmux-") as work:
        with open(os.path.join(work, "canvas.csv"), "w", encoding="utf-8") as f:
            f.write(EXPORT)
        made = subprocess.run([os.path.join(bin_dir, "brimport"), "canvas.csv", "--title", "Biology 101",
                               "-o", "bio.txt"], cwd=work, capture_output=True, text=True)
        assert made.returncode == 0, made.stderr
        printed = os.path.join(work, "printed.prn")
        command = "cd %s && BRAX_PRINTER=%s %s bio.txt; sleep 60" % (work, printed, os.path.join(bin_dir, "brax"))
        with TmuxSession("brimport", command) as term:
            def unweighted_table(choice):
                term.keys("u")
                term.wait_for("Printer or Screen?")
                term.keys(choice)

            term.wait_for("Main Menu")
            assert "Biology 101" in term.screen()
            unweighted_table("s")
            view = term.wait_for("Tot |")
            # "ř" has no code page 437 letter: its nearest is "r".
            expect_rows([
                r"Dvorák, Antonín +-- P3  \| 89\| X \| 17\| *10[56](\.5)?\|",
                r"Xu, Li +-- P3  \| -5\| 10\| 18\| *23(\.0)?\|",
                r"Müller, Jörg +-- P4  \| X \|  9\| 20\| *29(\.0)?\|",
            ], view, "in the viewer")
            assert re.search(r"CLS MAJ \| #1\| #2\| #3\| Tot \|", view), view
            term.keys("Escape")
            term.wait_for("Main Menu")
            unweighted_table("p")
            term.wait_for("Main Menu")
            term.keys("q")
            end = time.time() + 10
            while time.time() < end and (not os.path.exists(printed) or b"Tot |" not in open(printed, "rb").read()):
                time.sleep(0.05)
            page = open(printed, "rb").read().decode("cp437")
        expect_rows([
            r"Dvorák, Antonín +--\| P3 +\| +89\| +X +\| +17\|",
            r"Xu, Li +--\| P3 +\| +-5\| +10\| +18\|",
            r"Müller, Jörg +--\| P4 +\| +X +\| +9\| +20\|",
        ], page, "on the page")
        # The roster maker's own reader, on the same file.
        roster = os.path.join(work, "roster.prn")
        command = "cd %s && BRAX_PRINTER=%s %s bio.txt; sleep 60" % (work, roster, os.path.join(bin_dir, "brroster"))
        with TmuxSession("brimport-roster", command) as term:
            term.wait_for("(3 students)")
            term.keys("1")
            term.wait_for("This is what you want?")
            term.keys("y")
            term.wait_for("That's it, then.")
            sheet = open(roster, "rb").read().decode("cp437")
        expect_rows([r"Dvorák, Antonín, -- +\|P3  \|", r"Xu, Li, -- +\|P3  \|", r"Müller, Jörg, -- +\|P4  \|"],
                    sheet, "on the roster")
        print("the class reads right on the menu, in the viewer, on the page and on the roster")


if __name__ == "__main__":
    main()
