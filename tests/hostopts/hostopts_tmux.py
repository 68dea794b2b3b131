#!/usr/bin/env python3
"""brax in a real terminal (tmux), started as a new user would: with -o report.txt,
then U and P. The unweighted table must be in report.txt and brax must end with 0.

Usage: hostopts_tmux.py BRAX CLASSFILE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    brax, example = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="hostopts-tmux-")
    socket = "hostopts-%d" % os.getpid()
    session = "brax"

    def tmux(*args):
        return subprocess.run(["tmux", "-L", socket] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def screen():
        return tmux("capture-pane", "-p", "-t", session)

    def wait_for(text, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            if text in screen():
                return
            time.sleep(0.05)
        raise AssertionError("%r never showed; the screen:\n%s" % (text, screen()))

    try:
        shutil.copy(example, os.path.join(work, "class.txt"))
        with open(os.path.join(work, "report.txt"), "w") as old:
            old.write("an old report that must go\n")
        command = "cd %s && %s class.txt -o report.txt; echo $? > exit-code; sleep 60" % (
            work, brax)
        tmux("-f", "/dev/null", "new-session", "-d", "-s", session, "-x", "80", "-y", "25",
             "env", "LANG=C.UTF-8", "sh", "-c", command)
        wait_for("Using Totals.  Output to REPORT.TXT")
        # Made at once, replacing the old one.
        assert os.path.getsize(os.path.join(work, "report.txt")) == 0
        tmux("send-keys", "-t", session, "u")
        wait_for("(Print will go to REPORT.TXT)")
        tmux("send-keys", "-t", session, "p")
        wait_for("Main Menu")
        tmux("send-keys", "-t", session, "q")
        code_file = os.path.join(work, "exit-code")
        end = time.time() + 10
        while time.time() < end and not os.path.exists(code_file):
            time.sleep(0.05)
        time.sleep(0.1)
        with open(code_file) as f:
            assert f.read().strip() == "0", "brax did not end with exit code 0"
        with open(os.path.join(work, "report.txt"), "rb") as f:
            report = f.read()
        assert b"an old report" not in report
        for text in (b"Unweighted", b"NAME", b"Tot |", b"Ames, Ann", b"Jones, Pat"):
            assert text in report, "%r is not in report.txt:\n%r" % (text, report)
        assert report.endswith(b"\x0c"), "the table ends with a form feed"
        print("report.txt holds the table (%d bytes)" % len(report))
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
