#!/usr/bin/env python3
"""Whole-process start-up of brax on the largest class of the 1990 limits, beside a bare
C program; and on the largest class (9999 students, 99 tests), beside `LC_ALL=C wc -w`
over the same file.

Each program runs in its own pseudo-terminal of 80 x 25 and is timed from the fork
until its first screen has reached the terminal (the figure), and until, after a key,
the process has ended: brax to its main menu and out with Q; the bare program (libc
alone: raw mode, one full screen in one write, out on the first key) likewise. The harness's own cost
(the pseudo-terminal, the fork, the reading and the waiting) is measured with a child
that execs nothing, writes its marker at once and ends on the key; it is taken off both
before they are compared. The three run alternately, so that a change in the machine's
load falls on all alike, and the medians are compared. The largest class is timed the
same way, alternating with wc, which must look at every word of the file once: brax may
take at most 3 times as long to its main menu.

The bound on brax / bare depends on how brax is linked (BRAX_LINK). The default build
shares the C library, for its security updates and for the package: the dynamic
loader's mapping and relocating of it is a cost that the bare program pays too but
brax pays on a larger program, so the bound is 1.45. The static-pie build, a private
option without the loader, is held to 1.2.
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

from largest_class import figure, make_class, make_largest_class

BOUNDS = {"static": 1.2}
SHARED_C_LIBRARY_BOUND = 1.45
LARGEST_BOUND = 3.0


def run_in_pty(argv, wait_for, then_send, cwd=None, timeout=20.0):
    """Seconds from the fork until the marker has come, and until the process has
    ended. argv None: a child that execs nothing, for the harness's own cost."""
    marker = wait_for.encode()
    start = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        if argv is None:
            tty.setraw(0)
            os.write(1, marker)
            os.read(0, 1)
            os._exit(0)
        os.environ["TERM"] = "xterm-256color"
        if cwd:
            os.chdir(cwd)
        os.execv(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    sent = False
    deadline = start + timeout
    while time.perf_counter() < deadline:
        r, _, _ = select.select([fd], [], [], 1.0)
        if not r:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if not data:
            break  # the child has ended and closed the terminal
        seen += data
        # Answer a cursor position query, as a terminal would.
        if b"\x1b[6n" in data:
            os.write(fd, b"\x1b[25;80R")
        if not sent and marker in seen:
            shown = time.perf_counter() - start
            os.write(fd, then_send.encode())
            sent = True
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(fd)
    if not sent:
        raise RuntimeError(f"{argv[0] if argv else 'the harness child'} never showed {wait_for!r}")
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        raise RuntimeError(f"{argv[0] if argv else 'the harness child'} ended with status {status}")
    return shown, elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brax", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--link", default="runtime", help="how brax is linked: BRAX_LINK")
    ap.add_argument("--runs", type=int, default=201)
    args = ap.parse_args()
    bound = BOUNDS.get(args.link, SHARED_C_LIBRARY_BOUND)
    with tempfile.TemporaryDirectory() as tmp:
        cls = os.path.join(tmp, "largest.txt")
        make_class(cls)
        runs = {
            # Started in the class's folder, as a teacher would: brax largest.txt.
            "brax": lambda: run_in_pty([args.brax, "largest.txt"], "Menu", "q", cwd=tmp),
            "bare": lambda: run_in_pty([args.bare], "Menu", "q"),
            "harness": lambda: run_in_pty(None, "Menu", "q"),
        }
        shown = {name: [] for name in runs}
        ended = {name: [] for name in runs}
        for name, run in runs.items():  # a warm-up each
            run()
        for _ in range(args.runs):
            for name, run in runs.items():
                s, e = run()
                shown[name].append(s)
                ended[name].append(e)

        def net(times, name):
            return (statistics.median(times[name]) - statistics.median(times["harness"])) * 1000

        print(f"medians of {args.runs} runs each, alternating, the harness's own cost left out:")
        print(f"  brax to the main menu {net(shown, 'brax'):.2f} ms, and out after Q {net(ended, 'brax'):.2f} ms")
        print(f"  bare C program to its screen {net(shown, 'bare'):.2f} ms, and out after the key {net(ended, 'bare'):.2f} ms")
        print(f"  the harness alone: {statistics.median(shown['harness']) * 1000:.2f} ms to the marker, "
              f"{statistics.median(ended['harness']) * 1000:.2f} ms to the end")
        ratio = net(shown, "brax") / net(shown, "bare")
        whole = net(ended, "brax") / net(ended, "bare")
        print(f"  launch to the screen and out again: brax / bare = {whole:.2f}")
        ok = figure(f"brax launch to the main menu / bare C program ({args.link} link)", ratio, bound)
        ok &= largest_launch(args, tmp)
        return 0 if ok else 1


def largest_launch(args, tmp):
    """brax to its main menu on the largest class beside wc -w over the same file."""
    largest = os.path.join(tmp, "largest99.txt")
    make_largest_class(largest)
    env = dict(os.environ, LC_ALL="C")

    def wc():
        start = time.perf_counter()
        subprocess.run(["wc", "-w", largest], env=env, stdout=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start

    times = {"brax": [], "wc": [], "harness": []}
    runs = max(args.runs // 4, 21)
    for i in range(runs + 1):  # the first of each is a warm-up
        b = run_in_pty([args.brax, "largest99.txt"], "Menu", "q", cwd=tmp)[0]
        w = wc()
        h = run_in_pty(None, "Menu", "q")[0]
        if i:
            times["brax"].append(b)
            times["wc"].append(w)
            times["harness"].append(h)
    brax_ms = (statistics.median(times["brax"]) - statistics.median(times["harness"])) * 1000
    wc_ms = statistics.median(times["wc"]) * 1000
    print(f"the largest class ({os.path.getsize(largest)} bytes), medians of {runs} runs: "
          f"brax to the main menu {brax_ms:.2f} ms, LC_ALL=C wc -w {wc_ms:.2f} ms")
    return figure("brax launch to the main menu, 99 x 9999 / wc -w over the file", brax_ms / wc_ms,
                  LARGEST_BOUND)


if __name__ == "__main__":
    sys.exit(main())
