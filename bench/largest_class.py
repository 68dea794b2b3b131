"""The classes the benchmarks time: the largest class of the 1990 limits (50 students,
27 tests, 60 comment lines) and the largest class of today's (9999 students, 99 tests,
about 5 MB). Both come from one pattern, so that a screen near the top-left of the
table looks the same in both and the same key moves the same cells."""


def score(s, t):
    return 40 + (s % 50 * 7 + t % 27 * 13) % 61


def make_class(path, students=50, tests=27, grades=True):
    title = f"Largest class: {students} students, {tests} tests, 60 comments"
    lines = [f"* {title} *"]
    for s in range(1, students + 1):
        scores = ", ".join(str(score(s, t)) for t in range(1, tests + 1))
        middle = "B+, W1, " if grades else ""
        lines.append(f"Student{s:04d}, First{s % 100:02d}, 9{s % 4}, BIOL, {middle}{scores}")
    lines.append("***")
    # The blank line 1 and the empty rest of the *** line count too: 60 comment lines.
    for k in range(1, 59):
        lines.append(f"Comment line {k}: notes about the class and its tests.")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def make_largest_class(path):
    make_class(path, 9999, 99)


def figure(name, value, bound):
    """Prints the figure line of a ratio, judged as shown; True when it holds."""
    value = round(value, 2)
    verdict = "PASS" if value <= bound else "FAIL"
    print(f"figure: {name} = {value:.2f} (bound <= {bound:g}) {verdict}")
    return value <= bound


def memory_figure(name, peak, small_peak, size):
    """The peak memory of a run on the largest class (a file of `size` bytes) against
    the peak of the same at 50 x 27 + 3 x the file's size + 32 bytes per score."""
    bound = small_peak + 3 * size + 32 * 9999 * 99
    print(f"  peak memory {peak / 2**20:.1f} MiB; at 50 x 27 {small_peak / 2**20:.1f} MiB; "
          f"bound {bound / 2**20:.1f} MiB (the file {size / 2**20:.1f} MiB)")
    return figure(f"{name}, peak memory at 99 x 9999 / (peak at 50 x 27 + 3 x file + 32 bytes per score)",
                  peak / bound, 1)
