#include "import/output_file.h"

#include "platform/output_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brimport {

namespace {

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Reason() { return std::strerror(errno); }

std::string TempBeside(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + base + ".brimport-" + std::to_string(getpid());
}

// Renames the finished temporary file onto the target: over an old file only with
// `force`, else only where none is (checked by the kernel, not before).
bool Place(const std::string& temp, const std::string& target, bool force, bool& exists) {
  exists = false;
  if (force) return ::rename(temp.c_str(), target.c_str()) == 0;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) {
    exists = true;
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link never replaces.
  if (::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return true;
  }
  exists = errno == EEXIST;
  return false;
}

}  // namespace

WriteResult WriteOutputWith(const std::string& path, bool force, std::string& error,
                            const std::function<bool(const std::string& temp)>& make) {
  // A symbolic link is followed, so that the rename lands beside its target and the
  // link stays.
  std::string target = platform::WhereOutputGoes(path).path;
  struct stat st;
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = path + " is a folder";
      return WriteResult::kFailed;
    }
    if (S_ISREG(st.st_mode) && !force) {
      error = path + " exists: give --force to replace it";
      return WriteResult::kExists;
    }
  }
  std::string temp = TempBeside(target);
  ::unlink(temp.c_str());
  if (!make(temp)) {
    ::unlink(temp.c_str());
    if (error.empty()) error = "can't write " + path;
    return WriteResult::kFailed;
  }
  bool exists = false;
  if (!Place(temp, target, force, exists)) {
    error = exists ? path + " exists: give --force to replace it" : "can't write " + path + ": " + Reason();
    ::unlink(temp.c_str());
    return exists ? WriteResult::kExists : WriteResult::kFailed;
  }
  return WriteResult::kWritten;
}

WriteResult WriteOutput(const std::string& path, const std::string& bytes, bool force, std::string& error) {
  error.clear();
  // "-", /dev/stdout, /dev/fd/N: the descriptor the program got, written as it is
  // (so that the shell's >> appends).
  const platform::OutputWhere where =
      path == "-" ? platform::OutputWhere{platform::OutputKind::kInherited, path, STDOUT_FILENO, true}
                  : platform::WhereOutputGoes(path);
  if (where.kind == platform::OutputKind::kInherited) {
    if (!WriteAll(where.descriptor, bytes)) {
      error = "can't write to " + (path == "-" ? std::string("standard output") : path) + ": " + Reason();
      return WriteResult::kFailed;
    }
    return WriteResult::kWritten;
  }
  // A device or a FIFO is written where it is (never renamed over).
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = "can't write " + path + ": " + Reason();
      return WriteResult::kFailed;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bool ok = WriteAll(fd, bytes);
    ok = ::close(fd) == 0 && ok;
    if (!ok) error = "can't write " + path + ": " + Reason();
    return ok ? WriteResult::kWritten : WriteResult::kFailed;
  }
  return WriteOutputWith(path, force, error, [&](const std::string& temp) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = "can't write " + path + ": " + Reason();
      return false;
    }
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) error = "can't write " + path + ": " + Reason();
    return ok;
  });
}

}  // namespace brimport
