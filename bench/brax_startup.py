#!/usr/bin/env python3
"""Whole-process start-up of brax on the largest legal class, beside a backdrop-only program.

Each program runs in its own pseudo-terminal of 80 x 25. brax is timed from its start
until the main menu has reached the terminal and, after Q, until the process has ended;
the baseline program (it draws the backdrop, asks to quit and takes "y") likewise. The
medians of several runs are compared: the ratio must stay at or below 1.5.
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import termios
import time


def make_class(path):
    lines = ["* Largest legal class: 50 students, 27 tests, 60 comments *"]
    for s in range(1, 51):
        scores = ", ".join(str(40 + (s * 7 + t * 13) % 61) for t in range(1, 28))
        lines.append(f"Student{s:02d}, First{s:02d}, 9{s % 4}, BIOL, B+, W1, {scores}")
    lines.append("***")
    # The blank line 1 and the empty rest of the *** line count too: 60 comment lines.
    for k in range(1, 59):
        lines.append(f"Comment line {k}: notes about the class and its tests.")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def run_in_pty(argv, wait_for=None, then_send=None, timeout=20.0):
    """Seconds from the start to the end of the process."""
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execv(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    sent = then_send is None
    deadline = start + timeout
    status = None
    while time.perf_counter() < deadline:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                data = b""
            if not data:
                break
            seen += data
            # Answer a cursor position query, as a terminal would.
            if b"\x1b[6n" in data:
                os.write(fd, b"\x1b[25;80R")
            if not sent and wait_for.encode() in seen:
                os.write(fd, then_send.encode())
                sent = True
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    if status is None or not os.WIFEXITED(status):
        try:
            _, status = os.waitpid(pid, 0)
        except ChildProcessError:
            pass
    elapsed = time.perf_counter() - start
    os.close(fd)
    if not sent:
        raise RuntimeError(f"{argv[0]} never showed {wait_for!r}")
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brax", required=True)
    ap.add_argument("--baseline", default="")
    ap.add_argument("--runs", type=int, default=31)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        cls = os.path.join(tmp, "largest.txt")
        make_class(cls)
        def run_brax():
            return run_in_pty([args.brax, cls], "Menu", "q")

        # The baseline draws the backdrop, asks whether to quit and ends on "y": the same
        # start, one screen and one key as brax without the class.
        def run_base():
            return run_in_pty([args.baseline, "quit"], "altogether", "y")

        if not args.baseline:
            brax = [run_brax() for _ in range(args.runs)]
            print(f"brax to the main menu and out: median {statistics.median(brax) * 1000:.1f} ms")
            print("no backdrop-only program built; ratio not measured")
            return 0
        # One warm-up each, then the two alternately, so that a change in the machine's
        # load falls on both alike.
        run_brax(), run_base()
        brax, base = [], []
        for _ in range(args.runs):
            brax.append(run_brax())
            base.append(run_base())
        print(f"brax to the main menu and out: median {statistics.median(brax) * 1000:.1f} ms")
        print(f"backdrop only:                 median {statistics.median(base) * 1000:.1f} ms")
        ratio = statistics.median(brax) / statistics.median(base)
        print(f"ratio {ratio:.2f} (limit 1.5)")
        return 0 if ratio <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
