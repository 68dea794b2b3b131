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
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

namespace {

constexpr uint8_t kReady = kPrinterSelected | kPrinterNotBusy;              // 90h
constexpr uint8_t kFailed = kPrinterIoError | kPrinterSelected | kPrinterNotBusy;  // 98h
constexpr std::size_t kBufferSize = 4096;
constexpr int kWaitMs = 3000;       // the longest a report waits for a printer that takes nothing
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
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  ~FilePrinter() override { Close(); }
  uint8_t Status() override { return failure_.failed() ? kFailed : kReady; }
  uint8_t Write(uint8_t byte) override {
    if (failure_.failed()) return kFailed | kPrinterTimeOut;
    if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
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
    Flush();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void KeyRead() override { failure_.KeyRead(); }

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
};

class DevicePrinter : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) {}
  ~DevicePrinter() override { Close(); }

  uint8_t Status() override {
    if (failure_.failed()) return kFailed;
    if (!Open()) return openError_ == EACCES ? kPrinterIoError : 0;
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
    Flush(kCloseWaitMs);
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void KeyRead() override { failure_.KeyRead(); }

 private:
  bool Open() {
    if (fd_ >= 0) return true;
    fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) openError_ = errno;
    statusTime_ = -1000;
    return fd_ >= 0;
  }
  bool Flush(int waitMs) {
    if (fd_ < 0 || buffer_.empty()) return true;
    if (Drain(fd_, buffer_, waitMs)) return true;
    if (errno != EAGAIN) {
      failure_.Set();
      // A device that went away is opened again on the next try.
      close(fd_);
      fd_ = -1;
    }
    return false;
  }
  std::string path_;
  int fd_ = -1;
  int openError_ = 0;
  uint8_t status_ = kReady;
  long long statusTime_ = -1000;
  std::string buffer_;
  FailureFlag failure_;
};

class SpoolerPrinter : public PrinterPort {
 public:
  explicit SpoolerPrinter(std::string command) : command_(std::move(command)) {
    signal(SIGPIPE, SIG_IGN);  // a command that stops reading is an error, not our end
  }
  ~SpoolerPrinter() override { Close(); }

  uint8_t Status() override {
    ReapFinished();
    return failure_.failed() ? kFailed : kReady;
  }

  uint8_t Write(uint8_t byte) override {
    if (failure_.failed()) return kFailed | kPrinterTimeOut;
    if (fd_ < 0 && !StartJob()) return kFailed | kPrinterTimeOut;
    if (buffer_.size() >= kBufferSize && !Flush(kWaitMs))
      return (failure_.failed() ? kFailed : kReady) | kPrinterTimeOut;
    buffer_ += static_cast<char>(byte);
    return kReady;
  }

  void EndJob() override { FinishJob(kWaitMs); }
  void Close() override { FinishJob(kWaitMs); }
  void KeyRead() override { failure_.KeyRead(); }

 private:
  bool StartJob() {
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
    return true;
  }

  bool Flush(int waitMs) {
    if (fd_ < 0 || buffer_.empty()) return true;
    if (Drain(fd_, buffer_, waitMs)) return true;
    if (errno != EAGAIN) {
      // The command has stopped reading: the job is over and has failed.
      buffer_.clear();
      close(fd_);
      fd_ = -1;
      Wait(waitMs);
      failure_.Set();
    }
    return false;
  }

  void FinishJob(int waitMs) {
    if (fd_ < 0) return;
    Flush(waitMs);
    buffer_.clear();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    Wait(waitMs);
  }

  // Waits a bounded time for the command; one that takes longer finishes on its own.
  void Wait(int waitMs) {
    if (pid_ <= 0) return;
    long long until = NowMs() + waitMs;
    for (;;) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failure_.Set();
        pid_ = -1;
        return;
      }
      if (r < 0 && errno != EINTR) {
        pid_ = -1;
        return;
      }
      if (NowMs() >= until) break;
      usleep(5000);
    }
    stragglers_.push_back(pid_);
    pid_ = -1;
  }

  void ReapFinished() {
    for (std::size_t i = 0; i < stragglers_.size();) {
      int status = 0;
      if (waitpid(stragglers_[i], &status, WNOHANG) != 0) {
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) failure_.Set();
        stragglers_.erase(stragglers_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
  std::vector<pid_t> stragglers_;
  std::string buffer_;
  FailureFlag failure_;
};

}  // namespace

uint8_t BiosStatusFromLp(int lpStatus) {
  // The BIOS turns the error and acknowledge lines round and leaves the low bits clear.
  return static_cast<uint8_t>((lpStatus ^ 0x48) & 0xF8);
}

std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& setting) {
  if (setting.empty()) return std::make_unique<NoPrinter>();
  if (setting[0] == '|') return std::make_unique<SpoolerPrinter>(setting.substr(1));
  struct stat st;
  if (setting.rfind("/dev/", 0) == 0 || (stat(setting.c_str(), &st) == 0 && S_ISCHR(st.st_mode)))
    return std::make_unique<DevicePrinter>(setting);
  return std::make_unique<FilePrinter>(setting);
}

}  // namespace platform::terminal
