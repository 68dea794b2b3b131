// DOS names on the host: how "C:\CLASSES\BIO.TXT" or "BRAX.EXE" finds its host file.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DosDevice { kNone, kPrinter, kNull };

// PRN and LPT1 (any case, bare: no folder, no extension) are the printer, NUL the
// null device; every other name is a file.
DosDevice DeviceOf(const std::string& dosName);

// The host path for a DOS name: a drive letter stands for the root, "\" and "/"
// both separate folders, a part that does not exist as written is matched without
// regard to case, and a name ending in ".EXE" also finds the host program without it.
std::string HostPath(const std::string& dosName);

// A DOS name with what it stands for on the host, found once and handed on to every
// step that opens, reads or dates the file.
struct ResolvedName {
  std::string dosName;
  DosDevice device = DosDevice::kNone;
  std::string hostPath;  // empty for a device
};
ResolvedName Resolve(const std::string& dosName);

// The refusal of a host name for an output that starts with a drive letter and a
// colon ("a:b.txt"), whose drive the DOS mapping would drop: "" for any other name.
std::string DriveLetterRefusal(const std::string& option, const std::string& name);

// The command-line arguments in DOS form (argv[0] left out).
std::vector<std::string> DosArguments(int argc, char** argv);

// A host folder from the root as DOS shows it: "C:\" and the host folder with "\"
// (the case as on the host).
std::string DosFolderForm(const std::string& hostFolder);
// The current folder in that form.
std::string DosCurrentDir();

// A PATH value as a DOS list of folders separated by ";". A DOS-form value comes back
// unchanged; a host-form one ("/usr/bin:/bin") becomes "C:\usr\bin;C:\bin".
std::string DosPathList(const std::string& value);

}  // namespace platform

namespace platform {

// The output file that an argument holding a double quote names, in the DOS form of
// the command line: the text after its first double quote up to the next one; none
// ("") when the quote is not closed.
std::string QuotedName(const std::string& arg);

// A command line in the host's form, read into the DOS form that the programs take.
struct ProgramArguments {
  std::vector<std::string> args;  // in DOS form, as DosArguments gives them
  std::string error;              // a one-line reason when the command line is unsound
  // The output file that the program's rule takes (the last argument naming one):
  // its DOS name ("" when none, or a quote that is not closed), the name as the user
  // wrote it, and whether it came from -o (the host's option) rather than the DOS form.
  std::string output, outputShown;
  bool outputFromOption = false;
};

// Reads the host's options out of the arguments (argv[0] left out) and gives the rest
// in DOS form. The first "--" ends the options and is dropped; every argument after
// it stays as it stands, so "-- -o" names a class file "-o". With `outputOption`,
// "-o FILE", "--output=FILE" and "--output FILE" name the output file: each becomes
// the quoted argument "\"FILE\"" in its place, so the program's own rule for that
// argument (the last one wins) holds for both forms. A host path from the root
// inside a quoted argument takes the DOS form too ("\"/tmp/r\"" is "\"C:\tmp\r\"").
// A missing or empty FILE, or one holding a double quote, is an error, and so is an
// argument holding a double quote after "--" (it would be read as the output file).
// Before "--", any other argument that starts with "-" and is longer than "-" is an
// unknown option (an error), with or without `outputOption`. A FILE that starts with
// a drive letter and a colon is refused: on the host it would lose its drive.
ProgramArguments ReadProgramArguments(const std::vector<std::string>& hostArgs,
                                      bool outputOption);

}  // namespace platform
