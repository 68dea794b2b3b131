// Changing bytes of a file so that no reader ever sees it half written (a platform
// piece that only the installer needs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

// The size in bytes of the file that a DOS name reaches, without ever waiting: a
// FIFO, a device or a socket is not opened (its size is 0); a folder or a file that
// cannot be opened for reading gives an I/O error.
int ProgramFileSize(const std::string& dosName, uint64_t& size);

// True when the DOS name reaches a regular file (symbolic links followed).
bool IsRegularFileName(const std::string& dosName);

// A patched copy of one file, written beside it while the file is read once: every
// byte of the original goes into the copy in order as the reading passes it, the
// changed bytes go in last, and only a copy written and synced whole is renamed over
// the original (keeping its permissions), so an interruption at any moment leaves
// either the old or the new file in place. This also works on the running program's
// own executable. A symbolic link is followed and the file it names is replaced.
//
// When no copy can be made (the folder or the file may not be written, the disk is
// full), the original is still read, so a search through it gives its answer; the
// trouble is the result of FinishPatchedCopy.
struct PatchedCopy {
  int original = -1;
  int copy = -1;
  uint64_t size = 0;      // of the original when it was opened
  std::string target;     // host path of the file to replace
  std::string copyPath;   // the copy's own unique name beside it
  uint32_t mode = 0, owner = 0, group = 0;
  uint64_t copied = 0;    // the copy holds the original's bytes up to here
  uint64_t flushed = 0;   // and has been handed to the disk up to here
  // The last block read, `blockSize` bytes from blockStart, in whole pages of memory of
  // its own (the kernel copies file bytes to a page-aligned buffer about twice as fast
  // as to one that merely is 16-byte aligned).
  std::unique_ptr<char, void (*)(void*)> block{nullptr, std::free};
  std::size_t blockSize = 0;
  uint64_t blockStart = 0;
  int writeResult = 0;    // the I/O result of the first trouble on the copy's side
  // After a failure: what went wrong, in one line for the user, naming the host file
  // and the host's reason ("Can't write /usr/bin/brax: Permission denied"), in code
  // page 437.
  std::string trouble;
};

// Whether the bytes that no read asks for may go from file to file inside the kernel;
// where a file system cannot do that they go block by block, as when this is false
// (tests take that way too).
extern bool KernelCopy;

// Opens the original for reading (its trouble is the result) and makes the copy.
int BeginPatchedCopy(const std::string& dosName, PatchedCopy& c);
// Reads up to `count` bytes of the original at `position` into `buffer` (`got` bytes
// arrive; fewer only at the end of the file). Reads go forward through the file: the
// bytes before `position` that no read asked for pass into the copy without coming
// through our memory where the file system allows it.
int ReadThrough(PatchedCopy& c, uint64_t position, void* buffer, std::size_t count,
                std::size_t& got);
// Puts the rest of the original, after what was read, into the copy.
int CopyRest(PatchedCopy& c);
// Writes `count` bytes at `position` of the copy (making it longer when they run past
// its end), syncs it and renames it over the original. On failure the original stays
// as it was and nothing is left beside it.
int FinishPatchedCopy(PatchedCopy& c, uint64_t position, const void* bytes, std::size_t count);
// Closes both files and removes the copy; the original stays as it was.
void AbandonPatchedCopy(PatchedCopy& c);

// Writes `count` bytes at `position` of the file named (a DOS name): a whole patched
// copy as above. The result is an I/O result (kIoOk on success); `trouble`, when
// given, receives the line for the user on failure.
int ReplaceFileBytes(const std::string& dosName, uint64_t position, const void* bytes,
                     std::size_t count, std::string* trouble = nullptr);

// True for the name of a copy that a patch writes beside a file (".brax.brinst-Ab3xYz",
// and ".brax.brinst-new" of earlier versions).
bool IsReplacementCopyName(const std::string& fileName);

}  // namespace platform
