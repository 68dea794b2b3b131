#!/usr/bin/env python3
"""brax in a real terminal (tmux), started as a new user would: with -o report.txt,
then U and P. The unweighted table must be in report.txt and brax must end with 0.

Usage: hostopts_tmux.py BRAX CLASSFILE
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_session import TmuxSession, wait_for_file, work_folder  # noqa: E402


def main():
    brax, example = sys.argv[1], sys.argv[2]
    with work_folder("hostopts-tmux-") as work:
        shutil.copy(example, os.path.join(work, "class.txt"))
        with open(os.path.join(work, "report.txt"), "w") as old:
            old.write("an old report that must go\n")
        with TmuxSession("hostopts", "cd %s && %s class.txt -o report.txt; echo $? > exit-code; "
                                       "sleep 60" % (work, brax)) as term:
            term.wait_for("Using Totals.  Output to REPORT.TXT")
            # Made at once, replacing the old one.
            assert os.path.getsize(os.path.join(work, "report.txt")) == 0
            term.keys("u")
            term.wait_for("(Print will go to REPORT.TXT)")
            term.keys("p")
            term.wait_for("Main Menu")
            term.keys("q")
            assert wait_for_file(os.path.join(work, "exit-code")) == "0", "brax did not end with exit code 0"
            with open(os.path.join(work, "report.txt"), "rb") as f:
                report = f.read()
            assert b"an old report" not in report
            for text in (b"Unweighted", b"NAME", b"Tot |", b"Ames, Ann", b"Jones, Pat"):
                assert text in report, "%r is not in report.txt:\n%r" % (text, report)
            assert report.endswith(b"\x0c"), "the table ends with a form feed"
            print("report.txt holds the table (%d bytes)" % len(report))


if __name__ == "__main__":
    main()
