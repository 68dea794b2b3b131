#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/dos_names.h"

namespace platform {

namespace {

// A refused stream is remembered this long, so that the tries of one search (the
// name, then the short name in the current folder, then along PATH) wait once, while
// a name typed again later gets a fresh wait.
constexpr long long kRefusalMemoryMs = 2000;

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

struct Kept {
  dev_t dev;
  ino_t ino;
  int result;  // kIoOk: `bytes` wait for their reader
  std::string reason;
  bool tooBig;
  std::string bytes;
  long long at;
};
std::vector<Kept>& KeptStreams() {
  static std::vector<Kept> kept;
  return kept;
}

int OpenResultOf(int error) {
  switch (error) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EMFILE:
    case ENFILE: return kIoTooManyFiles;
    default: return kIoAccessDenied;
  }
}

int Fail(WholeFileError* error, int result, std::string reason) {
  if (error) {
    error->result = result;
    error->reason = std::move(reason);
  }
  return result;
}

int TooBig(WholeFileError* error) {
  Fail(error, kIoAccessDenied, TooBigReason());
  if (error) error->tooBig = true;
  return kIoAccessDenied;
}

int ReadRegular(int fd, const struct stat& st, std::string& bytes, WholeFileError* error) {
  // A huge file (a sparse one of 64 GB costs nothing on the disk) is refused at once.
  if (st.st_size > static_cast<off_t>(kMaxClassFileBytes)) return TooBig(error);
  // A regular file never blocks; the flag goes so that reads behave as usual.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Read straight into the result, with room for one byte more than the file had, so
  // that the read that finds the end needs no more room. A file that grows while it
  // is read stops at the cap too.
  std::size_t have = 0;
  bytes.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536);
  for (;;) {
    if (have == bytes.size()) {
      if (have > kMaxClassFileBytes) {
        bytes.clear();
        return TooBig(error);
      }
      bytes.resize(std::min(bytes.size() * 2, kMaxClassFileBytes + 1));
    }
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) bytes.resize(have);
    if (n < 0) return Fail(error, kIoDiskRead, std::strerror(errno));
    if (n == 0) return kIoOk;
    have += static_cast<std::size_t>(n);
  }
}

// A descriptor opened without blocking, read to its end with a bounded wait for each
// piece and a bound on the whole.
int ReadStream(int fd, std::string& bytes, WholeFileError* error, int waitMs) {
  char chunk[65536];
  long long lastProgress = NowMs();
  for (;;) {
    long long left = lastProgress + waitMs - NowMs();
    if (left <= 0)
      return Fail(error, kIoAccessDenied,
                  "nothing arrived within " + std::to_string((waitMs + 999) / 1000) + " s");
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Fail(error, kIoAccessDenied, std::strerror(errno));
    if (ready == 0) continue;  // the bound is checked above
    if (p.revents & POLLNVAL) return Fail(error, kIoAccessDenied, "not readable");
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n < 0) return Fail(error, kIoAccessDenied, std::strerror(errno));
    if (n == 0) return kIoOk;  // the writer is done (poll waits until one has come)
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxClassFileBytes) return TooBig(error);
    bytes.append(chunk, static_cast<std::size_t>(n));
    lastProgress = NowMs();
  }
}

// Reads the host file whole. `keep`: a stream's bytes (or its refusal) are kept for
// the next read instead of being handed out.
int ReadHost(const std::string& path, std::string& bytes, WholeFileError* error, int waitMs,
             bool keep) {
  bytes.clear();
  if (error) *error = WholeFileError{};
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A stream read before (or refused a moment ago) answers from what was kept.
    auto& kept = KeptStreams();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->dev != st.st_dev || it->ino != st.st_ino) continue;
      if (it->result != kIoOk && NowMs() - it->at > kRefusalMemoryMs) {
        kept.erase(it);
        break;
      }
      int result = it->result;
      if (result != kIoOk) {
        Fail(error, result, it->reason);
        if (error) error->tooBig = it->tooBig;
      } else if (keep) {
        bytes = it->bytes;
      } else {
        bytes = std::move(it->bytes);
        kept.erase(it);
      }
      return result;
    }
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Fail(error, OpenResultOf(errno), std::strerror(errno));
  int result;
  if (fstat(fd, &st) != 0) {
    result = Fail(error, kIoDiskRead, std::strerror(errno));
  } else if (S_ISDIR(st.st_mode)) {
    result = Fail(error, kIoAccessDenied, std::strerror(EISDIR));
  } else if (S_ISREG(st.st_mode)) {
    result = ReadRegular(fd, st, bytes, error);
  } else {
    result = ReadStream(fd, bytes, error, waitMs);
    if (result != kIoOk) bytes.clear();
    if (keep || result != kIoOk) {
      auto& kept = KeptStreams();
      if (kept.size() >= 8) kept.erase(kept.begin());
      kept.push_back(Kept{st.st_dev, st.st_ino, result, error ? error->reason : std::string(),
                          error && error->tooBig, bytes, NowMs()});
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

std::string TooBigReason() {
  return "more than " + std::to_string(kMaxClassFileBytes >> 20) + " MB";
}

int ReadWholeHostFile(const std::string& hostPath, std::string& bytes, WholeFileError* error,
                      int waitMs) {
  return ReadHost(hostPath, bytes, error, waitMs, false);
}

namespace {

int ReadDos(const ResolvedName& name, std::string& bytes, WholeFileError* error, int waitMs,
            bool keep) {
  bytes.clear();
  switch (name.device) {
    case DosDevice::kNull: return kIoOk;
    case DosDevice::kPrinter: return Fail(error, kIoAccessDenied, "the printer cannot be read");
    case DosDevice::kNone: break;
  }
  return ReadHost(name.hostPath, bytes, error, waitMs, keep);
}

}  // namespace

int ReadWholeFile(const std::string& dosName, std::string& bytes, WholeFileError* error,
                  int waitMs) {
  return ReadDos(Resolve(dosName), bytes, error, waitMs, false);
}

int ReadWholeFile(const ResolvedName& name, std::string& bytes, WholeFileError* error, int waitMs) {
  return ReadDos(name, bytes, error, waitMs, false);
}

int PeekWholeFile(const ResolvedName& name, std::string& bytes, WholeFileError* error) {
  return ReadDos(name, bytes, error, kStreamWaitMs, true);
}

bool FileReadable(const std::string& dosName, int waitMs) { return FileReadable(Resolve(dosName), waitMs); }

bool FileReadable(const ResolvedName& name, int waitMs) {
  if (name.device == DosDevice::kNone) {
    const std::string& path = name.hostPath;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) {
      // The name is found already: the file is only opened, as DosFile would open it.
      int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }
    std::string bytes;
    WholeFileError error;
    return ReadHost(path, bytes, &error, waitMs, true) == kIoOk;
  }
  DosFile file;
  if (file.OpenRead(name.dosName) != kIoOk) return false;
  file.Close();
  return true;
}

void ForgetStreams() { KeptStreams().clear(); }

}  // namespace platform
