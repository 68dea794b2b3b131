// Where a PDF goes while it is being made, and how it reaches its place: a new file
// appears whole under its name or not at all, and a device, standard output or the
// spooler gets the PDF only once it is complete.
#pragma once

#include <cstddef>
#include <string>

namespace brprint {

// The PDF's bytes as they are made: in a file beside the target (a file that has no
// name until it is complete), or in a spool that keeps a small PDF in memory and a
// larger one in an unnamed temporary file.
struct PdfStore {
  int fd = -1;               // the file the bytes go into, once there is one
  std::string pending;       // bytes not yet written to fd
  bool spool = false;        // a spool may keep up to kSpoolInMemory in memory
  std::string named;         // a temporary file's name, when it has one
  bool unnamed = false;      // fd is an O_TMPFILE, linked to its name at the end
  std::string where = "the PDF";  // what fd is, for the messages
  std::string error;         // the first failure, with its reason
};

constexpr size_t kSpoolInMemory = 1 << 20;

// The target of -o PATH: a new file (numbered, or replacing PATH) or a device that is
// written as it is. A device is a character or block device, a FIFO, a socket, or a
// link under /dev or /proc to an open file (/dev/stdout); numbering applies only to
// a file.
bool IsDevice(const std::string& path);

// Starts a store for a new file that will take the name PATH (or a numbered one, or
// with replace PATH's place) in PATH's folder; false with store.error when no file
// can be made there.
bool OpenFileStore(PdfStore& store, const std::string& path, bool replace);
void OpenSpool(PdfStore& store);

bool Put(PdfStore& store, const unsigned char* data, size_t length);

// Gives the complete PDF its name: PATH itself with replace, else the first free
// one of PATH, PATH-1, ... (FreeOutputName), which is returned in written.
bool NameFileStore(PdfStore& store, const std::string& path, bool replace, std::string& written);

// Writes the whole PDF to an open file or pipe.
bool CopyStore(PdfStore& store, int to, std::string& error);

// Ends the store; a file that was not named is removed.
void CloseStore(PdfStore& store);

}  // namespace brprint
