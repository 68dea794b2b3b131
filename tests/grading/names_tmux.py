#!/usr/bin/env python3
"""A name beyond code page 437 as a teacher meets it, in a real terminal (tmux): a
class as brimport writes one, with "Dvořák", shows "Dvorák" on the main menu (the
title), in the viewer and on the printed page, and the C key's CSV file writes it as
the class file spells it, after a UTF-8 byte-order mark, under the test's name.

Usage: names_tmux.py BRAX
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_session import TmuxSession, wait_for_file, work_folder  # noqa: E402

CLASS = (
    "* Dvo\u0159\u00e1k trio\n"
    "@brimport test 1: Essay 1 (100 points)\n"
    "Dvo\u0159\u00e1k, Anton\u00edn, --, ----, 7.5, 18 @brimport id: 1001\n"
    "\u0141ukasz, \u00d8deg\u00e5rd, --, ----, 5.5, 9 @brimport id: 1002\n"
)


def main():
    brax = sys.argv[1]
    with work_folder("names-tmux-") as work:
        with open(os.path.join(work, "music.txt"), "w", encoding="utf-8") as f:
            f.write(CLASS)
        with TmuxSession("names", "cd %s && BRAX_PRINTER= %s music.txt -o report.txt; "
                                    "echo $? > exit-code; sleep 60" % (work, brax)) as term:
            term.wait_for("Main Menu")
            assert "Dvor\u00e1k trio" in term.screen(), term.screen()
            term.keys("u")
            term.wait_for("(Print will go to REPORT.TXT)")
            term.keys("s")
            term.wait_for("Dvor\u00e1k, Anton\u00edn")
            assert "Lukasz, Odeg\u00e5rd" in term.screen(), term.screen()
            term.keys("Escape")
            term.wait_for("Main Menu")
            term.keys("u")
            term.wait_for("(Print will go to REPORT.TXT)")
            term.keys("p")
            term.wait_for("Main Menu")
            term.keys("u")
            term.wait_for("(Print will go to REPORT.TXT)")
            term.keys("c")
            term.wait_for("Press any key to continue.")
            term.keys("Space")
            term.wait_for("Main Menu")
            term.keys("q")
            assert wait_for_file(os.path.join(work, "exit-code")) == "0", "brax did not end with exit code 0"
            with open(os.path.join(work, "report.txt"), "rb") as f:
                report = f.read().decode("cp437")
            for text in ("Class: Dvor\u00e1k trio", "Dvor\u00e1k, Anton\u00edn", "Lukasz, Odeg\u00e5rd"):
                assert text in report, "%r is not on the printed page:\n%s" % (text, report)
            with open(os.path.join(work, "music.csv"), "rb") as f:
                table = f.read()
            assert table.startswith(b"\xef\xbb\xbfLast name,First name,Class,Major,Essay 1,#2,Total\r\n"), table
            assert "\r\nDvo\u0159\u00e1k,Anton\u00edn,'--,'----,7.5,18,25.5\r\n".encode() in table, table
            assert "\r\n\u0141ukasz,\u00d8deg\u00e5rd,".encode() in table, table
            print("the screens and the page show Dvor\u00e1k; the CSV keeps Dvo\u0159\u00e1k")


if __name__ == "__main__":
    main()
