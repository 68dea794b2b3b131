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
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A lock file that another user made may still be opened for reading, which is
    // all a lock needs.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return LockResult::kNoLockFile;
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? LockResult::kBusy : LockResult::kNoLockFile;
    }
    // The run that held the lock removes the file before it lets go: a lock taken on
    // a file that is no longer the one of that name counts for nothing.
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      lock.fd = fd;
      lock.path = path;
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
