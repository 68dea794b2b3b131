/*
 * Gets the bytes of a class file and decides by their kind whether they pass as they stand, go
 * through brimport or are refused with a reason. Both readers end in Source, which classifies the
 * bytes already read and hands a workbook or an export to Convert. ClassFileRefusal makes the same
 * decision earlier, at the file choice, and leaves its conversion in the single slot of Kept.
 * Convert takes that result once if the path and the file's stamp still match, else it runs
 * brimport.
 */
#include "platform/class_source.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/brimport_child.h"
#include "platform/dos_file.h"
#include "platform/dos_names.h"

namespace platform {

namespace {

// What brimport made at the file choice, kept for the reader of the same file.
struct Converted {
  std::string path;
  // Device, inode, size and modification time stand for the file's state; a change in one of them
  // makes the kept bytes stale.
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec changed{};
  std::string bytes;
};
Converted& Kept() {
  static Converted kept;
  return kept;
}

bool SameVersion(const Converted& c, const std::string& path, const struct stat& st) {
  return c.path == path && c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
         c.changed.tv_sec == st.st_mtim.tv_sec && c.changed.tv_nsec == st.st_mtim.tv_nsec;
}

bool ReadAt(void* context, uint64_t offset, std::size_t count, std::string& out) {
  int fd = *static_cast<int*>(context);
  out.resize(count);
  std::size_t have = 0;
  // pread may give fewer bytes than asked, so the loop goes on from where it stopped. A count of 0
  // is the end of the file, which only leaves out shorter and is no fault.
  while (have < count) {
    ssize_t n = ::pread(fd, out.data() + have, count - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return true;
}

int Refuse(WholeFileError* error, std::string reason) {
  if (error) {
    error->result = kIoAccessDenied;
    error->reason = std::move(reason);
  }
  return kIoAccessDenied;
}

// Turns a workbook's or an export's bytes into brimport's class file.
int Convert(const std::string& hostPath, std::string& bytes, WholeFileError* error,
            std::string* said) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return Refuse(error, "a workbook is read from its file, not from a pipe");
  Converted& kept = Kept();
  if (SameVersion(kept, hostPath, st)) {
    bytes = std::move(kept.bytes);
    // The bytes have been moved out, so the slot is emptied with them; a second read of the same
    // file runs brimport again.
    kept = Converted{};
    return kIoOk;
  }
  std::string made, reason;
  if (!ConvertWithBrimport(hostPath, made, reason, said)) return Refuse(error, reason);
  bytes = std::move(made);
  return kIoOk;
}

int Source(const std::string& hostPath, int read, std::string& bytes, FileKind& kind,
           WholeFileError* error, std::string* said = nullptr) {
  kind = FileKind::kClassText;
  if (read != kIoOk) {
    // A failed read leaves no bytes to classify; the size cap is the one failure that gets a kind
    // of its own, and only when error is given.
    if (error && error->tooBig) kind = FileKind::kTooBig;
    return read;
  }
  kind = KindOfBytes(bytes);
  std::string refusal = Refusal(kind);
  if (!refusal.empty()) {
    bytes.clear();
    return Refuse(error, refusal);
  }
  if (!ReadsThroughBrimport(kind)) return kIoOk;
  // Drops the workbook's raw bytes, so that a failed conversion leaves nothing a reader could take
  // for class text.
  bytes.clear();
  return Convert(hostPath, bytes, error, said);
}

}  // namespace

int ReadClassSource(const ResolvedName& name, std::string& bytes, WholeFileError* error) {
  int read = ReadWholeFile(name, bytes, error);
  if (name.device != DosDevice::kNone) return read;
  FileKind kind;
  return Source(name.hostPath, read, bytes, kind, error);
}

int ReadClassSourceHost(const std::string& hostPath, std::string& bytes, FileKind& kind,
                        WholeFileError* error, std::string* brimportSaid) {
  return Source(hostPath, ReadWholeHostFile(hostPath, bytes, error), bytes, kind, error,
                brimportSaid);
}

std::string ClassFileRefusal(const ResolvedName& name) {
  if (name.device != DosDevice::kNone) return "";
  const std::string& path = name.hostPath;
  // O_NONBLOCK keeps the open from waiting when the name is a pipe that has no writer yet.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "";  // the choice tells it cannot be found
  struct stat st;
  FileKind kind = FileKind::kClassText;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) kind = KindOf(ReadAt, &fd, static_cast<uint64_t>(st.st_size));
  ::close(fd);
  if (!regular) {
    // A pipe was read whole when it was found; its bytes wait for the reader.
    std::string bytes;
    if (PeekWholeFile(name, bytes) != kIoOk) return "";
    kind = KindOfBytes(bytes);
  }
  std::string refusal = Refusal(kind);
  if (!refusal.empty() || !ReadsThroughBrimport(kind)) return refusal;
  if (!regular) return "a workbook is read from its file, not from a pipe";
  Converted made;
  std::string reason;
  if (!ConvertWithBrimport(path, made.bytes, reason)) return reason;
  // The stamp comes from the fstat before the conversion, so a file changed while brimport ran no
  // longer matches in SameVersion.
  made.path = path;
  made.dev = st.st_dev;
  made.ino = st.st_ino;
  made.size = st.st_size;
  made.changed = st.st_mtim;
  Kept() = std::move(made);
  return "";
}

}  // namespace platform
