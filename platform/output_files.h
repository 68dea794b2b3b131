// Output files that the user names: where the bytes really go, the advisory lock that
// keeps two programs from writing one file, and a set of files put in place together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class OutputKind {
  kFile,       // a regular file, or none yet: `path` is the one that ends up holding it
  kInherited,  // /dev/stdout, /dev/fd/N, /proc/self/fd/N: the descriptor the program got
  kInPlace,    // a device, a FIFO, a socket (or a folder): written as it stands
};

struct OutputWhere {
  OutputKind kind = OutputKind::kFile;
  std::string path;     // a symbolic link's target, followed to the end
  int descriptor = -1;  // kInherited
  bool exists = false;  // kFile: the file is there already
};

// Where the bytes for a host path go. A symbolic link is followed, so that a file is
// replaced beside the link's target and the link stays.
OutputWhere WhereOutputGoes(const std::string& hostPath);

// True when two host paths name one output: the same file by device and inode, or
// for files not made yet the same name in the same folder.
bool SameOutput(const std::string& hostPath1, const std::string& hostPath2);

// Takes the advisory lock of an output file without waiting. False when another
// program holds it (a file system that has no locks counts as locked by no one).
bool LockOutputFile(int fd);

// The host's reason for the last failure, in words ("No such file or directory").
std::string HostReason(int error);

// Writes every byte to the descriptor, again after an interrupted write; false with
// errno set when it could not (a write that took nothing is EIO).
bool WriteWhole(int fd, std::string_view bytes);

// Files that one run writes and puts in place together. Each file is written whole
// under a name of its own beside its target, and only when every one is written are
// they moved into place, each old file exchanged for its new one; when a move fails,
// those already moved are put back, so the old files stay as they were. A device or
// FIFO is written where it stands (with the printer's bounded wait), an inherited
// descriptor as the program got it, after the files.
class OutputSet {
 public:
  explicit OutputSet(std::string tag) : tag_(std::move(tag)) {}
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;
  ~OutputSet();

  // Adds an output (a host path, `shown` as the user wrote it) and locks its file.
  // False with `error` when another program is writing it, or when the file is there
  // already and may not be replaced (then no file that appears meanwhile is replaced
  // either).
  bool Add(const std::string& hostPath, const std::string& shown, std::string& error,
           bool mayReplace = true);
  // Writes every output's bytes (in the order added) and puts the files in place.
  // False with `error` when something could not be written: the files are then all
  // as they were, unless `error` says which were placed.
  bool WriteAll(const std::vector<std::string>& bytes, std::string& error);
  // Whether output `index` takes its first bytes ahead of WriteAll (a file does: they
  // go to its temporary name, so a large output need not be held in memory).
  bool TakesAhead(std::size_t index) const;
  // Writes the next bytes of output `index` (TakesAhead) under its temporary name;
  // WriteAll then gets only the rest. False with `error` when they were not written.
  bool WriteAhead(std::size_t index, std::string_view bytes, std::string& error);
  // Removes what the set wrote beside its targets and is not placed yet. Safe to call
  // at any moment (also from an exit path), any number of times.
  void Abandon();

 private:
  struct Output {
    std::string shown;
    OutputWhere where;
    std::string temp;   // the name written meanwhile, for a file
    int tempFd = -1;    // open on `temp` from the first bytes written until the last
    int lockFd = -1;    // the old file, locked while the run writes it
    uint64_t dev = 0, ino = 0;
    bool placed = false, exchanged = false;
    bool forGood = false;  // placed where no exchange was possible: not put back
    bool keepOld = false;  // never put in place over a file
  };
  bool OpenTemp(Output& o, std::string& error);
  bool WriteTemp(Output& o, std::string_view bytes, std::string& error);
  bool CloseTemp(Output& o, std::string& error);
  void DropTemp(Output& o, int reason, std::string& error);
  bool WriteStream(Output& o, const std::string& bytes, std::string& error);
  bool PlaceFiles(std::string& error);
  std::string tag_;
  std::vector<Output> outputs_;
};

}  // namespace platform
