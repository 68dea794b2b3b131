#include "platform/terminal/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/host_paths.h"
#include "platform/platform.h"

namespace platform::terminal {

namespace {

constexpr uint8_t kReady = kPrinterSelected | kPrinterNotBusy;              // 90h
constexpr uint8_t kFailed = kPrinterIoError | kPrinterSelected | kPrinterNotBusy;  // 98h
constexpr std::size_t kBufferSize = 4096;
constexpr int kWaitMs = kPrinterWaitMs;  // the longest a report waits for a printer that takes nothing
constexpr int kCloseWaitMs = 300;   // the same at the program's end

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Writes the buffer to a non-blocking descriptor, waiting at most `waitMs` without
// progress. False with errno set on an error; the bytes written are removed.
bool Drain(int fd, std::string& buffer, int waitMs) {
  long long lastProgress = NowMs();
  while (!buffer.empty()) {
    ssize_t n = write(fd, buffer.data(), buffer.size());
    if (n > 0) {
      buffer.erase(0, static_cast<std::size_t>(n));
      lastProgress = NowMs();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    long long left = lastProgress + waitMs - NowMs();
    if (left <= 0) {
      errno = EAGAIN;
      return false;
    }
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  return true;
}

// Keeps the program alive when a command or a FIFO stops reading: the write fails with
// EPIPE instead. A handler someone else installed is left alone.
void IgnoreBrokenPipes() {
  struct sigaction old{};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
      old.sa_handler == SIG_DFL)
    signal(SIGPIPE, SIG_IGN);
}

// Waits at most `waitMs` for the child; true with its status when it ended.
bool WaitChild(pid_t pid, int waitMs, int& status) {
  long long until = NowMs() + waitMs;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) {
      status = 0;  // collected elsewhere: nothing to say about it
      return true;
    }
    if (NowMs() >= until) return false;
    usleep(2000);
  }
}

bool EndedWell(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

class NoPrinter : public PrinterPort {
 public:
  uint8_t Status() override { return 0; }  // not selected, busy
  uint8_t Write(uint8_t) override { return kPrinterTimeOut; }
};

// Failures stay in the status until the user has pressed a key.
class FailureFlag {
 public:
  void Set() { failed_ = true; }
  void KeyRead() { failed_ = false; }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

class FilePrinter : public PrinterPort {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) { IgnoreBrokenPipes(); }
  ~FilePrinter() override { Close(); }
  uint8_t Status() override { return failure_.failed() ? kFailed : kReady; }
  uint8_t Write(uint8_t byte) override {
    if (failure_.failed()) return kFailed | kPrinterTimeOut;
    // Without blocking: a FIFO put here meanwhile must not hold the program.
    if (fd_ < 0)
      fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                 0644);
    if (fd_ < 0) {
      failure_.Set();
      return kFailed | kPrinterTimeOut;
    }
    buffer_ += static_cast<char>(byte);
    if (buffer_.size() >= kBufferSize && !Flush()) return kFailed;  // the byte is in the buffer
    return kReady;
  }
  void EndJob() override { Flush(); }
  void Close() override {
    if (!Flush() || failure_.failed()) lost_ = lost_ || !buffer_.empty();
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void KeyRead() override { failure_.KeyRead(); }
  uint8_t JobStatus(bool) override { return failure_.failed() ? kFailed : 0; }
  void GiveUp() override {
    if (!buffer_.empty()) lost_ = true;
    buffer_.clear();
  }
  bool LostOutput() const override { return lost_; }

 private:
  bool Flush() {
    if (fd_ < 0 || buffer_.empty()) return true;
    if (Drain(fd_, buffer_, kWaitMs)) return true;
    failure_.Set();
    return false;
  }
  std::string path_;
  int fd_ = -1;
  std::string buffer_;
  FailureFlag failure_;
  bool lost_ = false;
};

class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) { IgnoreBrokenPipes(); }
  ~DevicePrinter() override { Close(); }

  uint8_t Status() override {
    if (failure_.failed()) return kFailed;
    if (!Open()) return openError_ == EACCES ? kPrinterIoError : 0;
    if (stalled_) {
      // The device took nothing for the whole bounded wait: busy, until it takes some.
      Flush(0);
      if (buffer_.size() >= kBufferSize) return failure_.failed() ? kFailed : kStalled;
      stalled_ = false;
    }
    long long now = NowMs();
    // Asking a USB printer costs a round trip: the answer is kept for a moment.
    if (now - statusTime_ < 100) return status_;
    int lp = 0;
    if (ioctl(fd_, LPGETSTATUS, &lp) == 0)
      status_ = BiosStatusFromLp(lp);
    else
      status_ = (errno == ENOTTY || errno == EINVAL) ? kReady : kFailed;  // no status: ask the writes
    statusTime_ = now;
    return status_;
  }

  uint8_t Write(uint8_t byte) override {
    if (!Open()) return Status() | kPrinterTimeOut;
    if (buffer_.size() >= kBufferSize && !Flush(kWaitMs)) return Status() | kPrinterTimeOut;
    buffer_ += static_cast<char>(byte);
    return status_ ? status_ : kReady;
  }

  void EndJob() override { Flush(kWaitMs); }
  void Close() override {
    // The reset at the end goes without a status test: a device that has gone or does
    // not take it costs a moment at most.
    Flush(kCloseWaitMs);
    if (failure_.failed() && !buffer_.empty()) lost_ = true;
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void KeyRead() override { failure_.KeyRead(); }
  uint8_t JobStatus(bool) override {
    if (failure_.failed()) return kFailed;
    if (buffer_.empty()) return 0;
    return static_cast<uint8_t>(Status() | kPrinterTimeOut);  // bytes it did not take in time
  }
  void GiveUp() override {
    if (!buffer_.empty()) lost_ = true;
    buffer_.clear();
    stalled_ = false;
  }
  bool LostOutput() const override { return lost_; }

 private:
  static constexpr uint8_t kStalled = kPrinterSelected;  // on line, busy

  bool Open() {
    if (fd_ >= 0) return true;
    // Without blocking: a FIFO with no reader, or a device that is not ready, answers
    // at once (ENXIO: "not selected, busy").
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) openError_ = errno;
    statusTime_ = -1000;
    return fd_ >= 0;
  }
  bool Flush(int waitMs) {
    if (fd_ < 0 || buffer_.empty()) return true;
    if (Drain(fd_, buffer_, waitMs)) {
      stalled_ = false;
      return true;
    }
    if (errno != EAGAIN) {
      failure_.Set();
      // A device that went away (or a FIFO whose reader left) is opened again on the
      // next try.
      close(fd_);
      fd_ = -1;
      stalled_ = false;
    } else if (waitMs > 0) {
      stalled_ = true;
    }
    return false;
  }
  std::string path_;
  int fd_ = -1;
  int openError_ = 0;
  uint8_t status_ = kReady;
  long long statusTime_ = -1000;
  std::string buffer_;
  bool stalled_ = false;
  FailureFlag failure_;
  bool lost_ = false;
};

// Each report is one job: the command gets the report's bytes on its standard input.
// The job's bytes are kept until its command has ended well, so a job whose command
// failed (stopped reading, ended non-zero or by a signal) is sent again whole once the
// user has seen the trouble and pressed a key.
class SpoolerPrinter : public PrinterPort {
 public:
  explicit SpoolerPrinter(std::string command) : command_(std::move(command)) {
    IgnoreBrokenPipes();
  }
  ~SpoolerPrinter() override { Close(); }

  uint8_t Status() override {
    Collect(false);
    if (failure_.failed()) return kFailed;
    // A command that has not taken the last bytes is a busy printer; each look gives
    // it the chance to take them.
    if (fd_ >= 0 && job_.size() - sent_ >= kBufferSize && !Pump(0)) {
      return failure_.failed() ? kFailed : kPrinterSelected;
    }
    return kReady;
  }

  uint8_t Write(uint8_t byte) override {
    Collect(false);
    if (failure_.failed()) return kFailed | kPrinterTimeOut;
    if (hasFailedJob_) {
      // A new report while the last one waits to be sent again: that one is lost.
      failedJob_.clear();
      hasFailedJob_ = false;
      lost_ = true;
    }
    // A command that failed in mid-job starts again with the whole job.
    if (fd_ < 0 && !StartCommand()) return kFailed | kPrinterTimeOut;
    if (job_.size() - sent_ >= kBufferSize && !Pump(kWaitMs))
      return (failure_.failed() ? kFailed : kPrinterSelected) | kPrinterTimeOut;
    job_ += static_cast<char>(byte);
    return kReady;
  }

  void EndJob() override { FinishJob(); }

  void Close() override {
    if (closed_) return;
    FinishJob();
    if (failure_.failed() && (hasFailedJob_ || !job_.empty())) lost_ = true;
    failedJob_.clear();
    hasFailedJob_ = false;
    if (fd_ >= 0) {
      close(fd_);
      fd_ = -1;
    }
    if (!job_.empty()) lost_ = true;
    job_.clear();
    if (pid_ > 0) stragglers_.push_back({pid_, true});
    pid_ = -1;
    // The commands still running are given a moment; those that go on are left to
    // finish on their own and are no failure.
    long long until = NowMs() + kCloseWaitMs;
    while (!stragglers_.empty() && NowMs() < until) {
      Collect(true);
      if (!stragglers_.empty()) usleep(2000);
    }
    Collect(true);
    closed_ = true;
  }

  void KeyRead() override { failure_.KeyRead(); }

  uint8_t JobStatus(bool waitForRunning) override {
    if (waitForRunning) {
      long long until = NowMs() + kWaitMs;
      while (!stragglers_.empty() && NowMs() < until) {
        Collect(false);
        if (!stragglers_.empty()) usleep(2000);
      }
    }
    Collect(false);
    return failure_.failed() ? kFailed : 0;
  }

  void GiveUp() override {
    Collect(false);
    if (!job_.empty() || hasFailedJob_) lost_ = true;
    failedJob_.clear();
    hasFailedJob_ = false;
    job_.clear();
    sent_ = 0;
    // A command that still reads would print half a report: it is stopped.
    if (fd_ >= 0) StopCommand();
  }

  bool LostOutput() const override { return lost_; }

 private:
  struct Running {
    pid_t pid;
    bool ignore;  // its end says nothing about a job (it was stopped, or failed already)
  };

  bool StartCommand() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      failure_.Set();
      return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      failure_.Set();
      return false;
    }
    if (pid == 0) {
      // The command's own output would land on the program's screen.
      int null = open("/dev/null", O_RDWR);
      dup2(fds[0], 0);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      signal(SIGPIPE, SIG_DFL);
      execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[0]);
    fd_ = fds[1];
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    sent_ = 0;
    return true;
  }

  // Writes what the command has not had yet, waiting at most `waitMs` without
  // progress. A command that stopped reading has failed the job.
  bool Pump(int waitMs) {
    if (fd_ < 0) return false;
    std::string rest = job_.substr(sent_);
    std::size_t before = rest.size();
    bool ok = Drain(fd_, rest, waitMs);
    sent_ += before - rest.size();
    if (ok || errno == EAGAIN) return ok;
    Broken();
    return false;
  }

  // Ends the running command's job unfinished; its status is still collected.
  void StopCommand() {
    close(fd_);
    fd_ = -1;
    kill(pid_, SIGTERM);
    stragglers_.push_back({pid_, true});
    pid_ = -1;
  }

  // The command failed before the job ended: the job waits, whole, for a new start.
  void Broken() {
    close(fd_);
    fd_ = -1;
    int status;
    if (!WaitChild(pid_, kCloseWaitMs, status)) stragglers_.push_back({pid_, true});
    pid_ = -1;
    sent_ = 0;
    failure_.Set();
  }

  void FinishJob() {
    Collect(false);
    if (failure_.failed()) return;  // the trouble stands until the user has seen it
    if (hasFailedJob_) {
      // Sent again whole, after the user has fixed what was wrong.
      job_ = std::move(failedJob_);
      failedJob_.clear();
      hasFailedJob_ = false;
    }
    if (job_.empty() && fd_ < 0) return;
    if (fd_ < 0 && !StartCommand()) return;
    if (!Pump(kWaitMs)) {
      // The command takes nothing more: rather no report than half a report.
      if (fd_ >= 0) StopCommand();
      Failed();
      return;
    }
    close(fd_);
    fd_ = -1;
    int status;
    if (!WaitChild(pid_, kWaitMs, status)) {
      // Still at work: it finishes on its own, and its end is collected later.
      stragglers_.push_back({pid_, false});
      pid_ = -1;
      job_.clear();
      return;
    }
    pid_ = -1;
    if (EndedWell(status)) {
      job_.clear();
      return;
    }
    Failed();
  }

  void Failed() {
    failedJob_ = std::move(job_);
    job_.clear();
    sent_ = 0;
    hasFailedJob_ = true;
    failure_.Set();
  }

  // Collects the commands that ended after their bounded wait. One that failed is
  // trouble; its job is lost, since its bytes were let go with it.
  void Collect(bool atEnd) {
    for (std::size_t i = 0; i < stragglers_.size();) {
      int status = 0;
      pid_t r = waitpid(stragglers_[i].pid, &status, WNOHANG);
      if (r == 0) {
        ++i;
        continue;
      }
      if (r == stragglers_[i].pid && !stragglers_[i].ignore && !EndedWell(status)) {
        lost_ = true;
        if (!atEnd) failure_.Set();
      }
      stragglers_.erase(stragglers_.begin() + static_cast<long>(i));
    }
  }

  std::string command_;
  int fd_ = -1;          // the command's input, while the job is written
  pid_t pid_ = -1;
  std::string job_;      // every byte of the current job
  std::size_t sent_ = 0; // how many of them the current command has had
  std::string failedJob_;
  bool hasFailedJob_ = false;
  std::vector<Running> stragglers_;
  FailureFlag failure_;
  bool lost_ = false;
  bool closed_ = false;
};

// The spooler's default destination, found when the first report starts (never at
// start-up); without one there is no printer, and the next report asks again.
class DefaultPrinter : public PrinterPort {
 public:
  uint8_t Status() override { return inner_ ? inner_->Status() : 0; }
  uint8_t Write(uint8_t byte) override { return inner_ ? inner_->Write(byte) : kPrinterTimeOut; }
  void EndJob() override {
    if (inner_) inner_->EndJob();
  }
  void Close() override {
    if (inner_) inner_->Close();
  }
  void KeyRead() override {
    if (inner_) inner_->KeyRead();
  }
  void StartReport() override {
    if (!inner_) {
      std::string destination = SpoolerDefaultDestination();
      if (!destination.empty())
        inner_ = std::make_unique<SpoolerPrinter>(DefaultSpoolerCommand(destination));
    }
    if (inner_) inner_->StartReport();
  }
  uint8_t JobStatus(bool waitForRunning) override {
    return inner_ ? inner_->JobStatus(waitForRunning) : 0;
  }
  void GiveUp() override {
    if (inner_) inner_->GiveUp();
  }
  bool LostOutput() const override { return inner_ && inner_->LostOutput(); }

 private:
  std::unique_ptr<PrinterPort> inner_;
};

std::string ShellQuote(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

uint8_t BiosStatusFromLp(int lpStatus) {
  // The BIOS turns the error and acknowledge lines round and leaves the low bits clear.
  return static_cast<uint8_t>((lpStatus ^ 0x48) & 0xF8);
}

std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& setting) {
  if (setting.empty()) return std::make_unique<NoPrinter>();
  if (setting[0] == '|') return std::make_unique<SpoolerPrinter>(setting.substr(1));
  struct stat st;
  if (setting.rfind("/dev/", 0) == 0 ||
      (stat(setting.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))))
    return std::make_unique<DevicePrinter>(setting);
  return std::make_unique<FilePrinter>(setting);
}

std::unique_ptr<PrinterPort> MakePrinterPortFromEnvironment() {
  const char* setting = std::getenv("BRAX_PRINTER");
  if (setting == nullptr) return std::make_unique<DefaultPrinter>();
  return MakePrinterPort(setting);
}

std::string SpoolerDefaultDestination() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return "";
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 2);
    }
    dup2(fds[1], 1);
    signal(SIGPIPE, SIG_DFL);
    setenv("LC_ALL", "C", 1);  // the answer is read in English
    execlp("lpstat", "lpstat", "-d", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  // A spooler that does not answer within the printer's bounded wait has no default.
  std::string answer;
  long long until = NowMs() + kWaitMs;
  for (;;) {
    long long left = until - NowMs();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buf[512];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (answer.size() < 65536) answer.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status;
  if (!WaitChild(pid, 100, status)) {
    kill(pid, SIGKILL);
    WaitChild(pid, 1000, status);
    return "";
  }
  static const std::string kPrefix = "system default destination:";
  std::size_t at = answer.find(kPrefix);
  if (at == std::string::npos) return "";
  std::size_t begin = answer.find_first_not_of(" \t", at + kPrefix.size());
  if (begin == std::string::npos) return "";
  std::size_t end = answer.find_first_of("\r\n", begin);
  std::string name = answer.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  return name;
}

std::string DefaultSpoolerCommand(const std::string& destination) {
  std::string program = "brprint";
  if (std::string folder = OwnHostFolder(); !folder.empty()) {
    std::string beside = folder + "/brprint";
    if (access(beside.c_str(), X_OK) == 0) program = beside;
  }
  return ShellQuote(program) + " --lp=" + ShellQuote(destination);
}

}  // namespace platform::terminal
