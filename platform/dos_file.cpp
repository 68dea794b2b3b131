#include "platform/dos_file.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"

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

}  // namespace

DosFile::~DosFile() { Close(); }

int DosFile::Open(const std::string& dosName, int mode) {
  Close();
  switch (DeviceOf(dosName)) {
    case DosDevice::kPrinter: kind_ = Kind::kPrinter; return kIoOk;
    case DosDevice::kNull: kind_ = Kind::kNull; return kIoOk;
    case DosDevice::kNone: break;
  }
  // Opening for reading never waits: a FIFO without a writer would hold the open.
  bool reading = (mode & O_ACCMODE) == O_RDONLY;
  int fd = ::open(HostPath(dosName).c_str(), mode | O_CLOEXEC | (reading ? O_NONBLOCK : 0), 0666);
  if (fd < 0) return IoResultOf(errno, !reading);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kIoAccessDenied;
  }
  if (reading) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  kind_ = Kind::kHost;
  return kIoOk;
}

int DosFile::OpenRead(const std::string& dosName) { return Open(dosName, O_RDONLY); }
int DosFile::OpenReadWrite(const std::string& dosName) { return Open(dosName, O_RDWR); }
int DosFile::Create(const std::string& dosName) {
  return Open(dosName, O_WRONLY | O_CREAT | O_TRUNC);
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
      // The DOS printer device: a byte that does not go out is a write fault.
      Platform& p = Current();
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
  while (written < count) {
    ssize_t n = ::write(fd_, bytes + written, count - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kIoNotOpen : kIoDiskWrite;
    }
    if (n == 0) return kIoDiskWrite;
    written += static_cast<std::size_t>(n);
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
  if (was == Kind::kPrinter) Current().PrinterEndJob();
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

bool FileStamp(const std::string& dosName, Clock& stamp) {
  stamp = Clock{};
  int fd = ::open(HostPath(dosName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
