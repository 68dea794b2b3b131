#!/usr/bin/env python3
"""A name beyond code page 437 as a teacher meets it, in a real terminal (tmux): a
class as brimport writes one, with "Dvořák", shows "Dvorák" on the main menu (the
title), in the viewer and on the printed page, and the C key's CSV file writes it as
the class file spells it, after a UTF-8 byte-order mark, under the test's name.

Usage: names_tmux.py BRAX
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

CLASS = (
    "* Dvo\u0159\u00e1k trio\n"
    "@brimport test 1: Essay 1 (100 points)\n"
    "Dvo\u0159\u00e1k, Anton\u00edn, --, ----, 7.5, 18 @brimport id: 1001\n"
    "\u0141ukasz, \u00d8deg\u00e5rd, --, ----, 5.5, 9 @brimport id: 1002\n"
)


def main():
    brax = sys.argv[1]
    work = tempfile.mkdtemp(prefix="names-tmux-")
    socket = "names-%d" % os.getpid()
    session = "brax"

    def tmux(*args):
        return subprocess.run(["tmux", "-L", socket] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def screen():
        return tmux("capture-pane", "-p", "-t", session)

    def wait_for(text, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            if text in screen():
                return
            time.sleep(0.05)
        raise AssertionError("%r never showed; the screen:\n%s" % (text, screen()))

    def keys(*sent):
        tmux("send-keys", "-t", session, *sent)

    try:
        with open(os.path.join(work, "music.txt"), "w", encoding="utf-8") as f:
            f.write(CLASS)
        command = "cd %s && BRAX_PRINTER= %s music.txt -o report.txt; echo $? > exit-code; sleep 60" % (
            work, brax)
        tmux("-f", "/dev/null", "new-session", "-d", "-s", session, "-x", "80", "-y", "25",
             "env", "LANG=C.UTF-8", "sh", "-c", command)
        wait_for("Main Menu")
        assert "Dvor\u00e1k trio" in screen(), screen()
        keys("u")
        wait_for("(Print will go to REPORT.TXT)")
        keys("s")
        wait_for("Dvor\u00e1k, Anton\u00edn")
        assert "Lukasz, Odeg\u00e5rd" in screen(), screen()
        keys("Escape")
        wait_for("Main Menu")
        keys("u")
        wait_for("(Print will go to REPORT.TXT)")
        keys("p")
        wait_for("Main Menu")
        keys("u")
        wait_for("(Print will go to REPORT.TXT)")
        keys("c")
        wait_for("Press any key to continue.")
        keys("Space")
        wait_for("Main Menu")
        keys("q")
        code_file = os.path.join(work, "exit-code")
        end = time.time() + 30
        while time.time() < end and not os.path.exists(code_file):
            time.sleep(0.05)
        time.sleep(0.1)
        with open(code_file) as f:
            assert f.read().strip() == "0", "brax did not end with exit code 0"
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
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
