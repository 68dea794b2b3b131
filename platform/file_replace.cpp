#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/dos_names.h"

namespace platform {
namespace {

int IoResultOf(int error) {
  switch (error) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kIoAccessDenied;
    case EMFILE:
    case ENFILE: return kIoTooManyFiles;
    default: return kIoDiskWrite;
  }
}

bool WriteAll(int fd, const char* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    ssize_t n = ::pwrite(fd, bytes, count, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
    at += n;
  }
  return true;
}

// Copies the whole of `from` into `to`.
bool CopyAll(int from, int to) {
  std::vector<char> buffer(1 << 16);
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n), at)) return false;
    at += n;
  }
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string ReplacementCopyPath(const std::string& hostPath) {
  auto slash = hostPath.find_last_of('/');
  std::string dir = slash == std::string::npos ? "" : hostPath.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  return dir + "." + base + ".brinst-new";
}

int ReplaceFileBytes(const std::string& dosName, uint64_t position, const void* bytes,
                     std::size_t count) {
  char resolved[PATH_MAX];
  if (!::realpath(HostPath(dosName).c_str(), resolved)) return IoResultOf(errno);
  const std::string target = resolved;

  int original = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (original < 0) return IoResultOf(errno);
  struct stat st;
  if (::fstat(original, &st) != 0) {
    int rc = IoResultOf(errno);
    ::close(original);
    return rc;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(original);
    return kIoAccessDenied;
  }
  // The rename needs only the folder's permission; the file's own still counts.
  // (A running executable may answer "text busy", which is no refusal here.)
  if (::access(target.c_str(), W_OK) != 0 && errno != ETXTBSY) {
    int rc = IoResultOf(errno);
    ::close(original);
    return rc;
  }

  // A copy left by an interrupted run is stale: start afresh.
  const std::string copy = ReplacementCopyPath(target);
  ::unlink(copy.c_str());
  int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    int rc = IoResultOf(errno);
    ::close(original);
    return rc;
  }
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(copy.c_str());
    return IoResultOf(error);
  };

  bool copied = CopyAll(original, fd);
  int copyError = errno;
  ::close(original);
  if (!copied) return fail(copyError);
  if (count > 0 &&
      !WriteAll(fd, static_cast<const char*>(bytes), count, static_cast<off_t>(position)))
    return fail(errno);
  if (::fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
  // Keep the owner where we may (as root); otherwise the copy is ours, as before
  // for every file we may write.
  if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not permitted: keep our own */ }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(copy.c_str());
    return IoResultOf(error);
  }
  if (::rename(copy.c_str(), target.c_str()) != 0) {
    int error = errno;
    ::unlink(copy.c_str());
    return IoResultOf(error);
  }
  // The rename itself reaches the disk with the folder.
  int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return kIoOk;
}

}  // namespace platform
