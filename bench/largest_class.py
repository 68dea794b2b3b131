"""The largest legal class: 50 students, 27 tests, 60 comment lines."""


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
