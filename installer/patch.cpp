// Recording the configuration in the executables: the file list, the messages, and
// the search-and-patch of each file.
#include <cstring>

#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "installer/installer.h"
#include "platform/dos_file.h"
#include "platform/file_replace.h"
#include "platform/host_paths.h"
#include "platform/platform.h"
#include "platform/program_folder.h"

namespace installer {

using console::ConfigBlock;

const char* const kInstallFiles[6] = {"BRAX.EXE",   "BRCHECK.EXE", "BRROSTER.EXE",
                                      "BRINST.EXE", "BRAXO.EXE",   "MOX.EXE"};

std::string (*OwnProgramFolder)() = platform::OwnProgramFolder;

namespace {

constexpr int32_t kChunkSize = 32768;

const char kMoxPattern[] = "\x55\xAA\x55\xAA\x55\xAA\x55\xAA";

// Another installer recording in the same folder is waited for this long.
constexpr int kLockWaitSteps = 500;
constexpr unsigned kLockWaitStepMs = 20;

// An I/O error on a file that could be opened ends the program with the run-time's
// report, after a line that names the file and the host's reason.
// The lock on the suite's folder, held while recording.
platform::FolderLock SuiteLock;

[[noreturn]] void FileTrouble(int ioResult, const std::string& trouble) {
  platform::UnlockFolder(SuiteLock);
  console::ConsoleWriteLine();
  if (!trouble.empty()) console::ConsoleWriteLine(trouble);
  console::RunTimeError(ioResult);
}

// The search key: the head of our own block, so the executable holds the text once.
std::string SuiteMarker() {
  return std::string(reinterpret_cast<const char*>(ConfigBlock.Marker), console::kMarkerSize);
}

// Offsets 7 to 92 of the block. On a monochrome screen the attributes are those our
// own file carried, never the monochrome set in use.
std::string NewBody() {
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&ConfigBlock);
  std::string body(reinterpret_cast<const char*>(block + console::kMarkerSize),
                   console::kConfigBlockSize - console::kMarkerSize);
  if (console::Screen.VideoKind == 0) {
    const uint8_t* loaded = reinterpret_cast<const uint8_t*>(&console::LoadedConfig);
    std::memcpy(body.data(), loaded + console::kMarkerSize, 5);
  }
  return body;
}

std::string MoxColors() {
  std::string colors;
  colors += static_cast<char>(ConfigBlock.PlainAttr);
  colors += static_cast<char>(ConfigBlock.ReverseAttr);
  colors += static_cast<char>(ConfigBlock.ReverseAttr);
  colors += static_cast<char>(console::BackgroundOf(ConfigBlock.PlainAttr));
  return colors;
}

// True when the file was recorded.
bool RecordSuiteFile(const std::string& path, const std::string& name, int32_t size, int row) {
  uint8_t plain = ConfigBlock.PlainAttr;
  console::WriteAt(name + " now being searched.           ", row, 18, console::WithBlink(plain));
  int32_t start = size > kChunkSize ? size / 2 : 0;
  switch (PatchFileResult(path, start, SuiteMarker(), NewBody())) {
    case PatchResult::kWritten:
      console::WriteAt(name + " successfully reconfigured     ", row, 18, plain);
      return true;
    case PatchResult::kNotFound:
      console::WriteAt("Can't reconfigure " + name + ".  Not Version 3.16", row, 18, plain);
      return false;
    case PatchResult::kShortOfMemory:
      console::WriteAt(name + " not searched: too little memory.", row, 18, plain);
      return false;
  }
  return false;
}

void RecolorForeignFile(const std::string& path, const std::string& name, int row) {
  uint8_t plain = ConfigBlock.PlainAttr;
  char answer = ' ';
  for (;;) {
    console::WriteAt("Recolor " + name + " (Y/N)? " + answer, row, 18, plain);
    uint8_t key = console::ReadPlainKey(true);
    answer = static_cast<char>(key);
    if (key == 'Y' || key == 'y' || key == 'N' || key == 'n') break;
    console::Beep();
  }
  if (answer == 'N' || answer == 'n') return;
  console::WriteAt("Searching " + name + ".  (This is harder)", row, 18, console::WithBlink(plain));
  PatchResult result = PatchFileResult(path, 0, std::string(kMoxPattern, 8), MoxColors());
  switch (result) {
    case PatchResult::kWritten:
      console::WriteAt("I THINK I found the right place in " + name, row, 18, plain);
      break;
    case PatchResult::kNotFound:
      console::WriteAt("Can't find the right place in " + name, row, 18, plain);
      break;
    case PatchResult::kShortOfMemory:
      console::WriteAt(name + " not searched: too little memory.", row, 18, plain);
      break;
  }
}

}  // namespace

long FindPattern(const uint8_t* buffer, std::size_t count, const std::string& pattern) {
  const std::size_t m = pattern.size();
  if (m == 0) return 0;
  if (count < m) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  const uint8_t first = p[0], last = p[m - 1];
  const uint8_t* lastOf = buffer + m - 1;  // lastOf[at]: the byte under the pattern's last one
  const std::size_t starts = count - m + 1;
  auto Occurs = [&](std::size_t at) {
    return buffer[at] == first && lastOf[at] == last && std::memcmp(buffer + at, p, m) == 0;
  };
  // A stretch of 64 places is tested at once, without a branch for each byte (the
  // compiler makes vector compares of it); only a stretch with such a place is looked
  // at again place by place. In random bytes both ends match at one place in 65536,
  // where a scan for the last byte alone stops at one in 256.
  constexpr std::size_t kStretch = 64;
  std::size_t at = 0;
  for (; at + kStretch <= starts; at += kStretch) {
    uint8_t hit = 0;
    for (std::size_t k = 0; k < kStretch; ++k)
      hit |= static_cast<uint8_t>((buffer[at + k] == first) & (lastOf[at + k] == last));
    if (hit == 0) continue;
    for (std::size_t k = 0; k < kStretch; ++k)
      if (Occurs(at + k)) return static_cast<long>(at + k);
  }
  for (; at < starts; ++at)
    if (Occurs(at)) return static_cast<long>(at);
  return -1;
}

int32_t FileSizeOf(const std::string& name) {
  uint64_t size = 0;
  if (platform::ProgramFileSize(name, size) != platform::kIoOk) return -1;
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

// The file is read once, from its start to its end: the bytes before `start` go
// straight into the patched copy, and from `start` on each chunk is searched as it
// passes into the copy; the rest follows once the pattern is found. A chunk keeps the last m + n bytes of the one before in its
// buffer rather than reading them again, so the chunks, and the occurrence found,
// are those of a search that reads each chunk anew. The copy replaces the file only
// when the pattern was found.
PatchResult PatchFileResult(const std::string& name, int32_t start, const std::string& pattern,
                            const std::string& replacement) {
  platform::Platform& host = platform::Current();
  const int32_t m = static_cast<int32_t>(pattern.size());
  const int32_t n = static_cast<int32_t>(replacement.size());
  int32_t size = FileSizeOf(name);
  if (size <= 0) return PatchResult::kNotFound;

  int32_t remaining = size - start;
  if (remaining < 0) remaining = 0;
  int32_t chunk = remaining > kChunkSize ? kChunkSize : remaining;
  std::size_t free = host.FreeMemory();
  if (free < static_cast<std::size_t>(chunk)) chunk = static_cast<int32_t>(free);
  bool last = chunk == remaining;
  // Each chunk overlaps the one before by m + n bytes; a buffer that holds no more
  // than that would never move on, so the file is not searched at all.
  if (!last && chunk <= m + n) return PatchResult::kShortOfMemory;
  auto* buffer = static_cast<uint8_t*>(host.Allocate(static_cast<std::size_t>(chunk)));
  if (!buffer && chunk > 0) return PatchResult::kShortOfMemory;

  platform::PatchedCopy copy;
  auto check = [&](int rc) {
    if (rc == platform::kIoOk) return;
    platform::AbandonPatchedCopy(copy);
    host.Release(buffer, static_cast<std::size_t>(chunk));
    FileTrouble(rc, copy.trouble);
  };
  check(platform::BeginPatchedCopy(name, copy));

  bool written = false;
  int32_t readPos = start;
  std::size_t kept = 0;  // bytes at the buffer's head carried over from the chunk before
  do {
    std::size_t got = 0;
    check(platform::ReadThrough(copy, static_cast<uint64_t>(readPos) + kept, buffer + kept,
                                static_cast<std::size_t>(chunk) - kept, got));
    std::size_t count = kept + got;
    if (count < static_cast<std::size_t>(chunk)) last = true;

    long found = FindPattern(buffer, count, pattern);
    if (found >= 0) {
      uint64_t at = static_cast<uint64_t>(readPos) + static_cast<uint64_t>(found) +
                    static_cast<uint64_t>(m);
      check(platform::CopyRest(copy));
      check(platform::FinishPatchedCopy(copy, at, replacement.data(), replacement.size()));
      written = true;
      last = true;
    } else if (!last) {
      kept = static_cast<std::size_t>(m + n);
      std::memmove(buffer, buffer + chunk - m - n, kept);
      readPos += chunk - m - n;
    }
  } while (!last);
  if (!written) platform::AbandonPatchedCopy(copy);
  host.Release(buffer, static_cast<std::size_t>(chunk));
  return written ? PatchResult::kWritten : PatchResult::kNotFound;
}

bool PatchFile(const std::string& name, int32_t start, const std::string& pattern,
               const std::string& replacement) {
  return PatchFileResult(name, start, pattern, replacement) == PatchResult::kWritten;
}

SuiteFolderRec SuiteFolder() {
  if (platform::IsRegularFileName(kInstallFiles[0])) return {"", console::CurrentDirText()};
  std::string own = OwnProgramFolder();
  if (own.empty()) return {"", console::CurrentDirText()};
  std::string prefix = own.back() == '\\' ? own : own + "\\";
  return {prefix, console::UpperStr(own)};
}

namespace {

// Waits, within a bound, for another installer recording in the folder to finish.
// kBusy when it is still at work, kCannotLock when the lock file is one no lock can
// be taken on; the lock is then not ours.
platform::LockResult LockSuiteFolder(const SuiteFolderRec& folder, platform::FolderLock& lock) {
  platform::Platform& host = platform::Current();
  for (int step = 0;; ++step) {
    switch (platform::LockResult result = platform::TryLockFolder(folder.Prefix, lock)) {
      case platform::LockResult::kHeld:
        console::WriteCentred("", 19, ConfigBlock.PlainAttr, 60);
        // Copies that a killed run left beside the programs are no one's now.
        platform::RemoveStaleCopies(folder.Prefix);
        return result;
      case platform::LockResult::kNoLockFile:
        return result;  // nothing can be written in such a folder, so no one else writes
      case platform::LockResult::kCannotLock:
        return result;  // no lock is not "nothing to lock": it is refused
      case platform::LockResult::kBusy:
        break;
    }
    if (step == kLockWaitSteps) return platform::LockResult::kBusy;
    if (step == 0)
      console::WriteCentred("Another BRINST is recording here.  Waiting ...", 19,
                            console::WithBlink(ConfigBlock.PlainAttr), 60);
    host.Delay(kLockWaitStepMs);
  }
}

}  // namespace

void WriteChanges() {
  uint8_t plain = ConfigBlock.PlainAttr;
  int exitCode = 0;
  if (Installer.KeepChanges) {
    for (int row = 5; row <= 21; ++row) console::WriteCentred("", row, plain, 60);
    SuiteFolderRec folder = SuiteFolder();
    platform::FolderLock& lock = SuiteLock;
    platform::LockResult locked = LockSuiteFolder(folder, lock);
    if (locked == platform::LockResult::kBusy || locked == platform::LockResult::kCannotLock) {
      for (int row = 5; row <= 21; ++row) console::WriteCentred("", row, plain, 60);
      if (locked == platform::LockResult::kBusy) {
        console::WriteCentred("Another BRINST is still recording in this folder.", 9, plain, 60);
      } else {
        // The lock file is not one a lock can be taken on: whoever put it there could
        // switch the lock off for everyone. The user removes it and records again.
        console::WriteCentred(console::FitName("Can't lock ", platform::ShownPath(lock.path), ""), 8, plain, 60);
        console::WriteCentred("Remove that file, then record again.", 9, plain, 60);
      }
      console::WriteCentred("Reconfiguration NOT written to the files", 11, ConfigBlock.EmphAttr,
                            60);
      exitCode = 1;
    } else {
      int row = 7;
      for (int index = 0; index < 6; ++index) {
        std::string name = kInstallFiles[index];
        std::string path = folder.Prefix + name;
        bool ofTheFour = index < 4;
        int32_t size = FileSizeOf(path);
        if (size < 0) {
          if (name.rfind("BR", 0) == 0 && name != "BRAXO.EXE")
            console::WriteAt(name + " not on " + folder.Shown + " --Can't find it.", row, 18, plain);
          if (ofTheFour) exitCode = 1;
        } else if (name.find("BR") != std::string::npos) {
          if (!RecordSuiteFile(path, name, size, row) && ofTheFour) exitCode = 1;
        } else {
          RecolorForeignFile(path, name, row);
        }
        row += 2;
      }
      platform::UnlockFolder(lock);
    }
  } else {
    InstallerBackdrop();
    console::ImageWriteCentred(console::Frame.WorkImage, "Reconfiguration NOT written to the files",
                               11, ConfigBlock.EmphAttr, 0);
    console::PutScreen(console::Frame.WorkImage);
  }
  console::WriteCentred("That's it.", 21, plain, 60);
  console::RestoreDosScreen();
  console::EndProgram(exitCode);
}

}  // namespace installer
