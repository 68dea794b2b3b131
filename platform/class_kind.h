// What a file named as a class file is, told for certain from its size and its first
// bytes: a class file (plain text), a workbook or an LMS export that brimport turns
// into one, or a file that no reader takes. Nothing is guessed: a spreadsheet's CSV
// with a heading row of its own is plain text here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FileKind {
  kClassText,
  kTooBig,     // past kMaxClassFileBytes
  kXlsx,       // a zip with [Content_Types].xml and the xl/ part
  kOds,        // a zip whose first entry is the mimetype of a spreadsheet
  kCanvas,     // "Student,ID,SIS User ID,SIS Login ID,..."
  kMoodle,     // "First name,Surname,..." with "Kind: Item (Real)" columns
  kClassroom,  // "Last Name,First Name,Email Address,..."
  kZip,        // any other zip archive
  kOle2,       // an Excel 97 workbook (.xls) or another OLE2 file
  kUtf16,      // text in UTF-16 (a byte-order mark)
  kBinary,     // NUL bytes before any Ctrl-Z
};

// Reads `count` bytes at `offset` into `out` (fewer at the end); false on a fault.
using ByteSource = bool (*)(void* context, uint64_t offset, std::size_t count, std::string& out);

FileKind KindOf(ByteSource read, void* context, uint64_t size);
FileKind KindOfBytes(std::string_view bytes);

// Brimport reads it into a class file.
bool ReadsThroughBrimport(FileKind kind);
// What it is, for messages ("an .xlsx workbook", "a Canvas export" ...).
std::string KindName(FileKind kind);
// Why no reader takes it, short enough for the screens ("" when a reader does).
std::string Refusal(FileKind kind);

}  // namespace platform
