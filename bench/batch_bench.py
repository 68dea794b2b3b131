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
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from largest_class import make_class

BOUND = 3.0


def prints(*reports):
    return [a for r in reports for a in ("--print", r)]


RUNS = {
    "totals": ["--weights", "auto", "--omit", "2", "--names"] +
              prints("unweighted", "processed", "raw-processed", "sat", "histograms",
                     "graph:1", "graph:total", "cover"),
    "averages": ["--averages", "--omit", "1", "--names"] +
                prints("weighted-averages", "sat", "histograms", "graph:total"),
}


def timed(argv, cwd, env):
    start = time.perf_counter()
    result = subprocess.run(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise RuntimeError(f"{argv} ended with {result.returncode}: {result.stderr!r}")
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--brax", required=True)
    ap.add_argument("--runs", type=int, default=31)
    args = ap.parse_args()
    args.brax = os.path.abspath(args.brax)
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
            ratio = round(mb / mv, 2)  # judged as shown
            print(f"brax --print, every {name} report ({size} bytes): median {mb * 1000:.2f} ms; "
                  f"brax --version: median {mv * 1000:.2f} ms")
            verdict = "PASS" if ratio <= BOUND else "FAIL"
            ok &= ratio <= BOUND
            print(f"figure: brax batch, every {name} report of the largest class / brax --version"
                  f" = {ratio:.2f} (bound <= {BOUND:g}) {verdict}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
