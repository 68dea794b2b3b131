#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/dos_names.h"
#include "platform/host_paths.h"

namespace platform {
namespace {

int IoResultOf(int error, bool writing) {
  switch (error) {
    case ENOENT: return kIoFileNotFound;
    case ENOTDIR: return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kIoAccessDenied;
    case EMFILE:
    case ENFILE: return kIoTooManyFiles;
    default: return writing ? kIoDiskWrite : kIoDiskRead;
  }
}

// A host text (UTF-8 where it is valid) in code page 437, for the screen.
std::string ForScreen(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t ch = extra == 0 ? b : b & (0x3F >> extra);
    bool valid = b < 0x80 || (b >= 0xC2 && b <= 0xF4 && i + extra < text.size());
    for (int k = 1; valid && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      ch = (ch << 6) | (next & 0x3F);
    }
    int code = valid ? UnicodeToCp437(ch) : -1;
    out += code >= 0x20 ? static_cast<char>(code) : '?';
    i += valid ? 1 + extra : 1;
  }
  return out;
}

std::string TroubleLine(const char* doing, const std::string& path, int error) {
  return ForScreen(std::string(doing) + " " + path + ": " + std::strerror(error));
}

// The first trouble on the copy's side is kept; the copy goes, the reading goes on.
void DropCopy(PatchedCopy& c, int error) {
  if (c.writeResult == kIoOk) {
    c.writeResult = IoResultOf(error, true);
    c.trouble = TroubleLine("Can't write", c.target, error);
  }
  if (c.copy >= 0) {
    ::close(c.copy);
    ::unlink(c.copyPath.c_str());
    c.copy = -1;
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

// Reads up to count bytes at `at`; fewer only at the end of the file.
bool ReadAll(int fd, char* bytes, std::size_t count, off_t at, std::size_t& got) {
  got = 0;
  while (got < count) {
    ssize_t n = ::pread(fd, bytes + got, count - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool KernelCopy = true;

int ProgramFileSize(const std::string& dosName, uint64_t& size) {
  size = 0;
  const std::string path = HostPath(dosName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return IoResultOf(errno, false);
  if (S_ISDIR(st.st_mode)) return kIoAccessDenied;
  if (!S_ISREG(st.st_mode)) return kIoOk;  // holds no bytes to search; never opened
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return IoResultOf(errno, false);
  int rc = ::fstat(fd, &st) == 0 ? kIoOk : kIoDiskRead;
  ::close(fd);
  if (rc == kIoOk) size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  return rc;
}

bool IsRegularFileName(const std::string& dosName) {
  struct stat st;
  return ::stat(HostPath(dosName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int BeginPatchedCopy(const std::string& dosName, PatchedCopy& c) {
  c = PatchedCopy{};
  const std::string path = HostPath(dosName);
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) {
    int error = errno;
    c.trouble = TroubleLine("Can't read", path, error);
    return IoResultOf(error, false);
  }
  c.target = resolved;
  // Never waits: a FIFO put in the file's place is refused, not opened for a writer.
  c.original = ::open(c.target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  int error = 0;
  if (c.original < 0 || ::fstat(c.original, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    c.trouble = TroubleLine("Can't read", c.target, error);
    AbandonPatchedCopy(c);
    return error == EINVAL ? kIoAccessDenied : IoResultOf(error, false);
  }
  c.size = static_cast<uint64_t>(st.st_size);
  c.mode = st.st_mode & 07777;
  c.owner = st.st_uid;
  c.group = st.st_gid;

  // The rename needs only the folder's permission; the file's own still counts.
  // (A running executable may answer "text busy", which is no refusal here.)
  if (::access(c.target.c_str(), W_OK) != 0 && errno != ETXTBSY) {
    DropCopy(c, errno);
    return kIoOk;
  }
  // A name of its own, made by this run alone: another run's copy is never touched.
  std::string name = FolderOf(c.target) + "/." + NameOf(c.target) + ".brinst-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  c.copy = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (c.copy < 0) {
    DropCopy(c, errno);
    return kIoOk;
  }
  c.copyPath = buffer.data();
  return kIoOk;
}

namespace {

// Reads and copies in blocks of 64 KB at multiples of 64 KB, into a buffer that starts
// a page: larger blocks gain nothing (the calls are few already) and leave the
// processor's cache sooner, and whole pages copy fastest.
constexpr uint64_t kBlock = 1 << 16;

// Every few megabytes the disk is set to writing what the copy holds, while the
// copying goes on, so that the sync at the end has little left to wait for.
void StartWriting(PatchedCopy& c) {
  constexpr uint64_t kStep = 4u << 20;
  if (c.copy < 0 || c.copied - c.flushed < kStep) return;
  ::sync_file_range(c.copy, static_cast<off_t>(c.flushed),
                    static_cast<off_t>(c.copied - c.flushed), SYNC_FILE_RANGE_WRITE);
  c.flushed = c.copied;
}

// The copy grows to `to` (or to the end of the original) by the kernel's copy from
// file to file, page to page. False where the file system cannot do that; the
// caller then copies block by block.
bool CopyInKernel(PatchedCopy& c, uint64_t to) {
  if (!KernelCopy) return false;
  while (c.copy >= 0 && c.copied < to) {
    uint64_t left = to - c.copied;
    std::size_t want = left < (4u << 20) ? static_cast<std::size_t>(left) : 4u << 20;
    off_t in = static_cast<off_t>(c.copied), out = static_cast<off_t>(c.copied);
    ssize_t n = ::copy_file_range(c.original, &in, c.copy, &out, want, 0);
    if (n == 0) return true;  // the end of the original
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;  // the block copy that follows meets any real trouble itself
    }
    c.copied += static_cast<uint64_t>(n);
    StartWriting(c);
  }
  return true;
}

// Reads the block that starts at `start` into c.block and puts what the copy does not
// hold yet of it into the copy (the copy always holds a whole start of the original).
bool ReadBlock(PatchedCopy& c, uint64_t start) {
  if (!c.block) {
    void* memory = nullptr;
    if (::posix_memalign(&memory, 4096, kBlock) != 0) {
      c.trouble = TroubleLine("Can't read", c.target, ENOMEM);
      errno = ENOMEM;
      return false;
    }
    c.block.reset(static_cast<char*>(memory));
  }
  std::size_t got = 0;
  if (!ReadAll(c.original, c.block.get(), kBlock, static_cast<off_t>(start), got)) {
    int error = errno;
    c.blockSize = 0;
    c.trouble = TroubleLine("Can't read", c.target, error);
    errno = error;
    return false;
  }
  c.blockSize = got;
  c.blockStart = start;
  // The part of the block that the copy does not hold yet follows it there.
  if (c.copy >= 0 && start <= c.copied && c.copied < start + got) {
    std::size_t skip = static_cast<std::size_t>(c.copied - start);
    if (!WriteAll(c.copy, c.block.get() + skip, got - skip, static_cast<off_t>(c.copied))) {
      DropCopy(c, errno);
      return true;
    }
    c.copied = start + got;
    StartWriting(c);
  }
  return true;
}

}  // namespace

int ReadThrough(PatchedCopy& c, uint64_t position, void* buffer, std::size_t count,
                std::size_t& got) {
  char* bytes = static_cast<char*>(buffer);
  got = 0;
  while (got < count) {
    uint64_t at = position + got;
    uint64_t blockEnd = c.blockStart + c.blockSize;
    if (at >= c.blockStart && at < blockEnd) {
      std::size_t take = static_cast<std::size_t>(blockEnd - at);
      if (take > count - got) take = count - got;
      std::memcpy(bytes + got, c.block.get() + (at - c.blockStart), take);
      got += take;
      continue;
    }
    if (c.blockSize != 0 && c.blockSize < kBlock && at >= blockEnd) break;  // the end
    uint64_t start = at / kBlock * kBlock;
    if (c.copy >= 0 && c.copied < start && !CopyInKernel(c, start)) {
      // Block by block up to the block wanted, all of it into the copy.
      while (c.copy >= 0 && c.copied < start) {
        if (!ReadBlock(c, c.copied)) return IoResultOf(errno, false);
        if (c.blockSize < kBlock) break;
      }
      if (c.blockStart + c.blockSize > at && c.blockStart <= at) continue;
    }
    if (!ReadBlock(c, start)) return IoResultOf(errno, false);
    if (c.blockSize == 0) break;  // the end
  }
  return kIoOk;
}

int CopyRest(PatchedCopy& c) {
  if (c.copy < 0 || CopyInKernel(c, UINT64_MAX)) return kIoOk;
  while (c.copy >= 0) {
    if (!ReadBlock(c, c.copied)) return IoResultOf(errno, false);
    if (c.blockSize < kBlock) break;
  }
  return kIoOk;
}

int FinishPatchedCopy(PatchedCopy& c, uint64_t position, const void* bytes, std::size_t count) {
  if (c.copy < 0) {
    int rc = c.writeResult != kIoOk ? c.writeResult : kIoNotOpen;
    AbandonPatchedCopy(c);
    return rc;
  }
  auto fail = [&](int error) {
    DropCopy(c, error);
    int rc = c.writeResult;
    AbandonPatchedCopy(c);
    return rc;
  };
  if (count > 0 &&
      !WriteAll(c.copy, static_cast<const char*>(bytes), count, static_cast<off_t>(position)))
    return fail(errno);
  if (::fchmod(c.copy, c.mode) != 0) return fail(errno);
  // Keep the owner where we may (as root); otherwise the copy is ours, as before
  // for every file we may write.
  if (::fchown(c.copy, c.owner, c.group) != 0) { /* not permitted: keep our own */ }
  if (::fsync(c.copy) != 0) return fail(errno);
  int fd = c.copy;
  c.copy = -1;
  if (::close(fd) != 0 || ::rename(c.copyPath.c_str(), c.target.c_str()) != 0) {
    int error = errno;
    ::unlink(c.copyPath.c_str());
    return fail(error);
  }
  // The rename itself reaches the disk with the folder. Only then is the original
  // closed: that frees the old file's blocks, which a disk mounted to discard freed
  // blocks erases at once, while its folder on the disk may still name them.
  int dir = ::open(FolderOf(c.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  c.copyPath.clear();
  AbandonPatchedCopy(c);
  return kIoOk;
}

void AbandonPatchedCopy(PatchedCopy& c) {
  if (c.copy >= 0) {
    ::close(c.copy);
    c.copy = -1;
    if (!c.copyPath.empty()) ::unlink(c.copyPath.c_str());
  }
  if (c.original >= 0) {
    ::close(c.original);
    c.original = -1;
  }
  c.block.reset();
  c.blockSize = 0;
}

int ReplaceFileBytes(const std::string& dosName, uint64_t position, const void* bytes,
                     std::size_t count, std::string* trouble) {
  PatchedCopy c;
  int rc = BeginPatchedCopy(dosName, c);
  if (rc == kIoOk) rc = CopyRest(c);
  if (rc == kIoOk) {
    rc = FinishPatchedCopy(c, position, bytes, count);
  } else {
    AbandonPatchedCopy(c);
  }
  if (rc != kIoOk && trouble) *trouble = c.trouble;
  return rc;
}

bool IsReplacementCopyName(const std::string& fileName) {
  const std::string tag = ".brinst-";
  if (fileName.size() < 2 + tag.size() + 3 || fileName[0] != '.') return false;
  auto at = fileName.rfind(tag);
  if (at == std::string::npos || at < 2) return false;
  std::string suffix = fileName.substr(at + tag.size());
  if (suffix == "new") return true;
  if (suffix.size() != 6) return false;
  for (char ch : suffix)
    if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')))
      return false;
  return true;
}

}  // namespace platform
