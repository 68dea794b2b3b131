"""A program in a real terminal: a tmux server of its own with one 80 x 25 session,
the screen read as text, keys sent, and the server ended when done."""
import contextlib
import os
import shutil
import subprocess
import tempfile
import time


class TmuxSession:
    def __init__(self, name, command, session="brax"):
        self.socket = "%s-%d" % (name, os.getpid())
        self.session = session
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", session, "-x", "80", "-y", "25",
                  "env", "LANG=C.UTF-8", "sh", "-c", command)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.session)

    def wait_for(self, text, seconds=30):
        """The screen once it shows the text."""
        end = time.time() + seconds
        while time.time() < end:
            shown = self.screen()
            if text in shown:
                return shown
            time.sleep(0.05)
        raise AssertionError("%r never showed; the screen:\n%s" % (text, self.screen()))

    def keys(self, *sent):
        self.tmux("send-keys", "-t", self.session, *sent)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


@contextlib.contextmanager
def work_folder(prefix):
    """A temporary folder of the test's own, removed at the end."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)


def wait_for_file(path, seconds=30):
    """The text of a file that a command writes when it ends (an exit code)."""
    end = time.time() + seconds
    while time.time() < end and not os.path.exists(path):
        time.sleep(0.05)
    time.sleep(0.1)
    with open(path) as f:
        return f.read().strip()
