#!/usr/bin/env python3
"""Whole-process timing of brax's batch mode on the largest legal class.

brax prints every report of the largest legal class (50 students, 27 tests, 60
comments) into a file with no terminal: in totals mode the unweighted, processed and
raw-processed tables, the SAT-type conversion, the histograms, the graphs of a test
and of the totals with names, and the cover sheet; in averages mode the weighted
averages with their SAT-type conversion, histograms and graph. Each run is set beside
`brax --version`, the process start alone; the runs alternate so that a change in the
machine's load falls on both alike, and the medians are compared: the ratio must stay
at or below 3.

Then the largest class (9999 students, 99 tests, about 5 MB): each report by itself,
set beside `LC_ALL=C wc -w` over the class plus `cat` of the report's bytes into a file
(the least that reads every word once and writes the report, as brax does): at most 3
times that. Each run
reads the class once. And the peak memory of each of those runs (its maximum resident
set): at most the peak of the same report at 50 x 27 + 3 x the file's size + 32 bytes
per score.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from largest_class import figure, make_class, make_largest_class, memory_figure

BOUND = 3.0
LARGEST_BOUND = 3.0



def prints(*reports):
    return [a for r in reports for a in ("--print", r)]


# Each report of the largest class, with the options it needs.
LARGEST = {
    "unweighted": prints("unweighted"),
    "processed": ["--weights", "auto", "--omit", "2"] + prints("processed"),
    "raw-processed": ["--weights", "auto"] + prints("raw-processed"),
    "weighted-averages": ["--averages", "--omit", "1"] + prints("weighted-averages"),
    "sat": prints("sat"),
    "histograms": prints("histograms"),
    "graph of a test": ["--names"] + prints("graph:1"),
    "graph of the totals": ["--names"] + prints("graph:total"),
    "cover": prints("cover"),
}

RUNS = {
    "totals": ["--weights", "auto", "--omit", "2", "--names"] +
              prints("unweighted", "processed", "raw-processed", "sat", "histograms",
                     "graph:1", "graph:total", "cover"),
    "averages": ["--averages", "--omit", "1", "--names"] +
                prints("weighted-averages", "sat", "histograms", "graph:total"),
}


def timed(argv, cwd, env):
    start = time.perf_counter()
    child = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, err = child.communicate()
    elapsed = time.perf_counter() - start
    if child.returncode != 0:
        raise RuntimeError(f"{argv} ended with {child.returncode}: {err!r}")
    return elapsed


def timed_with_peak(argv, cwd, env, peak_rss):
    """Seconds and the peak resident set in bytes of one run (through peak_rss, whose
    own start is in the time, as it is for every run alike)."""
    with tempfile.NamedTemporaryFile(dir=cwd) as figure:
        elapsed = timed([peak_rss, figure.name] + argv, cwd, env)
        return elapsed, int(open(figure.name).read())


def largest(args, env, tmp, runs):
    """The figures of the largest class; True when every bound holds."""
    ok = True
    make_largest_class(os.path.join(tmp, "largest99.txt"))
    size = os.path.getsize(os.path.join(tmp, "largest99.txt"))
    for name, options in LARGEST.items():
        batch = [args.brax, "largest99.txt", "-o", "reports.txt"] + options
        small = [args.brax, "largest.txt", "-o", "small.txt"] + options
        # The least that reads every word of the class and writes the report's bytes.
        floor = "wc -w largest99.txt >/dev/null && cat reports.txt >copy.txt"
        shell = ["/bin/sh", "-c", floor]
        cenv = dict(env, LC_ALL="C")
        b, f, peaks, small_peaks = [], [], [], []
        for i in range(runs + 1):  # the first of each is a warm-up
            t, p = timed_with_peak(batch, tmp, env, args.peak_rss)
            w = timed(shell, tmp, cenv)
            sp = timed_with_peak(small, tmp, env, args.peak_rss)[1]
            if i:
                b.append(t)
                f.append(w)
                peaks.append(p)
                small_peaks.append(sp)
        report = os.path.getsize(os.path.join(tmp, "reports.txt"))
        mb, mf = statistics.median(b), statistics.median(f)
        print(f"the largest class, {name} ({report} bytes): brax median {mb * 1000:.2f} ms; "
              f"wc -w of the class and cat of the report: median {mf * 1000:.2f} ms")
        ok &= figure(f"brax batch, {name} of 99 x 9999 / (wc -w + cat of the report)", mb / mf,
                     LARGEST_BOUND)
        ok &= memory_figure(f"brax batch, {name}", max(peaks), min(small_peaks), size)
    return ok


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brax", required=True)
    ap.add_argument("--peak-rss", required=True)
    ap.add_argument("--runs", type=int, default=31)
    args = ap.parse_args()
    args.brax = os.path.abspath(args.brax)
    args.peak_rss = os.path.abspath(args.peak_rss)
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    env["BRAX_PRINTER"] = ""  # never a real printer
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        make_class(os.path.join(tmp, "largest.txt"))
        version = [args.brax, "--version"]
        for name, options in RUNS.items():
            batch = [args.brax, "largest.txt", "-o", "reports.txt"] + options
            timed(batch, tmp, env), timed(version, tmp, env)  # warm-up
            b, v = [], []
            for _ in range(args.runs):
                b.append(timed(batch, tmp, env))
                v.append(timed(version, tmp, env))
            size = os.path.getsize(os.path.join(tmp, "reports.txt"))
            mb, mv = statistics.median(b), statistics.median(v)
            print(f"brax --print, every {name} report ({size} bytes): median {mb * 1000:.2f} ms; "
                  f"brax --version: median {mv * 1000:.2f} ms")
            ok &= figure(f"brax batch, every {name} report of the largest class / brax --version",
                         mb / mv, BOUND)
        ok &= largest(args, env, tmp, max(args.runs // 3, 9))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
