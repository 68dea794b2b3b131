#include "print/pdf_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/host_paths.h"
#include "platform/output_files.h"
#include "platform/temporary_names.h"
#include "print/brprint_app.h"

namespace brprint {

namespace {

constexpr size_t kWriteBlock = 1 << 16;

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A temporary file with a name, in folder; the fallback where the file system has no
// unnamed files, and the way to replace a file.
int NamedTemporary(const std::string& folder, std::string& name) {
  std::string pattern = (std::filesystem::path(folder) / ".brprint-XXXXXX").string();
  return platform::MakeNotedTemporary(name, [&pattern](std::string& made) {
    int fd = mkstemp(pattern.data());
    if (fd >= 0) made = pattern;
    return fd;
  });
}

bool WritePending(PdfStore& s) {
  if (s.pending.empty()) return true;
  if (!platform::WriteWhole(s.fd, s.pending)) {
    s.error = Reason("cannot write " + s.where);
    return false;
  }
  s.pending.clear();
  return true;
}

}  // namespace

bool IsDevice(const std::string& path) {
  // /dev/stdout, /dev/fd/N and /proc/self/fd/N, or a link to one, stand for what the
  // caller opened, even when that is a file.
  if (platform::WhereOutputGoes(path).kind == platform::OutputKind::kInherited) return true;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

std::string ReplaceTarget(const std::string& path) {
  // A link to a file stays a link: the file it names is replaced.
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::string target = std::filesystem::weakly_canonical(path, ec).string();
  return ec ? path : target;
}

bool OpenFileStore(PdfStore& s, const std::string& path, bool replace) {
  std::string folder = platform::FolderOf(replace ? ReplaceTarget(path) : path);
  s.where = path;
  int first = 0;
  if (!replace) {
    s.fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, NewFileMode());
    if (s.fd >= 0) {
      s.unnamed = true;
      return true;
    }
    first = errno;
  }
  s.fd = NamedTemporary(folder, s.named);
  if (s.fd >= 0) {
    fchmod(s.fd, NewFileMode());
    return true;
  }
  if (first != 0 && first != EOPNOTSUPP && first != EISDIR && first != EINVAL) errno = first;
  s.error = Reason("cannot write " + path);
  return false;
}

void OpenSpool(PdfStore& s) { s.spool = true; }

bool Put(PdfStore& s, const unsigned char* data, size_t length) {
  if (!s.error.empty()) return false;
  s.pending.append(reinterpret_cast<const char*>(data), length);
  if (s.pending.size() < kWriteBlock) return true;
  if (s.fd < 0) {
    if (s.pending.size() <= kSpoolInMemory) return true;
    // A large PDF waits in an unnamed file of the temporary folder.
    const char* tmp = std::getenv("TMPDIR");
    for (std::string folder : {std::string(tmp != nullptr ? tmp : ""), std::string("/tmp")}) {
      if (folder.empty() || s.fd >= 0) continue;
      s.where = "a temporary file in " + folder;
      s.fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
      if (s.fd < 0) s.fd = NamedTemporary(folder, s.named);
      if (!s.named.empty()) {
        unlink(s.named.c_str());
        platform::ForgetTemporary(s.named);
        s.named.clear();
      }
    }
    if (s.fd < 0) {
      s.error = Reason("cannot make " + s.where);
      return false;
    }
  }
  return WritePending(s);
}

bool NameFileStore(PdfStore& s, const std::string& path, bool replace, std::string& written) {
  if (!s.error.empty() || !WritePending(s)) return false;
  if (replace) {
    // The new file takes the old one's place at once, with its permissions.
    std::string target = ReplaceTarget(path);
    struct stat st {};
    fchmod(s.fd, stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
    if (rename(s.named.c_str(), target.c_str()) != 0) {
      s.error = Reason("cannot write " + target);
      return false;
    }
    platform::ForgetTemporary(s.named);
    s.named.clear();
    written = target;
    return true;
  }
  std::string proc = "/proc/self/fd/" + std::to_string(s.fd);
  for (int number = 0; number < 100000; ++number) {
    std::string name = FreeOutputName(path, number);
    // Linking fails on a name that exists, so two jobs at once take two names.
    int rc = s.unnamed ? linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW)
                       : link(s.named.c_str(), name.c_str());
    if (rc == 0) {
      written = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // A file system without links (or no /proc): the name is made exclusively and
    // the PDF copied into it.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode());
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      s.error = Reason("cannot write " + name);
      return false;
    }
    bool ok = CopyStore(s, fd, s.error);
    ok = close(fd) == 0 && ok;
    if (!ok) {
      if (s.error.empty()) s.error = Reason("cannot write " + name);
      unlink(name.c_str());
      return false;
    }
    written = name;
    return true;
  }
  s.error = "no free name for " + path;
  return false;
}

bool CopyStore(PdfStore& s, int to, std::string& error) {
  if (s.fd < 0) {
    if (platform::WriteWhole(to, s.pending)) return true;
    error = std::strerror(errno);
    return false;
  }
  if (!WritePending(s)) {
    error = s.error;
    return false;
  }
  if (lseek(s.fd, 0, SEEK_SET) != 0) {
    error = std::strerror(errno);
    return false;
  }
  static char block[kWriteBlock];
  for (;;) {
    ssize_t n = read(s.fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (!platform::WriteWhole(to, std::string_view(block, static_cast<size_t>(n)))) {
      error = std::strerror(errno);
      return false;
    }
  }
}

void CloseStore(PdfStore& s) {
  if (s.fd >= 0) close(s.fd);
  if (!s.named.empty()) unlink(s.named.c_str());
  platform::ForgetTemporary(s.named);
  s = PdfStore{};
}

}  // namespace brprint
