"""Runs every command that the README, docs/ and the manual pages' EXAMPLES show, and
checks that it gives what the text says: its exit code, the files it makes, what it
prints, whether a report reached the printer.

    docs_examples.py SOURCE_DIR BUILD_DIR [DOCUMENT ...]

The commands are found in the documents themselves: the ```sh blocks of the README and
of docs/*.md, and the .EX blocks of the EXAMPLES section of every man/*.1 and man/*.5.
Each document runs in a fresh temporary folder that is HOME and the current folder at
once, holding a copy
of examples/, bio101.txt (the biology example under the name the manual pages use)
and the files of tests/docs/fixtures/. The suite is installed into a prefix there,
which stands for /usr; BRAX_PRINTER is a file there; `lp` is a stand-in that keeps
each job. Programs that take the terminal run in tmux, driven by the keys the README's
tour names. scripts/run-example runs only when this build is build/release, the one it
builds (and finds built); `cd build/release/bin && ./brinst` only looks there and
leaves with Esc.

What a command's text says, and what is checked:
  - the exit code: 0, or N when its comment says "exit code N";
  - each file it names after -o, --output=, --csv or --xlsx is made or changed and is
    what its name says (a PDF begins %PDF, a CSV with its header row, a spreadsheet is
    a zip, any other file is not empty); for brprint, which never replaces a PDF, a
    numbered sibling (report-1.pdf) counts;
  - a report reaches the printer (BRAX_PRINTER's file, or a job for `lp`) only when
    the line speaks of a printer (its comment says "printer", or it names --lp);
  - the further checks of CHECKS below, for the commands whose output the text gives.
"""
import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# The commands this test does not run, and why.
EXCEPTIONS = [
    (r"^sudo |\bapt-get\b", "installs a package on this machine"),
    (r"scripts/install-deps", "installs packages on this machine"),
    (r"scripts/test-all", "runs every test, this one included"),
    (r"\bcpack\b", "builds the package into the build tree; the test package_deb builds and checks it"),
]

# Further checks, for commands whose output the text shows: (pattern, what the
# output must hold).
CHECKS = [
    (r"^brcheck --lint examples/\*\.txt", "examples/french-utf8.txt:1: note: read as UTF-8"),
    (r"brcheck --lint \*\.txt && echo", "all classes read cleanly"),
    (r"--print unweighted -o - ", "Unweighted"),
]

PROGRAMS_IN_A_TERMINAL = {"brax", "brroster", "brcheck", "brinst", "run-example"}
BATCH_OPTIONS = {"--print", "--csv", "--xlsx", "--strict", "--lint", "--help", "-h", "--version"}
DEADLINE = 30  # seconds for a screen to show up, generous on a loaded machine

# The keys of the README's tour, and the screens that answer them.
TOUR = {
    "brax": [
        ("To quit, press Q", "U"), ("Printer or Screen?", "S"), ("Esc", "Escape"),
        ("To quit, press Q", "W"), ("Assign Weights Menu", "W"), ("Enter weights", "C-j"),
        ("missing score", "Enter"), ("How many do you want to omit?", "1 Enter"),
        ("Processed scores & totals", "P"), ("Printer or Screen?", "P"),
        ("Try different weights", "Escape"), ("To quit, press Q", "Q"),
    ],
    "brroster": [("Roster for:", "1"), ("(Y/N)", "Y")],
    "brcheck": [("Press any key to start", "Enter"), ("Press <Enter> for the comments", "Enter")],
    "brinst": [("You can change:", "Escape")],
}
TOUR["run-example"] = TOUR["brax"]
# What the tour prints, found in the report file or the printer's (a PDF is not read).
TOUR_PRINTS = {"brax": b"Scores and totals weighted", "run-example": b"Scores and totals weighted",
               "brroster": b"Biology 101"}


def groff_text(line):
    for escape, text in ((r"\-", "-"), (r"\(aq", "'"), (r"\(ti", "~"), (r"\(dq", '"'),
                         (r"\(rs", "\\"), (r"\e", "\\"), (r"\&", ""), (r"\ ", " ")):
        line = line.replace(escape, text)
    return line


def readme_commands(text):
    blocks, block = [], None
    for line in text.split("\n"):
        if block is None and line.strip() == "```sh":
            block = []
        elif block is not None and line.strip() == "```":
            blocks.append(block)
            block = None
        elif block is not None:
            block.append(line)
    return blocks


def man_commands(text):
    blocks, block, in_examples = [], None, False
    for line in text.split("\n"):
        if line.startswith(".SH"):
            in_examples = "EXAMPLE" in line
        elif in_examples and line.startswith(".EX"):
            block = []
        elif in_examples and line.startswith(".EE") and block is not None:
            blocks.append(block)
            block = None
        elif block is not None and not line.startswith("."):
            block.append(groff_text(line))
    return blocks


def split_comment(line):
    """The command and its comment: a # after a blank, outside quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif c == "#" and (i == 0 or line[i - 1] in " \t"):
            return line[:i].strip(), line[i + 1:].strip()
    return line.strip(), ""


def commands_of(blocks):
    """Each block's commands, with their comments; continued lines joined."""
    result = []
    for block in blocks:
        commands, pending = [], ""
        for line in block:
            if line.rstrip().endswith("\\"):
                pending += line.rstrip()[:-1] + " "
                continue
            command, comment = split_comment(pending + line)
            pending = ""
            if command:
                commands.append((command, comment))
        result.append(commands)
    return result


def words(command):
    try:
        return shlex.split(command)
    except ValueError:
        return command.split()


def program_of(command):
    """The program a command line starts (after assignments and a leading cd ... &&)."""
    parts = [p.strip().lstrip("(") for p in command.split("&&")]
    part = next((p for p in parts if not p.startswith("cd ")), parts[-1])
    for word in words(part):
        if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", word):
            continue
        return os.path.basename(word)
    return ""


def outputs_of(command):
    """The files a command line names for what it makes, the BRAX_PRINTER command's too."""
    names = []
    for cmd in [command] + re.findall(r"BRAX_PRINTER='\|([^']*)'", command):
        ws = words(cmd.split("|")[0] if not cmd.startswith("BRAX_PRINTER") else cmd)
        for i, w in enumerate(ws):
            if w in ("-o", "--output", "--csv", "--xlsx") and i + 1 < len(ws) and ws[i + 1] != "-":
                names.append(ws[i + 1])
            elif re.match(r"--(output|csv|xlsx)=", w):
                names.append(w.split("=", 1)[1])
    # A folder stands for report.pdf in it, as brprint has it.
    return [n + "report.pdf" if n.endswith("/") else n for n in names if not n.startswith("/dev/")]


class Run:
    """One document's commands, in one temporary folder."""

    def __init__(self, source, build, document):
        self.source, self.build, self.document = source, build, document
        self.bin = os.path.join(build, "bin")
        self.dir = tempfile.mkdtemp(prefix="docs-examples-")
        self.prefix = os.path.join(self.dir, "usr")
        self.printer = os.path.join(self.dir, "printer.out")
        self.lp_jobs = os.path.join(self.dir, "lp-jobs")
        self.exports = []
        self.failures, self.skips, self.passes = [], [], 0
        shutil.copytree(os.path.join(source, "examples"), os.path.join(self.dir, "examples"))
        shutil.copy(os.path.join(source, "examples", "biology.txt"), os.path.join(self.dir, "bio101.txt"))
        for fixture in glob.glob(os.path.join(source, "tests", "docs", "fixtures", "*")):
            shutil.copy(fixture, self.dir)
        fake = os.path.join(self.dir, "fakebin")
        os.makedirs(fake)
        os.makedirs(self.lp_jobs)
        with open(os.path.join(fake, "lp"), "w") as f:
            f.write('#!/bin/sh\n# the spooler, standing in: each job kept with its options\n'
                    'job="%s/job-$$"; cat > "$job.pdf"; echo "$@" > "$job.part"; '
                    'mv "$job.part" "$job.args"\n' % self.lp_jobs)
        os.chmod(os.path.join(fake, "lp"), 0o755)
        subprocess.run(["cmake", "--install", build, "--prefix", self.prefix],
                       check=True, capture_output=True)
        self.env = dict(os.environ)
        self.env.update(HOME=self.dir, PWD=self.dir, BRAX_PRINTER=self.printer, TERM="screen",
                        PATH=os.pathsep.join([os.path.join(self.prefix, "bin"), fake, os.environ["PATH"]]))
        self.env.pop("COLORTERM", None)
        self.env.pop("NO_COLOR", None)

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def host_form(self, command):
        """The command with the paths of the text made real: the build tree and the
        scripts of this source tree, the install prefix for /usr."""
        command = re.sub(r"(\$PWD/)?\bbuild/release\b", self.build, command)
        command = re.sub(r"(^|[\s(])scripts/", r"\1" + self.source + "/scripts/", command)
        return command.replace("/usr/", self.prefix + "/")

    def printed(self):
        """How much has reached the printer: its file's bytes and the spooler's jobs."""
        size = os.path.getsize(self.printer) if os.path.exists(self.printer) else 0
        return size, sorted(glob.glob(os.path.join(self.lp_jobs, "*.args")))

    def snapshot(self):
        files = {}
        for folder, _, names in os.walk(self.dir):
            for name in names:
                path = os.path.join(folder, name)
                try:
                    st = os.stat(path)
                    files[path] = (st.st_mtime_ns, st.st_size)
                except OSError:
                    pass
        return files

    def run(self, command, comment):
        program = program_of(command)
        for pattern, reason in EXCEPTIONS:
            if re.search(pattern, command):
                self.skips.append((command, reason))
                return True
        if program.startswith("br") and not os.path.exists(os.path.join(self.bin, program)):
            self.skips.append((command, "%s is not built here" % program))
            return False
        if program == "run-example" and os.path.realpath(self.build) != os.path.realpath(
                os.path.join(self.source, "build", "release")):
            self.skips.append((command, "it builds build/release, and this build is " + self.build))
            return True
        if command.startswith("export "):
            self.exports.append(self.host_form(command))  # for the commands after it
            return True
        script = "; ".join(self.exports + [self.host_form(command)])
        before_files, (before_bytes, before_jobs) = self.snapshot(), self.printed()
        interactive = program in PROGRAMS_IN_A_TERMINAL and not BATCH_OPTIONS & set(words(command))
        if interactive:
            code, output, trouble = self.in_terminal(program, script)
        else:
            code, output, trouble = self.in_shell(script)
        problems = [trouble] if trouble else []
        m = re.search(r"exit code (\d+)", comment)
        expected = int(m.group(1)) if m else 0
        if code != expected:
            problems.append("exit code %s, where the text says %d" % (code, expected))
        problems += self.check_outputs(command, before_files)
        if interactive and program in TOUR_PRINTS:
            problems += self.check_printed(command, TOUR_PRINTS[program], before_bytes)
        # A spooler job may still be on its way when the program has ended (the
        # printing command hands it to lp in the background): give it a moment.
        if "--lp" in command:
            self.wait(None, lambda: len(self.printed()[1]) > len(before_jobs), DEADLINE)
        after_bytes, after_jobs = self.printed()
        reached = after_bytes - before_bytes > 64 or len(after_jobs) > len(before_jobs)
        speaks = "printer" in comment.lower() or "--lp" in command
        if reached and not speaks:
            problems.append("a report went to the printer, which the text does not say")
        if speaks and not reached:
            problems.append("the text says printer, and no report reached one")
        for printer in re.findall(r"--lp=(\S+?)['\s]", command + " "):
            if not any(("-d " + printer) in open(job).read() for job in after_jobs[len(before_jobs):]):
                problems.append("no job for the printer %s" % printer)
        for pattern, text in CHECKS:
            if re.search(pattern, command) and text not in output:
                problems.append("the output lacks %r" % text)
        if problems:
            self.failures.append((command, problems, output))
        else:
            self.passes += 1
        return True

    def in_shell(self, script):
        try:
            p = subprocess.run(["bash", "-o", "pipefail", "-c", script], cwd=self.dir, env=self.env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        except subprocess.TimeoutExpired:
            return None, "", "still running after 120 s"
        return p.returncode, (p.stdout + p.stderr).decode("utf-8", "replace"), None

    def in_terminal(self, program, script):
        # A new server for each run: a name used again right after kill-server can
        # reach the old server while it is still going away.
        self.terminals = getattr(self, "terminals", 0) + 1
        socket = "docs-examples-%d-%d" % (os.getpid(), self.terminals)
        rc = os.path.join(self.dir, ".rc")
        tmux = ["tmux", "-L", socket, "-f", "/dev/null"]
        inner = "%s; echo $? > %s; sleep 600" % (script, shlex.quote(rc))
        subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", self.dir,
                               "bash -o pipefail -c " + shlex.quote(inner)], env=self.env, check=True)
        trouble = None
        try:
            # run-example may configure and build first.
            first = 300 if program == "run-example" else DEADLINE
            for i, (screen, keys) in enumerate(TOUR[program]):
                if not self.wait(tmux, lambda: screen in self.screen(tmux) or os.path.exists(rc),
                                 first if i == 0 else DEADLINE) or os.path.exists(rc):
                    trouble = "waited for %r; the screen:\n%s" % (screen, self.screen(tmux))
                    break
                subprocess.run(tmux + ["send-keys"] + keys.split(), check=True)
            if not self.wait(tmux, lambda: os.path.exists(rc), DEADLINE) and not trouble:
                trouble = "did not end; the screen:\n%s" % self.screen(tmux)
            code = int(open(rc).read()) if os.path.exists(rc) else None
            return code, self.screen(tmux), trouble
        finally:
            subprocess.run(tmux + ["kill-server"], capture_output=True)
            if os.path.exists(rc):
                os.remove(rc)

    @staticmethod
    def screen(tmux):
        p = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True)
        return p.stdout.decode("utf-8", "replace")

    @staticmethod
    def wait(tmux, condition, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return True
            time.sleep(0.05)
        return condition()

    def check_outputs(self, command, before):
        problems = []
        after = self.snapshot()
        for name in outputs_of(command):
            path = os.path.join(self.dir, os.path.expanduser(name.replace("~", self.dir, 1))
                                if name.startswith("~") else name)
            stem, ext = os.path.splitext(path)
            made = [p for p in [path] + sorted(glob.glob(stem + "-[0-9]*" + ext))
                    if p in after and before.get(p) != after[p]]
            if not made:
                problems.append("%s was not made" % name)
                continue
            if os.path.isdir(made[-1]):
                continue
            with open(made[-1], "rb") as f:
                head = f.read(4096)
            if ext == ".pdf" and not head.startswith(b"%PDF-"):
                problems.append("%s is no PDF" % name)
            elif ext in (".xlsx", ".ods") and not head.startswith(b"PK\x03\x04"):
                problems.append("%s is no spreadsheet" % name)
            elif ext == ".csv" and "--back" in command.split():
                # An LMS's export written back: its own header row, one column longer.
                export = command.split()[command.split().index("--back") + 1]
                with open(os.path.join(self.dir, export), "rb") as f:
                    header = f.readline().rstrip(b"\r\n")
                fields, written = header.split(b","), head.split(b"\n")[0].rstrip(b"\r").split(b",")
                if len(written) != len(fields) + 1 or any(f not in written for f in fields):
                    problems.append("%s has not %s's header row and one column more" % (name, export))
            elif ext == ".csv" and not re.match(rb"(\xef\xbb\xbf)?Last name,First name,", head):
                problems.append("%s has no CSV header row" % name)
            elif not head:
                problems.append("%s is empty" % name)
        if "--prefix" in command:
            problems += self.check_install(command)
        return problems

    def check_printed(self, command, text, before_bytes):
        places = [os.path.join(self.dir, n) for n in outputs_of(command) if not n.endswith(".pdf")]
        if "BRAX_PRINTER=" not in command:
            places.append(self.printer)
        if "run-example" in command:
            places.append(os.path.join(self.dir, "report.txt"))
        printed = b""
        for place in places:
            if os.path.isfile(place):
                with open(place, "rb") as f:
                    printed += f.read()[before_bytes if place == self.printer else 0:]
        if places and text not in printed:
            return ["the report of the tour (%r) is not in %s" % (text.decode(), ", ".join(
                os.path.relpath(p, self.dir) for p in places))]
        return []

    def check_install(self, command):
        prefix = self.host_form(words(command)[words(command).index("--prefix") + 1])
        prefix = os.path.join(self.dir, prefix.replace("~/", "", 1)) if prefix.startswith("~") else prefix
        doc = os.path.join(prefix, "share", "doc", "brax")
        problems = ["%s/bin/%s is missing" % (prefix, p)
                    for p in ("brax", "brroster", "brcheck", "brinst", "brprint")
                    if not os.path.exists(os.path.join(prefix, "bin", p))]
        readme = os.path.join(doc, "README.md")
        if not os.path.exists(readme):
            return problems + ["no README in " + doc]
        for link in re.findall(r"\]\(([^)#:]+)\)", open(readme, encoding="utf-8").read()):
            if not os.path.exists(os.path.join(doc, link)):
                problems.append("the installed README's link %s leads nowhere" % link)
        return problems


def check_pictures(source, build):
    """The README's pictures come from scripts/make-pictures: it must make them."""
    folder = tempfile.mkdtemp(prefix="docs-pictures-")
    try:
        env = dict(os.environ, BRAX_BIN_DIR=os.path.join(build, "bin"), HOME=folder)
        p = subprocess.run([os.path.join(source, "scripts", "make-pictures"), folder], cwd=folder,
                           env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        problems = [] if p.returncode == 0 else [
            "exit code %d: %s" % (p.returncode, p.stderr.decode()[-800:])]
        for name in ("main-menu.png", "printed-page.png"):
            path = os.path.join(folder, name)
            if not os.path.exists(path) or open(path, "rb").read(8) != b"\x89PNG\r\n\x1a\n":
                problems.append("no picture " + name)
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    source, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    documents = sys.argv[3:] or ([os.path.join(source, "README.md")]
                                 + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
                                 + sorted(glob.glob(os.path.join(source, "man", "*.[15]"))))
    failed = passed = 0
    for document in documents:
        text = open(document, encoding="utf-8").read()
        blocks = commands_of(readme_commands(text) if document.endswith(".md") else man_commands(text))
        name = os.path.relpath(document, source)
        run = Run(source, build, document)
        try:
            for block in blocks:
                for i, (command, comment) in enumerate(block):
                    if not run.run(command, comment):
                        # The block's later commands need what this one makes.
                        run.skips += [(later, "it needs what the command before it makes")
                                      for later, _ in block[i + 1:]]
                        break
        finally:
            run.close()
        for command, reason in run.skips:
            print("%s: not run: %s (%s)" % (name, command, reason))
        for command, problems, output in run.failures:
            print("%s: FAILED: %s" % (name, command))
            for problem in problems:
                print("    " + problem.replace("\n", "\n    "))
            if output.strip():
                print("    output:\n        " + output.strip()[-1500:].replace("\n", "\n        "))
        print("%s: %d commands ran as the text says, %d did not" % (name, run.passes, len(run.failures)))
        failed += len(run.failures)
        passed += run.passes
    if not sys.argv[3:]:
        problems = check_pictures(source, build)
        print("scripts/make-pictures: " + ("; ".join(problems) if problems else "made both pictures"))
        failed, passed = (failed + 1, passed) if problems else (failed, passed + 1)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
