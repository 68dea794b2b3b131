#!/usr/bin/env python3
"""Every key of the viewer, the statistics screen and the weights grid, from the key to
the screen, in the largest class (9999 students, 99 tests) beside the same key in the
largest class of the 1990 limits (50 students, 27 tests), measured in one run.

Two copies of brax run side by side, each in its own pseudo-terminal of 80 x 25, on
classes made from one pattern (so that the same key changes the same kind of cells).
Each key is sent to both in turn, again and again; a key's time runs from its write
until the last byte of the screen it brings has arrived (the screen is one write: the
burst ends when nothing more comes for a while, and that wait is not counted). The
medians are compared: at most 2 x the time and no more bytes than the small class.

Then the peak memory of each copy (its maximum resident set, from the kernel when it
ends) against the bound: the small class's peak + 3 x the file's size + 32 bytes per
score.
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

from largest_class import figure, make_class, make_largest_class, memory_figure

TIME_BOUND = 2.0
BYTES_BOUND = 1.0
QUIET = 0.015  # seconds without output that end a screen

CSI = "\x1b["
KEYS = {
    "Up": CSI + "A", "Down": CSI + "B", "Right": CSI + "C", "Left": CSI + "D",
    "Home": CSI + "H", "End": CSI + "F", "PgUp": CSI + "5~", "PgDn": CSI + "6~",
    "Ctrl-Home": CSI + "1;5H", "Ctrl-End": CSI + "1;5F", "Ctrl-PgUp": CSI + "5;5~",
    "Ctrl-PgDn": CSI + "6;5~", "Ctrl-Right": CSI + "1;5C", "Ctrl-Left": CSI + "1;5D",
}

# Each screen: how to reach it from the main menu, its keys in a cycle that comes back
# to where it began (so every round measures the same moves), and the way back.
SCREENS = [
    ("viewer", "us", ["Down", "Up", "PgDn", "PgUp", "Ctrl-End", "Ctrl-Home", "Right", "Left",
                      "Ctrl-Right", "Ctrl-Left", "End", "Home", "Ctrl-PgDn", "Ctrl-PgUp"], "\x1b"),
    ("statistics", "d", ["Down", "Up", "PgDn", "PgUp", "Ctrl-End", "Ctrl-Home"], "\x1b"),
    # Out of the grid with its weights kept, the missing value and the omit count as
    # they are, and out of the weights menu.
    ("weights grid", "ww", ["Down", "Up", "Right", "Left", "PgDn", "PgUp", "End", "Home"],
     "\n\r\r\x1b"),
]


class Brax:
    """brax in a pseudo-terminal of its own."""

    def __init__(self, brax, peak_rss, folder, name):
        self.figure = os.path.join(folder, name + ".peak")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = "xterm-256color"
            os.environ["BRAX_PRINTER"] = ""
            os.chdir(folder)
            os.execv(peak_rss, [peak_rss, self.figure, brax, name])
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def read_screen(self, timeout=30.0):
        """Reads until a quiet pause; the time the last byte came and the bytes."""
        data = b""
        last = time.perf_counter()
        deadline = last + timeout
        while True:
            wait = QUIET if data else deadline - time.perf_counter()
            if wait <= 0:
                break
            r, _, _ = select.select([self.fd], [], [], wait)
            if not r:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                break
            last = time.perf_counter()
            if b"\x1b[6n" in chunk:
                os.write(self.fd, b"\x1b[25;80R")
            data += chunk
        self.seen = (self.seen + data)[-20000:]
        return last, data

    def wait_for(self, text, timeout=30.0):
        deadline = time.perf_counter() + timeout
        while text.encode() not in self.seen:
            if time.perf_counter() > deadline:
                raise RuntimeError(f"brax never showed {text!r}")
            self.read_screen(timeout=1.0)

    def send(self, keys):
        os.write(self.fd, keys.encode())

    def timed_key(self, keys):
        start = time.perf_counter()
        self.send(keys)
        last, data = self.read_screen()
        return last - start, len(data)

    def quit(self):
        """Q at the main menu; the peak resident set in bytes."""
        self.send("q")
        deadline = time.perf_counter() + 10
        while time.perf_counter() < deadline:
            r, _, _ = select.select([self.fd], [], [], 1.0)
            try:
                if r and not os.read(self.fd, 65536):
                    break
            except OSError:
                break
        else:
            os.kill(self.pid, 9)
            raise RuntimeError("brax did not end after Q at the main menu")
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
            raise RuntimeError(f"brax ended with status {status}")
        return int(open(self.figure).read())


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brax", required=True)
    ap.add_argument("--peak-rss", required=True)
    ap.add_argument("--rounds", type=int, default=25)
    args = ap.parse_args()
    args.brax = os.path.abspath(args.brax)
    args.peak_rss = os.path.abspath(args.peak_rss)
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        make_class(os.path.join(tmp, "small.txt"))
        make_largest_class(os.path.join(tmp, "large.txt"))
        size = os.path.getsize(os.path.join(tmp, "large.txt"))
        small = Brax(args.brax, args.peak_rss, tmp, "small.txt")
        large = Brax(args.brax, args.peak_rss, tmp, "large.txt")
        for b in (small, large):
            b.wait_for("Menu")
        for screen, enter, keys, leave in SCREENS:
            for b in (small, large):
                b.send(enter)
                b.read_screen()
            times = {k: ([], []) for k in keys}
            sizes = {k: ([], []) for k in keys}
            for _ in range(args.rounds):
                for k in keys:
                    for i, b in enumerate((small, large)):
                        t, n = b.timed_key(KEYS[k])
                        times[k][i].append(t)
                        sizes[k][i].append(n)
            for b in (small, large):
                for key in leave:
                    b.send(key)
                    b.read_screen()
            for k in keys:
                ts, tl = (statistics.median(x) * 1000 for x in times[k])
                bs, bl = (statistics.median(x) for x in sizes[k])
                bytes_ratio = bl / bs if bs else (0.0 if bl == 0 else 99.0)
                print(f"{screen} {k}: 99 x 9999 {tl:.2f} ms, {bl:.0f} bytes; "
                      f"50 x 27 {ts:.2f} ms, {bs:.0f} bytes")
                ok &= figure(f"{screen} {k}, 99 x 9999 / 50 x 27, time", tl / ts, TIME_BOUND)
                ok &= figure(f"{screen} {k}, 99 x 9999 / 50 x 27, bytes", bytes_ratio, BYTES_BOUND)
        peak_small, peak_large = small.quit(), large.quit()
        print("brax in the screens above:")
        ok &= memory_figure("brax in the viewer, statistics and grid", peak_large, peak_small, size)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
