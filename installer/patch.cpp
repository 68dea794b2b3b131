// Recording the configuration in the executables: the file list, the messages, and
// the search-and-patch of each file.
#include <cstring>

#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "installer/installer.h"
#include "platform/dos_file.h"
#include "platform/file_replace.h"
#include "platform/platform.h"

namespace installer {

using console::ConfigBlock;

const char* const kInstallFiles[6] = {"BRAX.EXE",   "BRCHECK.EXE", "BRROSTER.EXE",
                                      "BRINST.EXE", "BRAXO.EXE",   "MOX.EXE"};

namespace {

constexpr int32_t kChunkSize = 32768;

const char kMoxPattern[] = "\x55\xAA\x55\xAA\x55\xAA\x55\xAA";

// An I/O error on a file that could be opened ends the program with the run-time's
// report.
void Check(int ioResult) {
  if (ioResult != platform::kIoOk) console::RunTimeError(ioResult);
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

void RecordSuiteFile(const std::string& name, int32_t size, int row) {
  uint8_t plain = ConfigBlock.PlainAttr;
  console::WriteAt(name + " now being searched.           ", row, 18, console::WithBlink(plain));
  int32_t start = size > kChunkSize ? size / 2 : 0;
  switch (PatchFileResult(name, start, SuiteMarker(), NewBody())) {
    case PatchResult::kWritten:
      console::WriteAt(name + " successfully reconfigured     ", row, 18, plain);
      break;
    case PatchResult::kNotFound:
      console::WriteAt("Can't reconfigure " + name + ".  Not Version 3.16", row, 18, plain);
      break;
    case PatchResult::kShortOfMemory:
      console::WriteAt(name + " not searched: too little memory.", row, 18, plain);
      break;
  }
}

void RecolorForeignFile(const std::string& name, int row) {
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
  PatchResult result = PatchFileResult(name, 0, std::string(kMoxPattern, 8), MoxColors());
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
  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  std::size_t shift[256];
  for (std::size_t& s : shift) s = m;
  for (std::size_t i = 1; i <= m; ++i) shift[p[i - 1]] = m - i;

  std::size_t point = m - 1;  // the buffer byte under the pattern's position j
  std::size_t j = m;
  while (point < count) {
    uint8_t c = buffer[point];
    if (c == p[j - 1]) {
      if (j == 1) return static_cast<long>(point);
      --point;
      --j;
    } else {
      std::size_t good = m - j + 1;
      point += shift[c] > good ? shift[c] : good;
      j = m;
    }
  }
  return -1;
}

int32_t FileSizeOf(const std::string& name) {
  platform::DosFile file;
  if (file.OpenRead(name) != platform::kIoOk) return -1;
  uint64_t size = 0;
  int rc = file.Size(size);
  file.Close();
  if (rc != platform::kIoOk) return -1;
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(size);
}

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

  bool written = false;
  int32_t readPos = start;
  do {
    auto* buffer = static_cast<uint8_t*>(host.Allocate(static_cast<std::size_t>(chunk)));
    if (!buffer && chunk > 0) return PatchResult::kShortOfMemory;
    platform::DosFile file;
    Check(file.OpenRead(name));
    Check(file.Seek(static_cast<uint64_t>(readPos)));
    std::size_t count = 0;
    int readResult = file.Read(buffer, static_cast<std::size_t>(chunk), count);
    file.Close();
    if (readResult != platform::kIoOk) {
      host.Release(buffer, static_cast<std::size_t>(chunk));
      console::RunTimeError(readResult);
    }
    if (count < static_cast<std::size_t>(chunk)) last = true;

    long found = FindPattern(buffer, count, pattern);
    if (found >= 0) {
      uint64_t at = static_cast<uint64_t>(readPos) + static_cast<uint64_t>(found) +
                    static_cast<uint64_t>(m);
      int rc = platform::ReplaceFileBytes(name, at, replacement.data(), replacement.size());
      if (rc != platform::kIoOk) {
        host.Release(buffer, static_cast<std::size_t>(chunk));
        console::RunTimeError(rc);
      }
      written = true;
      last = true;
    } else if (!last) {
      readPos += chunk - m - n;
    }
    host.Release(buffer, static_cast<std::size_t>(chunk));
  } while (!last);
  return written ? PatchResult::kWritten : PatchResult::kNotFound;
}

bool PatchFile(const std::string& name, int32_t start, const std::string& pattern,
               const std::string& replacement) {
  return PatchFileResult(name, start, pattern, replacement) == PatchResult::kWritten;
}

void WriteChanges() {
  uint8_t plain = ConfigBlock.PlainAttr;
  if (Installer.KeepChanges) {
    for (int row = 5; row <= 21; ++row) console::WriteCentred("", row, plain, 60);
    int row = 7;
    for (const char* file : kInstallFiles) {
      std::string name = file;
      int32_t size = FileSizeOf(name);
      if (size < 0) {
        if (name.rfind("BR", 0) == 0 && name != "BRAXO.EXE")
          console::WriteAt(name + " not on " + console::CurrentDirText() + " --Can't find it.", row,
                           18, plain);
      } else if (name.find("BR") != std::string::npos) {
        RecordSuiteFile(name, size, row);
      } else {
        RecolorForeignFile(name, row);
      }
      row += 2;
    }
  } else {
    InstallerBackdrop();
    console::ImageWriteCentred(console::Frame.WorkImage, "Reconfiguration NOT written to the files",
                               11, ConfigBlock.EmphAttr, 0);
    console::PutScreen(console::Frame.WorkImage);
  }
  console::WriteCentred("That's it.", 21, plain, 60);
  console::RestoreDosScreen();
  console::EndProgram(0);
}

}  // namespace installer
