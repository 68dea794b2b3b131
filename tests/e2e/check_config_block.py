#!/usr/bin/env python3
"""Checks the configuration block in each executable named on the command line.

Each must carry the marker "CORNER=" exactly once, followed by the 86 bytes of the
block as shipped, and in a file larger than 32768 bytes the marker must stand in the
second half (the installer starts its search at the middle of such a file).
"""
import sys

MARKER = b"CORNER="

# Everything behind the marker as shipped: the five attributes and nine printer codes.
def code(*bytes_):
    return bytes([len(bytes_), *bytes_] + [255] * (8 - len(bytes_)))

SHIPPED_TAIL = (bytes([2, 7, 0x60, 6, 0x87]) + code(27, 83, 0) + code(27, 84) + code(15) +
                code(18) + code(27, 77) + code(27, 80) + code() + code() + code(12))
assert len(SHIPPED_TAIL) == 86


def check(path):
    data = open(path, "rb").read()
    problems = []
    count = data.count(MARKER)
    if count != 1:
        problems.append(f"{count} copies of the marker instead of one")
    at = data.find(MARKER)
    if at >= 0:
        tail = data[at + len(MARKER):at + len(MARKER) + 86]
        if tail != SHIPPED_TAIL:
            problems.append("the bytes behind the marker are not the shipped block")
        if len(data) > 32768 and at < len(data) // 2:
            problems.append(f"the block is at {at}, in the first half of {len(data)} bytes")
    return problems


def main(paths):
    if not paths:
        print("no executables to check")
        return 1
    failed = False
    for path in paths:
        problems = check(path)
        print(f"{path}: {'ok' if not problems else '; '.join(problems)}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
