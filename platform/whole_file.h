// A class file read whole into memory, whatever kind of file it is.
//
// No class file is larger than kMaxClassFileBytes: a regular file past it is refused
// before a byte of it is read, so that the readers' memory stays bounded whatever
// the file's size. Anything else (a FIFO, a pipe such as /dev/stdin or <(...), a
// device) is opened without blocking and read to its end, so that no open or read
// can hold a program: when nothing arrives for as long as a printer may keep a
// program waiting, or more than kMaxClassFileBytes come, the file is refused as a
// file that cannot be opened is. What such a file gave is kept until a
// reader takes it, so that looking for a class file (FindOnPath) and reading it see
// the same bytes, and the writer of a FIFO is never left with a reader that is gone.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_names.h"
#include "platform/platform.h"

namespace platform {

// The largest class of the limits (9,999 students of 99 scores) takes about 5 MB;
// the cap leaves room for long names, comments and remarks.
constexpr std::size_t kMaxClassFileBytes = std::size_t(16) << 20;  // 16 MB
// The longest wait for the next bytes of a stream: the printer's bounded wait.
constexpr int kStreamWaitMs = kPrinterWaitMs;

// Why a read failed, for messages in the host's words.
struct WholeFileError {
  int result = 0;      // the DOS I/O result (platform/dos_file.h), 0 when it was read
  std::string reason;  // "No such file or directory", "nothing arrived within 3 s" ...
  bool tooBig = false; // past kMaxClassFileBytes
};

// The reason given for a file past kMaxClassFileBytes.
std::string TooBigReason();

// The whole file under a DOS name (DOS devices: NUL is empty, PRN cannot be read).
// The result is kIoOk, an open error (the file cannot be opened, or a stream was
// refused), or kIoDiskRead for a regular file that failed while it was read.
int ReadWholeFile(const std::string& dosName, std::string& bytes,
                  WholeFileError* error = nullptr, int waitMs = kStreamWaitMs);
int ReadWholeFile(const ResolvedName& name, std::string& bytes, WholeFileError* error = nullptr,
                  int waitMs = kStreamWaitMs);
// The same under a host path (no DOS name mapping).
int ReadWholeHostFile(const std::string& hostPath, std::string& bytes,
                      WholeFileError* error = nullptr, int waitMs = kStreamWaitMs);

// ReadWholeFile's bytes, a stream's kept for the next read of it (a look at a file
// that its reader has still to read).
int PeekWholeFile(const ResolvedName& name, std::string& bytes, WholeFileError* error = nullptr);

// True when the file can be opened for reading. A stream is read whole now (and its
// bytes kept for the next ReadWholeFile of it); a regular file is only opened.
bool FileReadable(const std::string& dosName, int waitMs = kStreamWaitMs);
bool FileReadable(const ResolvedName& name, int waitMs = kStreamWaitMs);

// Forgets every stream kept so far (tests).
void ForgetStreams();

}  // namespace platform
