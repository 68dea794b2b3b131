// The folder of the suite's programs as the installer sees it: where its own
// executable lies, and a lock that keeps two installers from recording there at once
// (a platform piece that only the installer needs).
#pragma once

#include <string>

namespace platform {

// The folder that holds the running program's own executable, in DOS form
// ("C:\usr\local\bin", the case as on the host), symbolic links followed; "" when
// the host does not tell.
std::string OwnProgramFolder();

enum class LockResult {
  kHeld,       // this run holds the lock
  kBusy,       // another run holds it
  kNoLockFile, // the folder allows no lock file (nothing can be written there either)
  kCannotLock  // a lock file is there that no lock can be taken on (a link, a FIFO, a
               // file this user may not open): it has to be removed
};

struct FolderLock {
  int fd = -1;
  std::string path;
};

// Tries once, without waiting, to lock the file ".brinst.lock" in the folder (a DOS
// name, "" for the current folder), making it when it is missing. The lock lasts
// until UnlockFolder, which removes the file, or the end of the program, however it
// ends (the file then stays, and the next run takes it over). Never waits. The lock
// file's host path is in lock.path whatever the result.
LockResult TryLockFolder(const std::string& dosFolder, FolderLock& lock);
void UnlockFolder(FolderLock& lock);

// Removes the copies that patches of runs which were killed left in the folder (only
// while holding its lock: then no other run is writing one). The number removed.
int RemoveStaleCopies(const std::string& dosFolder);

}  // namespace platform
