// BRINST: the colours and printer codes chosen in its menus, recorded inside the
// executables of the suite.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/config_block.h"

namespace installer {

constexpr int kLineWidth = 33;  // an editable printer-code line

struct PrinterEditorRec {
  std::string BlankTemplate = std::string(kLineWidth, ' ');
  std::string CodeLines[9];
  std::string EditLine = std::string(kLineWidth, ' ');
  int LineRows[9] = {7, 8, 10, 11, 13, 14, 16, 17, 19};
  int Current = 0;       // the line being edited, 0 to 8
  int CursorColumn = 1;  // 1 to 33 within EditLine
  bool OverType = false;
};

struct InstallerState {
  bool ColorChanged = false;
  bool PrinterChanged = false;
  bool KeepChanges = false;
  bool MenuDone = false;
  bool AskReadable = false;
  std::string MainKeys = "\x1b" "APRS";
  PrinterEditorRec PrinterEditor;
};
extern InstallerState Installer;

// Puts the installer's state back to its start (tests run the program again).
void ResetInstallerState();

// The whole program; it ends through the program frame.
void RunInstaller(const std::vector<std::string>& args);

// --- The printer-code lines ---------------------------------------------------------
// The code's bytes in decimal joined by commas, padded with blanks to 33 characters.
std::string FormatCode(const console::PrinterCode& code);
// Up to eight numbers of the text; anything but a digit separates them, and each
// number keeps its low eight bits. Unused bytes are 255.
console::PrinterCode ParseCode(const std::string& text);
// The line as shown when it is not being edited: "[Nothing]" for a blank line.
std::string DisplayCode(const std::string& line);

// --- Colour steps (each marks the colours as changed) --------------------------------
void FgUp(uint8_t& attr);
void FgDown(uint8_t& attr);
void BgUp(uint8_t& attr);
void BgDown(uint8_t& attr);

void InstallerBackdrop();

// --- Recording ----------------------------------------------------------------------
// Records the changes in the executables of the suite's folder (or reports that
// nothing was written) and ends the program: with 0 when each of the four programs
// was recorded, or when nothing was to be written; with 1 when one of them was not
// found or holds no block, or another installer kept the folder.
[[noreturn]] void WriteChanges();

// The suite's folder, chosen once for the whole recording: the current folder when it
// holds the grading program, otherwise the folder of brinst's own executable. The
// DOS prefix of the file names there ("" for the current folder, else the folder and
// a backslash) and the folder as the messages show it ("C:\USR\LOCAL\BIN").
struct SuiteFolderRec {
  std::string Prefix;
  std::string Shown;
};
SuiteFolderRec SuiteFolder();

// Where brinst's own executable lies, in DOS form: the host's answer, unless a test
// points this elsewhere.
extern std::string (*OwnProgramFolder)();

// The size of the file in bytes, -1 when it cannot be opened; 0 for a file that is
// not a regular one (a FIFO or a device, which is never opened).
int32_t FileSizeOf(const std::string& name);

enum class PatchResult { kWritten, kNotFound, kShortOfMemory };
// Looks for the first occurrence of pattern at or after start and writes the
// replacement directly behind it (the file grows when it runs past the end).
PatchResult PatchFileResult(const std::string& name, int32_t start, const std::string& pattern,
                            const std::string& replacement);
bool PatchFile(const std::string& name, int32_t start, const std::string& pattern,
               const std::string& replacement);

// The offset of the first occurrence of pattern in the count bytes, or -1.
// Only the places where both the pattern's first and its last byte stand are
// compared whole; the processor finds those places many bytes at a time.
long FindPattern(const uint8_t* buffer, std::size_t count, const std::string& pattern);

// The six files of the suite, in the order they are recorded.
extern const char* const kInstallFiles[6];

}  // namespace installer
