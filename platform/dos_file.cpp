#include "platform/dos_file.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/output_files.h"

namespace platform {
namespace {

int IoResultOf(int error, bool writing) {
  switch (error) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kIoAccessDenied;
    case EMFILE:
    case ENFILE: return kIoTooManyFiles;
    default: return writing ? kIoDiskWrite : kIoDiskRead;
  }
}

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// A FIFO whose reader left must fail the write, not end the program. A handler
// someone else installed is left alone.
void IgnoreBrokenPipes() {
  struct sigaction old{};
  if (sigaction(SIGPIPE, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) &&
      old.sa_handler == SIG_DFL)
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

DosFile::~DosFile() { Close(); }

int DosFile::Open(const std::string& dosName, int mode) {
  Close();
  switch (DeviceOf(dosName)) {
    case DosDevice::kPrinter:
      kind_ = Kind::kPrinter;
      reportStarted_ = false;
      return kIoOk;
    case DosDevice::kNull: kind_ = Kind::kNull; return kIoOk;
    case DosDevice::kNone: break;
  }
  // Opening never waits: a FIFO opened for reading that has no writer yet answers at
  // once. (Files for writing are opened by OpenOutput.)
  bool reading = (mode & O_ACCMODE) == O_RDONLY;
  int fd = ::open(HostPath(dosName).c_str(), mode | O_CLOEXEC | (reading ? O_NONBLOCK : 0));
  if (fd < 0) return IoResultOf(errno, !reading);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kIoAccessDenied;
  }
  waitForRoom_ = false;
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  kind_ = Kind::kHost;
  return kIoOk;
}

int DosFile::OpenRead(const std::string& dosName) { return Open(dosName, O_RDONLY); }
int DosFile::OpenReadWrite(const std::string& dosName) { return Open(dosName, O_RDWR); }
namespace {
// The output file that ClaimOutputFile opened, until Create takes it over.
DosFile Claimed;
}  // namespace

int DosFile::OpenOutput(const std::string& hostPath, bool empty) {
  Close();
  reason_.clear();
  OutputWhere where = WhereOutputGoes(hostPath);
  int fd = -1;
  if (where.kind == OutputKind::kInherited) {
    fd = ::fcntl(where.descriptor, F_DUPFD_CLOEXEC, 3);
  } else {
    // Never O_TRUNC: the lock comes first, so a file another program is writing is
    // never emptied under it.
    for (int attempt = 0; attempt < 3; ++attempt) {
      fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
      if (fd < 0) break;
      struct stat held, named;
      if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) break;
      if (!LockOutputFile(fd)) {
        ::close(fd);
        reason_ = "another program is writing it";
        return kIoLocked;
      }
      // A file renamed over the name meanwhile is the one to write.
      if (::stat(hostPath.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
          named.st_ino == held.st_ino)
        break;
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    int error = errno;
    // A FIFO or device with nothing on the other side answers "no such device".
    reason_ = error == ENXIO ? "nothing reads from it" : HostReason(error);
    return IoResultOf(error, true);
  }
  struct stat st;
  bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    reason_ = HostReason(EISDIR);
    return kIoAccessDenied;
  }
  bool regular = known && S_ISREG(st.st_mode);
  if (regular && empty && where.kind != OutputKind::kInherited && ::ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    reason_ = HostReason(error);
    return IoResultOf(error, true);
  }
  // An inherited descriptor is shared with the caller (a shell's terminal or pipe):
  // its flags stay as they were.
  waitForRoom_ = !regular && where.kind != OutputKind::kInherited;
  if (where.kind != OutputKind::kInherited) {
    if (regular) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
      // Its writes wait for room at most the printer's bounded wait.
      IgnoreBrokenPipes();
    }
  }
  fd_ = fd;
  kind_ = Kind::kHost;
  return kIoOk;
}

int DosFile::Create(const std::string& dosName) {
  switch (DeviceOf(dosName)) {
    case DosDevice::kPrinter:
    case DosDevice::kNull: return Open(dosName, O_WRONLY);
    case DosDevice::kNone: break;
  }
  std::string host = HostPath(dosName);
  if (Claimed.IsOpen()) {
    struct stat held, named;
    if (::fstat(Claimed.fd_, &held) == 0 && ::stat(host.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      Close();
      reason_.clear();
      std::swap(fd_, Claimed.fd_);
      std::swap(kind_, Claimed.kind_);
      waitForRoom_ = Claimed.waitForRoom_;
      if (S_ISREG(held.st_mode) && ::ftruncate(fd_, 0) != 0) {
        reason_ = HostReason(errno);
        Close();
        return kIoDiskWrite;
      }
      return kIoOk;
    }
  }
  return OpenOutput(host, true);
}

int ClaimOutputFile(const std::string& dosName, std::string& reason) {
  Claimed.Close();
  if (DeviceOf(dosName) != DosDevice::kNone) return kIoOk;
  int rc = Claimed.OpenOutput(HostPath(dosName), false);
  reason = Claimed.Reason();
  return rc;
}

int DosFile::Read(void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  switch (kind_) {
    case Kind::kClosed: return kIoNotOpen;
    case Kind::kPrinter: return kIoAccessDenied;
    case Kind::kNull: return kIoOk;
    case Kind::kHost: break;
  }
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = ::read(fd_, bytes + got, count - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kIoDiskRead;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return kIoOk;
}

int DosFile::Write(const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  switch (kind_) {
    case Kind::kClosed: return kIoNotOpen;
    case Kind::kNull: written = count; return kIoOk;
    case Kind::kPrinter: {
      // The DOS printer device: a byte that does not go out is a write fault. The first
      // bytes start a report (a printer found on demand is found now).
      Platform& p = Current();
      if (!reportStarted_ && count > 0) {
        p.PrinterStartReport();
        reportStarted_ = true;
      }
      while (written < count) {
        uint8_t status = p.PrinterWrite(bytes[written]);
        if (status & (kPrinterTimeOut | kPrinterIoError | kPrinterOutOfPaper))
          return kIoDeviceWriteFault;
        ++written;
      }
      return kIoOk;
    }
    case Kind::kHost: break;
  }
  long long lastProgress = NowMs();
  while (written < count) {
    ssize_t n = ::write(fd_, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && waitForRoom_) {
        // A reader that takes nothing for the whole bounded wait is a write fault; the
        // caller tells the user, who may try again.
        long long left = lastProgress + kPrinterWaitMs - NowMs();
        if (left <= 0) return kIoDeviceWriteFault;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
        continue;
      }
      return errno == EBADF ? kIoNotOpen : kIoDiskWrite;
    }
    if (n == 0) return kIoDiskWrite;
    written += static_cast<std::size_t>(n);
    lastProgress = NowMs();
  }
  return kIoOk;
}

int DosFile::Seek(uint64_t position) {
  if (kind_ != Kind::kHost) return kind_ == Kind::kClosed ? kIoNotOpen : kIoOk;
  return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0 ? kIoDiskRead : kIoOk;
}

int DosFile::Size(uint64_t& size) {
  size = 0;
  if (kind_ != Kind::kHost) return kind_ == Kind::kClosed ? kIoNotOpen : kIoOk;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return kIoDiskRead;
  size = static_cast<uint64_t>(st.st_size);
  return kIoOk;
}

int DosFile::Close() {
  Kind was = kind_;
  kind_ = Kind::kClosed;
  if (was == Kind::kPrinter) {
    // The job goes to the printer; one that failed there has not been printed.
    Current().PrinterEndJob();
    return Current().PrinterJobStatus(false) == 0 ? kIoOk : kIoDeviceWriteFault;
  }
  if (was != Kind::kHost) return was == Kind::kClosed ? kIoNotOpen : kIoOk;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? kIoOk : kIoDiskWrite;
}

bool SameFile(const std::string& dosName1, const std::string& dosName2) {
  if (DeviceOf(dosName1) != DosDevice::kNone || DeviceOf(dosName2) != DosDevice::kNone)
    return false;
  struct stat a, b;
  return ::stat(HostPath(dosName1).c_str(), &a) == 0 && ::stat(HostPath(dosName2).c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool FileStamp(const ResolvedName& name, Clock& stamp) {
  stamp = Clock{};
  // A device is dated as the host file of its name.
  const std::string path = name.device == DosDevice::kNone ? name.hostPath : HostPath(name.dosName);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!ok) return false;
  stamp = LocalClock(st.st_mtime);
  if (stamp.year == 0) return false;
  // The DOS stamp holds seconds in steps of two.
  stamp.second = static_cast<uint16_t>(stamp.second / 2 * 2);
  return true;
}

}  // namespace platform
