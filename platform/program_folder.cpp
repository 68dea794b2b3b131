#include "platform/program_folder.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_names.h"
#include "platform/file_replace.h"
#include "platform/host_paths.h"

namespace platform {
namespace {

std::string HostFolder(const std::string& dosFolder) {
  return dosFolder.empty() ? std::string(".") : HostPath(dosFolder);
}

}  // namespace

std::string OwnProgramFolder() {
  std::string folder = OwnHostFolder();
  return folder.empty() ? "" : DosFolderForm(folder);
}

LockResult TryLockFolder(const std::string& dosFolder, FolderLock& lock) {
  UnlockFolder(lock);
  const std::string path = HostFolder(dosFolder) + "/.brinst.lock";
  lock.path = path;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A lock file that another user made may still be opened for reading, which is
    // all a lock needs. O_NONBLOCK: a FIFO put in its place must not hold the open.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | flags);
    struct stat held, named;
    if (fd < 0) {
      // Nothing there and nothing can be made: no one else can record here either.
      // Something there that cannot be opened switches no lock off.
      return ::lstat(path.c_str(), &named) != 0 ? LockResult::kNoLockFile
                                                : LockResult::kCannotLock;
    }
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return LockResult::kCannotLock;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? LockResult::kBusy : LockResult::kCannotLock;
    }
    // The run that held the lock removes the file before it lets go: a lock taken on
    // a file that is no longer the one of that name counts for nothing.
    if (::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      lock.fd = fd;
      return LockResult::kHeld;
    }
    ::close(fd);
  }
  return LockResult::kBusy;
}

void UnlockFolder(FolderLock& lock) {
  if (lock.fd < 0) return;
  ::unlink(lock.path.c_str());  // while still held, so no one holds a removed file
  ::close(lock.fd);             // the lock goes with the last descriptor
  lock.fd = -1;
}

int RemoveStaleCopies(const std::string& dosFolder) {
  const std::string folder = HostFolder(dosFolder);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (!IsReplacementCopyName(name)) continue;
    std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace platform
