// Files as a DOS program sees them: opened by DOS name, every operation answering
// with the run-time's I/O result (0 for success, a DOS error number otherwise).
//
// The DOS name goes through the name mapping of dos_names.h; the device names PRN
// and LPT1 reach the printer port, NUL the null device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_names.h"
#include "platform/platform.h"

namespace platform {

// I/O results, numbered as the DOS run-time numbers them.
constexpr int kIoOk = 0;
constexpr int kIoFileNotFound = 2;
constexpr int kIoPathNotFound = 3;
constexpr int kIoTooManyFiles = 4;
constexpr int kIoAccessDenied = 5;
constexpr int kIoDiskRead = 100;
constexpr int kIoDiskWrite = 101;
constexpr int kIoLocked = 33;  // another program holds the file's lock
constexpr int kIoNotOpen = 103;
constexpr int kIoDeviceWriteFault = 160;

class DosFile {
 public:
  DosFile() = default;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();

  int OpenRead(const std::string& dosName);
  int OpenReadWrite(const std::string& dosName);
  // Creates the file, or empties it when it exists, for writing. A FIFO or a device
  // is opened without blocking (one with no reader fails at once), and a write to it
  // that finds no room for the printer's bounded wait fails with a write fault.
  // A file is locked (flock) before it is emptied and for as long as it stays open;
  // one that another program holds is kIoLocked and stays as it is. /dev/stdout,
  // /dev/fd/N and /proc/self/fd/N write to the descriptor the program got, a
  // symbolic link to the file it names. The file that ClaimOutputFile opened is taken
  // over.
  int Create(const std::string& dosName);
  // Create for a host path as it stands: no device names, no search without regard to
  // case (for a path the host already resolved).
  int CreateHost(const std::string& hostPath) { return OpenOutput(hostPath, true); }
  // got/written: the bytes actually moved, also when the result is an error.
  int Read(void* buffer, std::size_t count, std::size_t& got);
  int Write(const void* buffer, std::size_t count, std::size_t& written);
  int Seek(uint64_t position);
  int Size(uint64_t& size);
  int Close();
  bool IsOpen() const { return kind_ != Kind::kClosed; }
  bool IsPrinter() const { return kind_ == Kind::kPrinter; }
  // The host's reason for the last open that failed, in words ("" when none).
  const std::string& Reason() const { return reason_; }

 private:
  enum class Kind { kClosed, kHost, kPrinter, kNull };
  int Open(const std::string& dosName, int mode);
  int OpenOutput(const std::string& hostPath, bool empty);
  friend int ClaimOutputFile(const std::string& dosName, std::string& reason);
  Kind kind_ = Kind::kClosed;
  int fd_ = -1;
  bool waitForRoom_ = false;  // an output that is not a regular file: bounded waits
  bool reportStarted_ = false;  // the printer device has had bytes since it was opened
  std::string reason_;
};

// Opens and locks the output file named on the command line before the program takes
// the terminal, without emptying it yet (the program may still find that it is the
// class file); the program's Create of the same file takes it over. kIoLocked when
// another program is writing it; `reason` receives the host's words on failure.
int ClaimOutputFile(const std::string& dosName, std::string& reason);

// True when both names reach one existing host file (the same file under two names
// counts too).
bool SameFile(const std::string& dosName1, const std::string& dosName2);

// The date and time of the file's last change, in local time; false when the file
// cannot be opened (the stamp is then all zero).
bool FileStamp(const ResolvedName& name, Clock& stamp);

}  // namespace platform
