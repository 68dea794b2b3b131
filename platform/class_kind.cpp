#include "platform/class_kind.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/whole_file.h"

namespace platform {

namespace {

constexpr std::size_t kHeadBytes = 65536;
// The end-of-central-directory record lies within its 22 bytes and a comment of at
// most 65535 bytes from the end.
constexpr std::size_t kZipTail = 22 + 65535;
constexpr std::size_t kMaxDirectory = std::size_t(1) << 20;

uint32_t Le16(const std::string& b, std::size_t at) {
  return static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(const std::string& b, std::size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

bool Starts(std::string_view b, std::string_view prefix) { return b.substr(0, prefix.size()) == prefix; }

// The names of a zip's entries, from its central directory.
std::vector<std::string> ZipNames(ByteSource read, void* context, uint64_t size) {
  std::vector<std::string> names;
  std::size_t tailSize = static_cast<std::size_t>(std::min<uint64_t>(size, kZipTail));
  std::string tail;
  if (tailSize < 22 || !read(context, size - tailSize, tailSize, tail) || tail.size() < 22) return names;
  std::size_t end = std::string::npos;
  for (std::size_t i = tail.size() - 22 + 1; i-- > 0;)
    if (tail.compare(i, 4, "PK\x05\x06") == 0) {
      end = i;
      break;
    }
  if (end == std::string::npos) return names;
  uint32_t entries = Le16(tail, end + 10);
  uint32_t dirSize = Le32(tail, end + 12);
  uint32_t dirOffset = Le32(tail, end + 16);
  std::string dir;
  if (dirSize > kMaxDirectory || dirOffset + uint64_t(dirSize) > size ||
      !read(context, dirOffset, dirSize, dir))
    return names;
  for (std::size_t at = 0; names.size() < entries && at + 46 <= dir.size();) {
    if (dir.compare(at, 4, "PK\x01\x02") != 0) break;
    std::size_t nameLength = Le16(dir, at + 28);
    std::size_t extra = Le16(dir, at + 30), comment = Le16(dir, at + 32);
    if (at + 46 + nameLength > dir.size()) break;
    names.push_back(dir.substr(at + 46, nameLength));
    at += 46 + nameLength + extra + comment;
  }
  return names;
}

FileKind ZipKind(ByteSource read, void* context, uint64_t size, const std::string& head) {
  // An OpenDocument file starts with its mimetype, stored as it is.
  if (head.size() >= 30 && Le16(head, 8) == 0) {
    std::size_t nameLength = Le16(head, 26), extra = Le16(head, 28);
    if (head.compare(30, nameLength, "mimetype") == 0 && nameLength == 8 &&
        head.compare(30 + nameLength + extra, 46, "application/vnd.oasis.opendocument.spreadsheet") == 0)
      return FileKind::kOds;
  }
  bool types = false, workbook = false;
  for (const std::string& name : ZipNames(read, context, size)) {
    if (name == "[Content_Types].xml") types = true;
    if (name == "xl/workbook.xml") workbook = true;
  }
  return types && workbook ? FileKind::kXlsx : FileKind::kZip;
}

// The cells of a heading line: split at commas outside double quotes, quotes and
// blanks at the ends removed.
std::vector<std::string> HeadingCells(std::string_view line) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  for (std::string& cell : cells) {
    std::size_t from = cell.find_first_not_of(" \t");
    std::size_t to = cell.find_last_not_of(" \t");
    cell = from == std::string::npos ? std::string() : cell.substr(from, to - from + 1);
  }
  return cells;
}

bool CellsStart(const std::vector<std::string>& cells, std::initializer_list<const char*> names) {
  if (cells.size() < names.size()) return false;
  std::size_t i = 0;
  for (const char* name : names)
    if (cells[i++] != name) return false;
  return true;
}

// A Moodle grade item: "Kind: Item (Real)".
bool IsMoodleItem(const std::string& cell) {
  return cell.size() > 7 && cell.compare(cell.size() - 7, 7, " (Real)") == 0 &&
         cell.find(": ") != std::string::npos;
}

FileKind HeadingKind(std::string_view head) {
  if (Starts(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  std::string_view line = head.substr(0, head.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string> cells = HeadingCells(line);
  if (CellsStart(cells, {"Student", "ID", "SIS User ID", "SIS Login ID"})) return FileKind::kCanvas;
  if (CellsStart(cells, {"Last Name", "First Name", "Email Address"})) return FileKind::kClassroom;
  if (cells.size() >= 2 && cells[0] == "First name" &&
      (cells[1] == "Surname" || cells[1] == "Last name") &&
      std::any_of(cells.begin(), cells.end(), IsMoodleItem))
    return FileKind::kMoodle;
  return FileKind::kClassText;
}

bool ReadMemory(void* context, uint64_t offset, std::size_t count, std::string& out) {
  std::string_view bytes = *static_cast<std::string_view*>(context);
  out = offset < bytes.size() ? std::string(bytes.substr(static_cast<std::size_t>(offset), count)) : "";
  return true;
}

}  // namespace

FileKind KindOf(ByteSource read, void* context, uint64_t size) {
  if (size > kMaxClassFileBytes) return FileKind::kTooBig;
  std::string head;
  if (!read(context, 0, static_cast<std::size_t>(std::min<uint64_t>(size, kHeadBytes)), head))
    return FileKind::kClassText;  // the reader tells the fault
  if (Starts(head, "PK\x03\x04") || Starts(head, "PK\x05\x06")) return ZipKind(read, context, size, head);
  if (Starts(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return FileKind::kOle2;
  if (Starts(head, "\xFF\xFE") || Starts(head, "\xFE\xFF")) return FileKind::kUtf16;
  std::string_view data(head);
  data = data.substr(0, data.find('\x1a'));
  if (data.find('\0') != std::string_view::npos) return FileKind::kBinary;
  return HeadingKind(data);
}

FileKind KindOfBytes(std::string_view bytes) {
  return KindOf(ReadMemory, &bytes, bytes.size());
}

bool ReadsThroughBrimport(FileKind kind) {
  return kind == FileKind::kXlsx || kind == FileKind::kOds || kind == FileKind::kCanvas ||
         kind == FileKind::kMoodle || kind == FileKind::kClassroom;
}

std::string KindName(FileKind kind) {
  switch (kind) {
    case FileKind::kClassText: return "a class file";
    case FileKind::kTooBig: return "a file of " + TooBigReason();
    case FileKind::kXlsx: return "an .xlsx workbook";
    case FileKind::kOds: return "an .ods spreadsheet";
    case FileKind::kCanvas: return "a Canvas export";
    case FileKind::kMoodle: return "a Moodle export";
    case FileKind::kClassroom: return "a Google Classroom export";
    case FileKind::kZip: return "a zip archive";
    case FileKind::kOle2: return "an Excel 97 workbook (.xls)";
    case FileKind::kUtf16: return "a UTF-16 text";
    case FileKind::kBinary: return "a binary file";
  }
  return "a file";
}

std::string Refusal(FileKind kind) {
  switch (kind) {
    case FileKind::kTooBig: return TooBigReason();
    case FileKind::kZip: return "a zip archive, no workbook";
    case FileKind::kOle2: return "an .xls; save it as .xlsx";
    case FileKind::kUtf16: return "UTF-16 text; use brimport";
    case FileKind::kBinary: return "not a text file";
    default: return "";
  }
}

}  // namespace platform
