#include "platform/output_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/host_paths.h"
#include "platform/temporary_names.h"

namespace platform {
namespace {

// The descriptor that a name of the system stands for: /dev/stdout is 1, /dev/fd/N
// and /proc/self/fd/N are N (only while it is open); -1 for any other name.
int InheritedDescriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                   std::string("/proc/thread-self/fd/"), own}) {
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
    int fd = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9' || fd > 100000) return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1;
  }
  return -1;
}

// The path with its folder from the root and without symbolic links in the folder,
// for a file that may not exist yet.
std::string CanonicalName(const std::string& path) {
  char folder[PATH_MAX];
  if (::realpath(FolderOf(path).c_str(), folder) == nullptr) return path;
  std::string f = folder;
  return (f == "/" ? f : f + "/") + NameOf(path);
}


// rename(2) with flags where the kernel and the file system have them: 0 on success.
int MoveName(const std::string& from, const std::string& to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

}  // namespace

std::string HostReason(int error) { return std::strerror(error); }

bool WriteWhole(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

OutputWhere WhereOutputGoes(const std::string& hostPath) {
  OutputWhere w;
  std::string p = hostPath.empty() ? std::string(".") : hostPath;
  for (int hop = 0; hop < 40; ++hop) {
    if (int fd = InheritedDescriptor(p); fd >= 0) {
      w.kind = OutputKind::kInherited;
      w.path = p;
      w.descriptor = fd;
      return w;
    }
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = ::readlink(p.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    target[n] = '\0';
    std::string next = target;
    p = next[0] == '/' ? next : FolderOf(p) + "/" + next;
  }
  w.path = p;
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) {
    w.exists = true;
    if (!S_ISREG(st.st_mode)) w.kind = OutputKind::kInPlace;
  }
  return w;
}

bool SameOutput(const std::string& hostPath1, const std::string& hostPath2) {
  OutputWhere a = WhereOutputGoes(hostPath1), b = WhereOutputGoes(hostPath2);
  struct stat sa, sb;
  if (a.kind == OutputKind::kInherited || b.kind == OutputKind::kInherited) {
    if (a.kind == b.kind && a.descriptor == b.descriptor) return true;
    int fa = a.kind == OutputKind::kInherited ? ::fstat(a.descriptor, &sa) : ::stat(a.path.c_str(), &sa);
    int fb = b.kind == OutputKind::kInherited ? ::fstat(b.descriptor, &sb) : ::stat(b.path.c_str(), &sb);
    return fa == 0 && fb == 0 && S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  if (a.exists && b.exists)
    return ::stat(a.path.c_str(), &sa) == 0 && ::stat(b.path.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return !a.exists && !b.exists && CanonicalName(a.path) == CanonicalName(b.path);
}

bool LockOutputFile(int fd) {
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0 || errno != EWOULDBLOCK;
}

// --- OutputSet ------------------------------------------------------------------------

OutputSet::~OutputSet() {
  Abandon();
  for (Output& o : outputs_)
    if (o.lockFd >= 0) ::close(o.lockFd);
}

bool OutputSet::Add(const std::string& hostPath, const std::string& shown, std::string& error,
                    bool mayReplace) {
  Output o;
  o.shown = shown;
  o.where = WhereOutputGoes(hostPath);
  o.keepOld = !mayReplace;
  if (o.keepOld && o.where.kind == OutputKind::kFile && o.where.exists) {
    error = shown + " exists";
    return false;
  }
  if (o.where.kind == OutputKind::kFile && o.where.exists) {
    // Held from now until the run ends: another program that writes the file is seen
    // at once, and none starts writing it meanwhile.
    o.lockFd = ::open(o.where.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (o.lockFd >= 0 && ::fstat(o.lockFd, &st) == 0) {
      o.dev = st.st_dev;
      o.ino = st.st_ino;
    }
    if (o.lockFd >= 0 && !LockOutputFile(o.lockFd)) {
      ::close(o.lockFd);
      error = shown + " is being written by another program; nothing was written to it";
      return false;
    }
  }
  outputs_.push_back(std::move(o));
  return true;
}

bool OutputSet::OpenTemp(Output& o, std::string& error) {
  if (o.tempFd >= 0) return true;
  static unsigned made = 0;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%s-%ld-%u.part", tag_.c_str(), static_cast<long>(::getpid()),
                ++made);
  o.temp = o.where.path + suffix;
  o.tempFd = MakeNotedTemporary(o.temp, [](std::string& name) {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  });
  if (o.tempFd >= 0) return true;
  int saved = errno;
  o.temp.clear();
  error = "can't write " + o.shown + ": " + HostReason(saved);
  return false;
}

// The temporary file removed after a failure, and the failure's words.
void OutputSet::DropTemp(Output& o, int reason, std::string& error) {
  if (o.tempFd >= 0) ::close(o.tempFd);
  o.tempFd = -1;
  ::unlink(o.temp.c_str());
  ForgetTemporary(o.temp);
  o.temp.clear();
  error = "can't write " + o.shown + ": " + HostReason(reason);
}

bool OutputSet::WriteTemp(Output& o, std::string_view bytes, std::string& error) {
  if (!OpenTemp(o, error)) return false;
  if (WriteWhole(o.tempFd, bytes)) return true;
  DropTemp(o, errno, error);
  return false;
}

// A full disk may be told only when the file is closed.
bool OutputSet::CloseTemp(Output& o, std::string& error) {
  int fd = o.tempFd;
  o.tempFd = -1;
  if (::close(fd) == 0) return true;
  DropTemp(o, errno, error);
  return false;
}

bool OutputSet::TakesAhead(std::size_t index) const {
  return index < outputs_.size() && outputs_[index].where.kind == OutputKind::kFile;
}

bool OutputSet::WriteAhead(std::size_t index, std::string_view bytes, std::string& error) {
  if (!TakesAhead(index)) return false;
  if (WriteTemp(outputs_[index], bytes, error)) return true;
  Abandon();
  return false;
}

bool OutputSet::WriteStream(Output& o, const std::string& bytes, std::string& error) {
  if (o.where.kind == OutputKind::kInherited) {
    if (WriteWhole(o.where.descriptor, bytes)) return true;
    error = "can't write " + o.shown + ": " + HostReason(errno);
    return false;
  }
  DosFile f;
  int rc = f.CreateHost(o.where.path);
  std::size_t written = 0;
  if (rc == kIoOk) rc = f.Write(bytes.data(), bytes.size(), written);
  int closed = f.Close();
  if (rc == kIoOk) rc = closed;
  if (rc == kIoOk) return true;
  error = "can't write " + o.shown + ": " + (f.Reason().empty() ? "nothing takes the bytes" : f.Reason());
  return false;
}

bool OutputSet::PlaceFiles(std::string& error) {
  std::size_t done = 0;
  std::string trouble;
  // From here a temporary name may hold an old file, exchanged for its new one: no
  // signal removes it any more.
  for (Output& o : outputs_)
    if (!o.temp.empty()) ForgetTemporary(o.temp);
  for (; done < outputs_.size(); ++done) {
    Output& o = outputs_[done];
    if (o.temp.empty()) continue;
    // A file that another program made or locked meanwhile is not ours to replace.
    int fd = ::open(o.where.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_dev != o.dev || st.st_ino != o.ino) &&
        !LockOutputFile(fd)) {
      ::close(fd);
      trouble = o.shown + " is being written by another program";
      break;
    }
    if (fd >= 0) ::close(fd);
    bool there = !o.keepOld && ::access(o.where.path.c_str(), F_OK) == 0;
    int rc = MoveName(o.temp, o.where.path, there ? RENAME_EXCHANGE : RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL && o.keepOld) {
      // A file system without the no-replace rename: a hard link never replaces.
      rc = ::link(o.temp.c_str(), o.where.path.c_str());
      if (rc == 0) {
        ::unlink(o.temp.c_str());
        o.temp.clear();
      }
    } else if (rc != 0 && errno == EINVAL) {
      // A file system without exchanges: the old file goes first (a file system that
      // flushes a file renamed over another would hold the run), then the new one.
      // This one cannot be put back.
      if (there) ::unlink(o.where.path.c_str());
      rc = ::rename(o.temp.c_str(), o.where.path.c_str());
      o.forGood = there;
      if (rc == 0) o.temp.clear();
    } else if (rc == 0) {
      o.exchanged = there;
      if (!there) o.temp.clear();
    }
    if (rc != 0) {
      trouble = "can't make " + o.shown + ": " + HostReason(errno);
      break;
    }
    o.placed = true;
  }
  if (trouble.empty()) {
    for (Output& o : outputs_)
      if (o.exchanged) ::unlink(o.temp.c_str());  // the old file, now under the temporary name
    for (Output& o : outputs_) o.temp.clear();
    return true;
  }
  // Put back what was moved, the last first.
  std::string kept;
  for (std::size_t i = done; i-- > 0;) {
    Output& o = outputs_[i];
    if (!o.placed) continue;
    bool back = !o.forGood && (o.exchanged ? MoveName(o.temp, o.where.path, RENAME_EXCHANGE) == 0
                                           : ::unlink(o.where.path.c_str()) == 0);
    if (back) {
      o.placed = o.exchanged = false;
    } else {
      kept += (kept.empty() ? "" : ", ") + o.shown;
    }
  }
  error = trouble + (kept.empty() ? "; no file was replaced" : "; placed all the same: " + kept);
  return false;
}

bool OutputSet::WriteAll(const std::vector<std::string>& bytes, std::string& error) {
  for (std::size_t i = 0; i < outputs_.size() && i < bytes.size(); ++i) {
    Output& o = outputs_[i];
    if (o.where.kind == OutputKind::kFile && !(WriteTemp(o, bytes[i], error) && CloseTemp(o, error))) {
      Abandon();
      return false;
    }
  }
  // Devices and FIFOs before the files are moved: one that takes nothing leaves the
  // old files in place.
  for (std::size_t i = 0; i < outputs_.size() && i < bytes.size(); ++i) {
    Output& o = outputs_[i];
    if (o.where.kind == OutputKind::kInPlace && !WriteStream(o, bytes[i], error)) {
      Abandon();
      return false;
    }
  }
  if (!PlaceFiles(error)) {
    Abandon();
    return false;
  }
  for (std::size_t i = 0; i < outputs_.size() && i < bytes.size(); ++i) {
    Output& o = outputs_[i];
    if (o.where.kind == OutputKind::kInherited && !WriteStream(o, bytes[i], error)) return false;
  }
  return true;
}

void OutputSet::Abandon() {
  for (Output& o : outputs_) {
    if (o.tempFd >= 0) ::close(o.tempFd);
    o.tempFd = -1;
    if (!o.temp.empty() && !o.placed) {
      ::unlink(o.temp.c_str());
      ForgetTemporary(o.temp);
    }
    if (!o.placed) o.temp.clear();
  }
}

}  // namespace platform
