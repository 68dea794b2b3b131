#include "platform/terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_names.h"

extern char** environ;

namespace platform::terminal {

namespace {

// --- What the signal handlers need: plain globals, touched with async-signal-safe
// calls only. ----------------------------------------------------------------------
volatile sig_atomic_t gTaken = 0;  // the terminal is ours (raw, key modes on)
termios gSaved;                    // the terminal as it was found
int gPipe[2] = {-1, -1};           // the self-pipe: SIGWINCH and SIGCONT write here
sigset_t gMaskAtStart;             // the signals blocked when the program started

// Switches on the modes that tell Ctrl-Enter from Enter: modifyOtherKeys level 1 and
// the "disambiguate" flag of the CSI-u keyboard protocol.
constexpr char kModesOn[] = "\x1b[>4;1m\x1b[>1u";
// Cancels any sequence half sent (CAN), default colours, the cursor shown in the
// terminal's own shape, the key modes off.
constexpr char kModesOff[] = "\x1b[m\x1b[?25h\x1b[0 q\x1b[>4;0m\x1b[<u";
constexpr char kSignalRestore[] = "\x18\x1b[m\x1b[25H\r\n\x1b[?25h\x1b[0 q\x1b[>4;0m\x1b[<u";

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: gives the terminal back as it was found.
void RestoreFromSignal() {
  if (!gTaken) return;
  gTaken = 0;
  WriteAll(STDOUT_FILENO, kSignalRestore, sizeof kSignalRestore - 1);
  tcflush(STDIN_FILENO, TCIFLUSH);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
}

void OnEndSignal(int sig) {
  int saved = errno;
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns: the program ends by the signal
  errno = saved;
}

void OnNotice(int sig) {
  int saved = errno;
  char c = static_cast<char>(sig);
  if (gPipe[1] >= 0) (void)!write(gPipe[1], &c, 1);
  errno = saved;
}

void OnStop(int) {
  // Stopped from outside (kill -TSTP): the terminal goes back while we sleep and is
  // taken again on SIGCONT.
  int saved = errno;
  bool wasTaken = gTaken;
  RestoreFromSignal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // ... continued.
  struct sigaction sa{};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &sa, nullptr);
  if (wasTaken) {
    char c = static_cast<char>(SIGTSTP);
    if (gPipe[1] >= 0) (void)!write(gPipe[1], &c, 1);
  }
  errno = saved;
}

// The signals whose default action does not end the program: it stops, continues or
// ignores them. SIGKILL and SIGSTOP cannot be caught. Every other number, the
// real-time ones and any the system adds included, ends the program.
bool EndsTheProgram(int sig) {
  switch (sig) {
    case SIGKILL: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGCONT: case SIGCHLD: case SIGURG: case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// Those sent for a fault of the program itself: ignoring them would not stop the end.
bool IsFault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
         sig == SIGSYS || sig == SIGABRT;
}

// The ending signals that a terminal, a shell or the system sends, and the faults,
// have their handlers from the start. The forty others (SIGUSR1, SIGALRM, the
// real-time ones ...), a system call each, wait for the first screen blocked, and meet
// their handlers when it is out: setting them first delayed it by about 0.03 ms.
bool WaitsForFirstScreen(int sig) {
  return EndsTheProgram(sig) && !IsFault(sig) && sig != SIGHUP && sig != SIGINT && sig != SIGQUIT &&
         sig != SIGTERM && sig != SIGPIPE;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  // No second signal cuts into a handler halfway through giving the terminal back.
  sigfillset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Every signal that would end the program gives the terminal back first. One that the
// program was started with ignored (nohup, a background job) stays ignored, and one
// that a runtime has taken already (a profiler's SIGPROF) stays its; a fault is always
// ours. SIGPIPE is ignored always, so that a reader gone away is a write error like
// any other. `late` chooses those that wait for the first screen, or the others.
void InstallEndSignals(bool late) {
  // One call a signal: the handler goes in and the old action comes back, and an old
  // action that stays is put back. Meanwhile every signal waits, so none meets the
  // handler that it should not (one ignored and put back to ignored is dropped).
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  struct sigaction sa{};
  sa.sa_handler = OnEndSignal;
  // No second signal cuts into a handler halfway through giving the terminal back.
  sigfillset(&sa.sa_mask);
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (!EndsTheProgram(sig) || WaitsForFirstScreen(sig) != late) continue;
    if (sig == SIGPIPE) {
      signal(SIGPIPE, SIG_IGN);
      continue;
    }
    struct sigaction old{};
    if (sigaction(sig, &sa, &old) != 0) continue;  // one the C library keeps for itself
    bool isDefault = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
    if (!isDefault && !IsFault(sig)) sigaction(sig, &old, nullptr);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A child starts as a program started from the shell would: every signal at its
// default, none blocked.
void DefaultSignalsForChild() {
  for (int sig = 1; sig <= SIGRTMAX; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

long long MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

constexpr int kEscTimeoutMs = 25;        // a lone Esc
constexpr int kSequenceTimeoutMs = 300;  // a sequence that broke off

}  // namespace

ColorChoice ChooseColors(const char* term, const char* colorTerm, const char* noColor) {
  auto endsWith = [](const std::string& s, const char* tail) {
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
  };
  std::string t = term ? term : "";
  bool mono = (noColor && *noColor) || t.empty() || t == "dumb" || t == "vt100" || t == "vt102" ||
              t == "vt220" || t == "vt52" || endsWith(t, "-m") || endsWith(t, "-mono");
  if (mono) return {0, ColorMode::kMono};
  std::string ct = colorTerm ? colorTerm : "";
  if (ct == "truecolor" || ct == "24bit") return {2, ColorMode::kTrueColor};
  return {2, ColorMode::kAnsi16};
}

TerminalPlatform::TerminalPlatform() {
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
    text_[i * 2] = ' ';
    text_[i * 2 + 1] = 7;
  }
  // Room for a whole screen in colour at once: the first one grows no buffer.
  out_.reserve(16384);
}

TerminalPlatform::~TerminalPlatform() = default;

bool TerminalPlatform::Start(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &gSaved) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  colors_ = ChooseColors(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
  scrollRegion_ = HasScrollRegion(std::getenv("TERM"), std::getenv("VTE_VERSION"),
                                  std::getenv("BRAX_NO_SCROLL_REGION"));
  // Unset, the spooler is asked for its default printer when the first report starts.
  printer_ = MakePrinterPortFromEnvironment();

  sigset_t wait;
  sigemptyset(&wait);
  for (int sig = 1; sig <= SIGRTMAX; ++sig)
    if (WaitsForFirstScreen(sig)) sigaddset(&wait, sig);
  sigprocmask(SIG_BLOCK, &wait, &gMaskAtStart);
  InstallEndSignals(false);
  Install(SIGWINCH, OnNotice, SA_RESTART);
  Install(SIGCONT, OnNotice, SA_RESTART);
  Install(SIGTSTP, OnStop, SA_RESTART);

  holding_ = true;
  TakeTerminal();
  // What stood on the screen moves up into the scrollback; the program starts on a
  // clear screen.
  winsize ws{};
  int rows = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 ? ws.ws_row : 25;
  Write(std::string(static_cast<std::size_t>(rows), '\n'));
  CheckSize();
  // The program's first screen takes these bytes with it, in one write; the notice of
  // a window too small goes out at once.
  startPending_ = true;
  if (tooSmall_) FinishStart();
  return true;
}

void TerminalPlatform::FinishStart() {
  if (!startPending_) return;
  startPending_ = false;
  holding_ = false;
  Write(held_);
  held_.clear();
  InstallEndSignals(true);
  sigprocmask(SIG_SETMASK, &gMaskAtStart, nullptr);
}

void TerminalPlatform::TakeTerminal() {
  termios raw = gSaved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  gTaken = 1;
  Write(kModesOn);
}

void TerminalPlatform::GiveBackTerminal(bool programEnds) {
  if (!gTaken) return;
  FinishStart();
  std::string bye = "\x1b[m";
  if (!tooSmall_) {
    // The cursor where the program left it (the bottom of the screen when hidden), and
    // at the end a new line for the shell's prompt.
    bool visible = cursorRow_ >= 0 && cursorRow_ < kScreenRows && cursorCol_ >= 0 &&
                   cursorCol_ < kScreenCols;
    int row = visible ? cursorRow_ : kScreenRows - 1;
    int col = visible ? cursorCol_ : 0;
    bye += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  }
  if (programEnds) bye += "\r\n";
  bye += kModesOff;
  Write(bye);
  shown_.cursorVisible = 1;
  shown_.cursorStyle = -1;
  tcdrain(STDOUT_FILENO);
  // Unread input (a key typed meanwhile, half a sequence) must not reach the shell.
  tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.Reset();
  keys_.clear();
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
  gTaken = 0;
}

void TerminalPlatform::Write(const std::string& bytes) {
  if (holding_)
    held_ += bytes;
  else
    WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

void TerminalPlatform::CheckSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    width_ = ws.ws_col;
    height_ = ws.ws_row;
  }
  if (width_ < kScreenCols || height_ < kScreenRows) {
    tooSmall_ = true;
    std::string notice = "Please make this window at least 80 x 25 (it is " + std::to_string(width_) +
                         " x " + std::to_string(height_) + ").";
    if (notice.size() > static_cast<std::size_t>(width_)) notice.resize(static_cast<std::size_t>(width_));
    Write("\x1b[m\x1b[?25l\x1b[H\x1b[2J" + notice);
    shown_.Forget();
    shown_.cursorVisible = 0;
    return;
  }
  tooSmall_ = false;
  Repaint();
}

void TerminalPlatform::Repaint() {
  Write("\x1b[m\x1b[H\x1b[2J");
  shown_.Cleared();
  Flush();
}

void TerminalPlatform::HandleSignals() {
  char buf[64];
  bool resize = false, cont = false;
  for (;;) {
    ssize_t n = read(gPipe[0], buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == SIGWINCH) resize = true;
      if (buf[i] == SIGCONT || buf[i] == SIGTSTP) cont = true;
    }
  }
  if (cont) {
    // Continued after a stop: the shell had the terminal meanwhile, so it is taken
    // again (the settings given back at the end stay those found at the start).
    TakeTerminal();
    shown_.Forget();
    shown_.cursorStyle = -1;
  }
  if (resize || cont) CheckSize();
}

void TerminalPlatform::Flush() {
  HandleSignals();
  if (!tooSmall_ && gTaken) {
    out_.clear();
    WantedScreen want;
    want.cells = text_;
    want.cursorRow = cursorRow_;
    want.cursorCol = cursorCol_;
    want.shapeStart = shapeStart_;
    want.shapeEnd = shapeEnd_;
    EncodeScreen(shown_, want, colors_.mode, out_, scrollRegion_);
    if (!out_.empty()) Write(out_);
  }
  FinishStart();
}

void TerminalPlatform::SetCursor(int row, int col) {
  cursorRow_ = row;
  cursorCol_ = col;
}

void TerminalPlatform::GetCursor(int& row, int& col) {
  row = cursorRow_;
  col = cursorCol_;
}

void TerminalPlatform::SetCursorShape(int startLine, int endLine) {
  shapeStart_ = startLine;
  shapeEnd_ = endLine;
}

void TerminalPlatform::ReadInput(int timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {gPipe[0], POLLIN, 0}};
  int r = poll(fds, 2, timeoutMs);
  if (r <= 0) return;
  if (fds[1].revents & POLLIN) HandleSignals();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      std::vector<Key> keys;
      decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), keys);
      lastByteMs_ = MonotonicMs();
      for (const Key& k : keys)
        if (!tooSmall_) keys_.push_back(k);  // keys typed blind, while the notice stands, are dropped
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: nobody is left to answer.
      printer_->Close();
      gTaken = 0;
      std::exit(1);
    }
  }
}

bool TerminalPlatform::PopKey(Key& key) {
  if (decoder_.pending() != KeyDecoder::Pending::kNone) {
    int limit = decoder_.pending() == KeyDecoder::Pending::kEscape ? kEscTimeoutMs : kSequenceTimeoutMs;
    if (MonotonicMs() - lastByteMs_ >= limit) {
      std::vector<Key> keys;
      decoder_.Expire(keys);
      for (const Key& k : keys)
        if (!tooSmall_) keys_.push_back(k);
    }
  }
  if (keys_.empty()) return false;
  key = keys_.front();
  keys_.pop_front();
  printer_->KeyRead();
  return true;
}

Key TerminalPlatform::ReadKey() {
  for (;;) {
    Flush();
    Key key;
    if (PopKey(key)) return key;
    int timeout = -1;
    if (decoder_.pending() != KeyDecoder::Pending::kNone) {
      int limit = decoder_.pending() == KeyDecoder::Pending::kEscape ? kEscTimeoutMs : kSequenceTimeoutMs;
      long long left = lastByteMs_ + limit - MonotonicMs();
      timeout = left > 0 ? static_cast<int>(left) : 0;
    }
    ReadInput(timeout);
  }
}

bool TerminalPlatform::KeyPressed() {
  Flush();
  ReadInput(0);
  if (!keys_.empty()) return true;
  if (decoder_.pending() != KeyDecoder::Pending::kNone) {
    Key key;
    if (PopKey(key)) {
      keys_.push_front(key);
      return true;
    }
  }
  return false;
}

Clock TerminalPlatform::Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  Clock c = LocalClock(ts.tv_sec);
  c.hundredths = static_cast<uint16_t>(ts.tv_nsec / 10000000);
  return c;
}

uint32_t TerminalPlatform::TimeOfDay() {
  Clock c = Now();
  return ((c.hour * 60u + c.minute) * 60u + c.second) * 100u + c.hundredths;
}

void TerminalPlatform::Delay(unsigned milliseconds) {
  Flush();
  long long until = MonotonicMs() + milliseconds;
  for (;;) {
    long long left = until - MonotonicMs();
    if (left <= 0) return;
    // Only the self-pipe is watched: a resize repaints meanwhile, keys wait for their read.
    pollfd p{gPipe[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) Flush();
  }
}

void TerminalPlatform::Sound(unsigned) {
  if (!sounding_) Write("\a");
  sounding_ = true;
}

void TerminalPlatform::NoSound() { sounding_ = false; }

uint8_t TerminalPlatform::PrinterStatus() { return printer_->Status(); }
uint8_t TerminalPlatform::PrinterWrite(uint8_t byte) { return printer_->Write(byte); }
void TerminalPlatform::PrinterEndJob() { printer_->EndJob(); }
void TerminalPlatform::PrinterStartReport() { printer_->StartReport(); }
uint8_t TerminalPlatform::PrinterJobStatus(bool waitForRunning) {
  return printer_->JobStatus(waitForRunning);
}
void TerminalPlatform::PrinterGiveUp() { printer_->GiveUp(); }

void* TerminalPlatform::Allocate(std::size_t bytes) { return heap_.Allocate(bytes); }

void TerminalPlatform::Release(void* block, std::size_t bytes) { heap_.Release(block, bytes); }

std::size_t TerminalPlatform::FreeMemory() { return heap_.FreeMemory(); }

std::vector<std::string> TerminalPlatform::Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

std::string TerminalPlatform::EnvironmentValue(const std::string& name) {
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=')
      return *e + name.size() + 1;
  return "";
}

namespace {

// The host program for a DOS program name. COMMAND.COM, DOS's own interpreter, is
// the user's shell; any other name is the host program it maps to, so a COMSPEC that
// names a missing program fails to start (and the program sounds its alert).
std::string ChildPath(const std::string& program, const std::vector<std::string>& env) {
  std::size_t cut = program.find_last_of("\\/:");
  std::string base = program.substr(cut == std::string::npos ? 0 : cut + 1);
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (base != "COMMAND.COM" && base != "COMMAND" && !program.empty()) return HostPath(program);
  std::string shell = EnvironmentValueIn(env, "SHELL");
  if (shell.empty()) {
    const char* own = std::getenv("SHELL");
    shell = own ? own : "";
  }
  return shell.empty() ? "/bin/sh" : shell;
}

}  // namespace

bool TerminalPlatform::RunChild(const std::string& program, const std::vector<std::string>& env) {
  Flush();
  std::string path = ChildPath(program, env);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);

  GiveBackTerminal(false);
  // Ctrl-C and Ctrl-\ in the child's terminal are the child's business.
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  int status[2];
  bool started = false;
  if (pipe2(status, O_CLOEXEC) == 0) {
    pid_t pid = fork();
    if (pid == 0) {
      DefaultSignalsForChild();
      char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
      execve(path.c_str(), argv, envp.data());
      int err = errno;
      (void)!write(status[1], &err, sizeof err);
      _exit(127);
    }
    close(status[1]);
    if (pid > 0) {
      int err = 0;
      ssize_t n;
      do n = read(status[0], &err, sizeof err);
      while (n < 0 && errno == EINTR);
      started = n == 0;  // the pipe closed on exec
      int ws;
      while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
      }
    }
    close(status[0]);
  }

  // An interactive shell may have kept the terminal's foreground for itself.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  signal(SIGTTOU, SIG_DFL);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);

  TakeTerminal();
  shown_.Forget();
  CheckSize();
  return started;
}

void TerminalPlatform::Exit(int code) {
  Flush();
  printer_->Close();
  // A report that never reached the printer makes the run a failure.
  if (code == 0 && printer_->LostOutput()) code = 1;
  GiveBackTerminal(true);
  heap_.ReleaseAll();
  std::exit(code);
}

}  // namespace platform::terminal
