"""End-to-end tests of the terminal backend: the demo program in a real pseudo-terminal
(tmux), driven with the keys a terminal sends and read back from the screen, colours
included.

BRAX_DEMO names the built demo program, BRAX_E2E_TMP a folder for the runs' files.
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

DEMO = os.environ.get("BRAX_DEMO", "")
TMP = os.environ.get("BRAX_E2E_TMP", tempfile.gettempdir())
DEADLINE = 5.0  # seconds for anything to show up

# ANSI colour order back to the BIOS order (1 blue, 4 red, 6 brown ...).
BIOS_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
CGA = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def parse_screen(text):
    """The cells of `capture-pane -e` output: rows of (char, fg, bg, blink), where fg
    and bg are BIOS colour numbers, or None for the terminal's default, or 'rgb:..'."""
    rows = []
    state = {"fg": None, "bg": None, "blink": False, "bold": False, "reverse": False}
    for line in text.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
            if m:
                apply_sgr(state, m.group(1))
                i += m.end()
                continue
            m = re.match(r"\x1b[^a-zA-Z]*[a-zA-Z]", line[i:])
            if m:
                i += m.end()
                continue
            cells.append((line[i], state["fg"], state["bg"], state["blink"], state["reverse"]))
            i += 1
        rows.append(cells)
    return rows


def colour(rgb):
    return CGA.index(rgb) if rgb in CGA else "rgb:%06x" % rgb


def apply_sgr(state, params):
    values = [int(v) if v else 0 for v in re.split("[;:]", params)] if params else [0]
    k = 0
    while k < len(values):
        v = values[k]
        if v == 0:
            state.update(fg=None, bg=None, blink=False, bold=False, reverse=False)
        elif v == 1:
            state["bold"] = True
        elif v == 5:
            state["blink"] = True
        elif v == 7:
            state["reverse"] = True
        elif v == 25:
            state["blink"] = False
        elif v == 27:
            state["reverse"] = False
        elif 30 <= v <= 37:
            state["fg"] = BIOS_OF_ANSI[v - 30]
        elif 90 <= v <= 97:
            state["fg"] = 8 + BIOS_OF_ANSI[v - 90]
        elif 40 <= v <= 47:
            state["bg"] = BIOS_OF_ANSI[v - 40]
        elif v == 39:
            state["fg"] = None
        elif v == 49:
            state["bg"] = None
        elif v in (38, 48) and k + 1 < len(values) and values[k + 1] == 2:
            rgb = (values[k + 2] << 16) | (values[k + 3] << 8) | values[k + 4]
            state["fg" if v == 38 else "bg"] = colour(rgb)
            k += 4
        elif v in (38, 48) and k + 1 < len(values) and values[k + 1] == 5:
            n = values[k + 2]
            state["fg" if v == 38 else "bg"] = BIOS_OF_ANSI[n] if n < 8 else 8 + BIOS_OF_ANSI[n - 8]
            k += 2
        k += 1


class Pane:
    """One program run in its own tmux server, with the terminal settings recorded
    before and after it, its exit code and every byte it wrote."""

    count = 0

    def __init__(self, test, args, width=80, height=25, env=None, program=None, job_control=False):
        Pane.count += 1
        self.test = test
        self.socket = "brax-e2e-%d-%d" % (os.getpid(), Pane.count)
        self.dir = os.path.join(TMP, "e2e-run-%d-%d" % (os.getpid(), Pane.count))
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        d = shlex.quote(self.dir)
        settings = {"TERM": "screen", "COLORTERM": "", "NO_COLOR": "", "BRAX_PRINTER": ""}
        settings.update(env or {})
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in settings.items())
        program = shlex.quote(program or DEMO)
        inner = "echo $$ > %s/pid; exec env %s %s %s" % (d, exports, program, " ".join(map(shlex.quote, args)))
        run = "sh -c {inner}; echo $? > {d}/rc"
        if job_control:
            # A shell with job control: a stopped program is continued by "fg" once the
            # test has looked at the terminal.
            run = ("bash -c {job}; echo $? > {d}/rc").format(d=d, job=shlex.quote(
                "set -m; sh -c {inner}; echo $? > {d}/stopped_rc; stty -g > {d}/while_stopped; "
                "while [ ! -e {d}/continue ]; do sleep 0.01; done; fg".format(d=d, inner=shlex.quote(inner))))
        script = ("while [ ! -e {d}/go ]; do sleep 0.01; done; stty -g > {d}/before; "
                  + run + "; stty -g > {d}/after; exec sleep 600").format(d=d, inner=shlex.quote(inner))
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(width), "-y", str(height),
                  "sh -c " + shlex.quote(script))
        self.tmux("pipe-pane", "-t", "e2e", "-o", "cat > " + shlex.quote(self.dir + "/output"))
        open(os.path.join(self.dir, "go"), "w").close()
        test.addCleanup(self.close)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args], check=True,
                              capture_output=True, text=True, encoding="utf-8").stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def text(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def cells(self):
        return parse_screen(self.tmux("capture-pane", "-p", "-e", "-t", "e2e"))

    def row(self, n):  # 1-based, as the programs count
        rows = self.text()
        return rows[n - 1] if n <= len(rows) else ""

    def inside(self, n):
        """The text of a row inside the frame (columns 10-70)."""
        return self.row(n)[9:70].strip()

    def wait_for(self, condition, what):
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.02)
        self.test.fail("timed out waiting for %s; the screen:\n%s" % (what, "\n".join(self.text())))

    def wait_text(self, row, text):
        self.wait_for(lambda: text in self.row(row), repr(text) + " on row %d" % row)

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def hex(self, data):
        self.tmux("send-keys", "-t", "e2e", "-H", *["%02x" % b for b in data])

    def file(self, name):
        path = os.path.join(self.dir, name)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def pid(self):
        self.wait_for(lambda: self.file("pid"), "the program's pid")
        return int(self.file("pid"))

    def exit_code(self):
        self.wait_for(lambda: self.file("after"), "the end of the program")
        return int(self.file("rc"))

    def output(self):
        return self.file("output") or b""

    def assert_restored(self):
        """The terminal settings after the program are those before it, and the
        program switched its key modes off again."""
        self.exit_code()
        self.test.assertEqual(self.file("before"), self.file("after"))
        out = self.output()
        self.test.assertIn(b"\x1b[>4;1m", out)
        self.test.assertGreater(out.rfind(b"\x1b[>4;0m"), out.rfind(b"\x1b[>4;1m"))
        self.test.assertGreater(out.rfind(b"\x1b[<u"), out.rfind(b"\x1b[>1u"))
        self.test.assertGreater(out.rfind(b"\x1b[?25h"), out.rfind(b"\x1b[?25l"))


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class Backdrop(unittest.TestCase):
    def start(self, args=("wait",), **kw):
        pane = Pane(self, list(args), **kw)
        pane.wait_text(2, "Backdrop Demo")
        return pane

    def test_backdrop_in_the_shipped_colours(self):
        pane = self.start()
        text = pane.text()
        self.assertEqual(text[1].index("Backdrop Demo"), 41 - len(" Backdrop Demo ") // 2)
        self.assertEqual(text[2][8:71], "┌" + "─" * 61 + "┐")
        self.assertEqual(text[22][8:71], "└" + "─" * 61 + "┘")
        for r in range(3, 22):
            self.assertEqual((text[r][8], text[r][70]), ("│", "│"))
        self.assertEqual(text[20][9:70].strip(), "<Esc> gets you out")
        self.assertEqual(text[20].index("<"), 40 - 18 // 2)
        cells = pane.cells()
        brown_on_black, green_on_black = (6, 0), (2, 0)
        self.assertEqual(cells[2][8][0], "┌")
        self.assertEqual(cells[2][8][1:3], brown_on_black)  # the frame
        self.assertEqual(cells[12][70][1:3], brown_on_black)
        self.assertEqual(cells[1][34][1:3], brown_on_black)  # the title
        self.assertEqual(cells[20][31][1:3], green_on_black)  # "<Esc> gets you out"
        self.assertEqual(cells[10][40][1:3], green_on_black)  # the plain background

    def test_exact_palette_in_24_bit_colour(self):
        pane = self.start(env={"COLORTERM": "truecolor"})
        cells = pane.cells()
        self.assertEqual(cells[2][8][1:3], (6, 0))
        self.assertEqual(cells[20][31][1:3], (2, 0))
        self.assertIn(b"\x1b[38;2;170;85;0m", pane.output())

    def test_no_color_draws_the_monochrome_set(self):
        pane = self.start(env={"NO_COLOR": "1"})
        out = pane.output()
        self.assertNotRegex(out, rb"\x1b\[[0-9;]*(3[0-7]|4[0-7]|9[0-7]|38;2)[;m]")
        self.assertEqual(pane.cells()[2][8][:3], ("┌", None, None))

    def test_patched_executable_starts_in_the_patched_colours(self):
        copy = os.path.join(TMP, "patched_demo_%d" % os.getpid())
        with open(DEMO, "rb") as f:
            data = bytearray(f.read())
        at = data.find(b"CORNER=")
        self.assertGreater(at, 0)
        data[at + 7] = 0x17   # PlainAttr: light grey on blue
        data[at + 10] = 0x1E  # FrameAttr: yellow on blue
        with open(copy, "wb") as f:
            f.write(data)
        os.chmod(copy, 0o755)
        self.addCleanup(os.remove, copy)
        pane = self.start(program=copy)
        cells = pane.cells()
        self.assertEqual(cells[2][8][:3], ("┌", 14, 1))
        self.assertEqual(cells[1][34][1:3], (14, 1))
        self.assertEqual(cells[20][31][1:3], (7, 1))
        self.assertEqual(cells[10][40][1:3], (7, 1))


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class Keys(unittest.TestCase):
    def setUp(self):
        self.pane = Pane(self, ["keys"])
        self.pane.wait_text(2, "Backdrop Demo")
        self.count = 0

    def expect(self, send, *keys):
        send()
        self.count += len(keys)
        self.pane.wait_text(11, "Keys read: %d " % self.count)
        last = self.pane.row(12)[9:70].split()
        self.assertEqual(last[-len(keys):], list(keys))

    def press(self, key, *expected):
        self.expect(lambda: self.pane.keys(key), *expected)

    def test_keys_from_terminal_sequences(self):
        table = [
            ("F1", "E059"), ("F5", "E063"), ("F10", "E068"), ("F11", "E133"), ("F12", "E134"),
            ("S-F1", "E084"), ("C-F1", "E094"), ("M-F1", "E104"), ("C-F5", "E098"), ("S-F10", "E093"),
            ("Up", "E072"), ("Down", "E080"), ("Left", "E075"), ("Right", "E077"),
            ("S-Up", "E072"), ("C-Left", "E115"), ("C-Right", "E116"), ("M-Up", "E152"),
            ("Home", "E071"), ("End", "E079"), ("PageUp", "E073"), ("PageDown", "E081"),
            ("C-Home", "E119"), ("C-End", "E117"), ("C-PageUp", "E132"), ("C-PageDown", "E118"),
            ("IC", "E082"), ("DC", "E083"),
            ("Escape", "C027"), ("Enter", "C013"), ("C-j", "C010"), ("BSpace", "C008"),
            ("C-c", "C003"), ("C-z", "C026"), ("M-x", "E045"), ("a", "C097"),
        ]
        for key, expected in table:
            with self.subTest(key=key):
                self.press(key, expected)

    def test_raw_sequences(self):
        table = [
            (b"\x1b[27;5;13~", "C010"),   # modifyOtherKeys Ctrl-Enter
            (b"\x1b[13;5u", "C010"),      # CSI-u Ctrl-Enter
            (b"\x1b[27u", "C027"),        # CSI-u Esc
            (b"\x1b[[A", "E059"),         # Linux console F1
            (b"\x1b[11^", "E094"),        # rxvt Ctrl-F1
            (b"\x1bOa", "E141"),          # rxvt Ctrl-Up
            (b"\x1b[99~b", "C098"),       # an unknown sequence is swallowed
            ("é".encode(), "C130"),       # UTF-8 mapped to code page 437
        ]
        for data, expected in table:
            with self.subTest(data=data):
                self.expect(lambda: self.pane.hex(data), expected)

    def test_lone_escape_then_a_sequence(self):
        self.press("Escape", "C027")
        self.press("Escape", "C027")
        self.press("Up", "E072")


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class Ending(unittest.TestCase):
    def test_confirm_quit_beeps_at_other_keys_and_quits_on_the_yes_keys(self):
        for key in ("Enter", "y", "Y", "q", "Q"):
            with self.subTest(key=key):
                pane = Pane(self, ["quit"])
                pane.wait_text(11, "Quit BRAX altogether?")
                self.assertEqual(pane.inside(21), "")  # "<Esc> gets you out" is gone
                bells = pane.output().count(b"\x07")
                pane.keys("x")
                pane.wait_for(lambda: pane.output().count(b"\x07") > bells, "a beep")
                pane.keys("n")  # back to the caller, which asks again
                pane.wait_text(11, "Quit BRAX altogether?")
                pane.keys(key)
                pane.wait_text(11, "  That's it, then.  ".strip())
                self.assertEqual(pane.exit_code(), 0)
                pane.assert_restored()

    def test_fatal_error_keeps_its_message_and_exits_1(self):
        pane = Pane(self, ["fatal"])
        self.assertEqual(pane.exit_code(), 1)
        pane.assert_restored()
        self.assertEqual(pane.inside(9), "Can't continue.")
        self.assertEqual(pane.inside(11), "The class file has too many students.")
        self.assertEqual(pane.inside(12), "Can you give me more RAM?")
        self.assertIn("Backdrop Demo", pane.row(2))
        self.assertEqual(pane.cells()[8][35][1:3], (None, None))  # EmphAttr 7: default colours

    def test_terminal_given_back_after_signals(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV):
            with self.subTest(signal=sig.name):
                pane = Pane(self, ["wait"])
                pane.wait_text(2, "Backdrop Demo")
                os.kill(pane.pid(), sig)
                self.assertEqual(pane.exit_code(), 128 + sig)
                pane.assert_restored()

    def test_terminal_given_back_after_an_abort(self):
        pane = Pane(self, ["abort"])
        pane.wait_text(2, "Backdrop Demo")
        pane.keys("x")
        self.assertEqual(pane.exit_code(), 128 + signal.SIGABRT)
        pane.assert_restored()

    def test_normal_end_puts_the_prompt_below_the_cursor(self):
        pane = Pane(self, ["wait"])
        pane.wait_text(2, "Backdrop Demo")
        pane.keys("Escape")
        self.assertEqual(pane.exit_code(), 0)
        pane.assert_restored()
        cursor = pane.tmux("display", "-p", "-t", "e2e", "#{cursor_y}")
        self.assertEqual(int(cursor), 24)  # RestoreDosScreen left it on row 24


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class Window(unittest.TestCase):
    def test_small_window_notice_and_repaint_after_resize(self):
        pane = Pane(self, ["keys"])
        pane.wait_text(2, "Backdrop Demo")
        pane.tmux("resize-window", "-t", "e2e", "-x", "70", "-y", "20")
        pane.wait_text(1, "Please make this window at least 80 x 25 (it is 70 x 20).")
        self.assertNotIn("Backdrop", "\n".join(pane.text()))
        pane.keys("a")  # typed blind: dropped
        pane.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        pane.wait_text(2, "Backdrop Demo")
        self.assertEqual(pane.row(3)[8:71], "┌" + "─" * 61 + "┐")
        pane.keys("b")
        pane.wait_text(11, "Keys read: 1 ")
        self.assertEqual(pane.row(12)[9:70].split(), ["C098"])

    def test_starts_on_a_too_small_window(self):
        pane = Pane(self, ["wait"], width=60, height=25)
        pane.wait_text(1, "Please make this window at least 80 x 25 (it is 60 x 25).")
        pane.tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
        pane.wait_text(2, "Backdrop Demo")

    def test_child_shell_runs_in_the_normal_terminal_then_the_screen_comes_back(self):
        shell = os.path.join(TMP, "e2e-shell-%d" % os.getpid())
        record = shell + ".stty"
        with open(shell, "w") as f:
            f.write("#!/bin/sh\nstty -g > %s\necho child ran\n" % shlex.quote(record))
        os.chmod(shell, 0o755)
        self.addCleanup(lambda: [os.remove(p) for p in (shell, record) if os.path.exists(p)])
        pane = Pane(self, ["shell"], env={"SHELL": shell})
        pane.wait_text(2, "Backdrop Demo")
        pane.keys("x")
        pane.wait_text(12, "Back.")
        self.assertEqual(pane.row(3)[8:71], "┌" + "─" * 61 + "┐")
        self.assertNotIn("child ran", "\n".join(pane.text()))  # repainted whole
        pane.keys("Escape")
        pane.assert_restored()
        with open(record, "rb") as f:
            self.assertEqual(f.read(), pane.file("before"))


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class StopAndContinue(unittest.TestCase):
    def test_stopped_from_the_shell_gives_the_terminal_back_until_continued(self):
        pane = Pane(self, ["keys"], job_control=True)
        pane.wait_text(2, "Backdrop Demo")
        os.kill(pane.pid(), signal.SIGTSTP)
        pane.wait_for(lambda: pane.file("while_stopped"), "the program stopped")
        self.assertEqual(int(pane.file("stopped_rc")), 128 + signal.SIGTSTP)
        self.assertEqual(pane.file("while_stopped"), pane.file("before"))
        clears = pane.output().count(b"\x1b[2J")
        open(os.path.join(pane.dir, "continue"), "w").close()
        pane.wait_for(lambda: pane.output().count(b"\x1b[2J") > clears, "a full repaint")
        pane.wait_text(2, "Backdrop Demo")
        pane.keys("C-c")  # raw again: Ctrl-C is a key
        pane.wait_text(11, "Keys read: 1 ")
        self.assertEqual(pane.row(12)[9:70].split(), ["C003"])
        pane.keys("#")
        self.assertEqual(pane.exit_code(), 0)
        pane.assert_restored()

    def test_continue_after_a_stop_repaints(self):
        pane = Pane(self, ["wait"])
        pane.wait_text(2, "Backdrop Demo")
        pid = pane.pid()
        os.kill(pid, signal.SIGSTOP)
        pane.tmux("send-keys", "-t", "e2e", "-R")  # tmux clears its screen meanwhile
        pane.tmux("clear-history", "-t", "e2e")
        clears = pane.output().count(b"\x1b[2J")
        os.kill(pid, signal.SIGCONT)
        pane.wait_for(lambda: pane.output().count(b"\x1b[2J") > clears, "a full repaint")
        pane.wait_text(2, "Backdrop Demo")


@unittest.skipUnless(DEMO and shutil.which("tmux"), "needs the demo program and tmux")
class Printer(unittest.TestCase):
    def test_spooler_command_gets_the_report_and_the_reset(self):
        spool = os.path.join(TMP, "e2e-spool-%d" % os.getpid())
        self.addCleanup(lambda: os.path.exists(spool) and os.remove(spool))
        pane = Pane(self, ["print"], env={"BRAX_PRINTER": "|cat >> %s; echo '<end of job>' >> %s"
                                          % (shlex.quote(spool), shlex.quote(spool))})
        pane.wait_text(12, "Printed.")
        pane.keys("x")
        self.assertEqual(pane.exit_code(), 0)
        with open(spool, "rb") as f:
            self.assertEqual(f.read(), b"Report of the class\r\n\f<end of job>\n\x1bT<end of job>\n")

    def test_plain_file_collects_the_bytes(self):
        path = os.path.join(TMP, "e2e-printer-%d.txt" % os.getpid())
        with open(path, "wb") as f:
            f.write(b"before\n")
        self.addCleanup(os.remove, path)
        pane = Pane(self, ["print"], env={"BRAX_PRINTER": path})
        pane.wait_text(12, "Printed.")
        pane.keys("x")
        self.assertEqual(pane.exit_code(), 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), b"before\nReport of the class\r\n\f\x1bT")

    def test_no_printer_says_so_at_once_and_costs_no_time_at_the_end(self):
        pane = Pane(self, ["print"])
        pane.wait_text(21, "Printer says not selected, busy")
        pane.wait_text(22, "Fix it & press any key, or press <Esc> to cancel.")
        pane.keys("Escape")
        pane.wait_text(12, "Cancelled.")
        start = time.monotonic()
        pane.keys("x")
        self.assertEqual(pane.exit_code(), 0)
        self.assertLess(time.monotonic() - start, 1.0)
        pane.assert_restored()


@unittest.skipUnless(DEMO, "needs the demo program")
class NotATerminal(unittest.TestCase):
    def test_refuses_to_start_without_a_terminal_but_answers_help_and_version(self):
        run = subprocess.run([DEMO, "wait"], stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, b"")
        self.assertEqual(run.stderr, b"backdrop_demo: standard input and output must be a terminal\n")
        version = subprocess.run([DEMO, "--version"], stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual((version.returncode, version.stdout), (0, b"backdrop_demo 3.16\n"))
        help_ = subprocess.run([DEMO, "--help"], stdin=subprocess.DEVNULL, capture_output=True)
        self.assertEqual(help_.returncode, 0)
        self.assertTrue(help_.stdout.startswith(b"Usage: backdrop_demo"))


if __name__ == "__main__":
    unittest.main()
