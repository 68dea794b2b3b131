/*
 * Loads a table from a path, standard input or bytes in memory, choosing the reader by content and
 * not by the file's extension. ReadTable looks at the first four bytes: an archive goes to
 * ReadArchive, which picks the workbook reader by the entries it holds, and the rest is read whole
 * and passed to ReadTableBytes. Text is decoded, checked and split into rows there.
 */
#include "import/sheet_table.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "import/ods_reader.h"
#include "import/text_util.h"
#include "import/xlsx_reader.h"
#include "import/zip_archive.h"

namespace brimport {

bool ReadInputBytes(const std::string& path, std::string& bytes, std::string& error) {
  FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "can't open " + path + ": " + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  // A read error ends the loop just as the end of the file does, so it must be asked for, and
  // before the stream is closed. Standard input is left open, as it was not opened here.
  bool bad = std::ferror(f);
  if (f != stdin) std::fclose(f);
  if (bad) {
    error = "can't read " + path;
    return false;
  }
  return true;
}

// An input shorter than four bytes compares as different and so counts as text.
bool LooksLikeZip(const std::string& bytes) { return bytes.compare(0, 4, "PK\x03\x04") == 0; }

void SplitTextTable(DecodedText text, SheetTable& table) {
  table.Kind = TableKind::kText;
  table.Source = std::move(text);
  table.Delimiter = DetectDelimiter(table.Source.Text);
  table.Records = SplitCsv(table.Source.Text, table.Delimiter);
  table.Rows.clear();
  // The values move to the rows; the records keep where each field stands.
  for (CsvRecord& r : table.Records) {
    TableRow row;
    row.Number = r.Line;
    // Moving leaves the records' values unusable, so cell text must be read from Rows. A row's
    // number is the line its record has in the file, which may differ from its index, since a
    // quoted field can span lines.
    for (CsvField& f : r.Fields) row.Cells.push_back(std::move(f.Value));
    table.Rows.push_back(std::move(row));
  }
}

namespace {

bool ReadText(const std::string& bytes, const ReadRequest& request, SheetTable& table,
              std::string& error) {
  std::optional<DecodedText> text = DecodeBytes(bytes, request.Enc);
  if (!text) {
    error = "the file is not " + std::string(EncodingName(*request.Enc)) + " text";
    return false;
  }
  // Tested after decoding, so properly decoded UTF-16 passes. Read as a single-byte encoding,
  // plain English text in UTF-16 has a NUL beside each letter and is caught here.
  if (text->Text.find('\0') != std::string::npos) {
    error = "the file holds NUL bytes: it is no text table (give --encoding for UTF-16 without a mark)";
    return false;
  }
  SplitTextTable(std::move(*text), table);
  return true;
}

bool ReadArchive(ZipArchive& zip, const ReadRequest& request, SheetTable& table, std::string& error) {
  // The kind is set before the reader runs, and an archive holding both entries is taken as .xlsx.
  if (zip.Has("xl/workbook.xml")) {
    table.Kind = TableKind::kXlsx;
    return ReadXlsx(zip, request.Sheet, table, error);
  }
  if (zip.Has("content.xml")) {
    table.Kind = TableKind::kOds;
    return ReadOds(zip, request.Sheet, table, error);
  }
  error = "a zip archive that is neither an .xlsx nor an .ods workbook";
  return false;
}

}  // namespace

bool ReadTableBytes(const std::string& bytes, const ReadRequest& request, SheetTable& table,
                    std::string& error) {
  if (!LooksLikeZip(bytes)) return ReadText(bytes, request, table, error);
  ZipArchive zip;
  if (!zip.OpenMemory(bytes)) {
    error = zip.Error();
    return false;
  }
  return ReadArchive(zip, request, table, error);
}

bool ReadTable(const ReadRequest& request, SheetTable& table, std::string& error) {
  if (request.Path != "-") {
    // An archive is read from the file (its entries are inflated piece by piece).
    FILE* f = std::fopen(request.Path.c_str(), "rb");
    if (!f) {
      error = "can't open " + request.Path + ": " + std::strerror(errno);
      return false;
    }
    char magic[4] = {};
    std::size_t n = std::fread(magic, 1, 4, f);
    std::fclose(f);
    // Four bytes must really have been read. A shorter file falls through to the text path.
    if (n == 4 && LooksLikeZip(std::string(magic, 4))) {
      ZipArchive zip;
      if (!zip.OpenFile(request.Path)) {
        error = zip.Error();
        return false;
      }
      return ReadArchive(zip, request, table, error);
    }
  }
  std::string bytes;
  // Standard input comes straight here, because peeking would use up bytes that cannot be read
  // again. An archive piped in is therefore held whole in memory and recognised by ReadTableBytes.
  if (!ReadInputBytes(request.Path, bytes, error)) return false;
  return ReadTableBytes(bytes, request, table, error);
}

// A row without cells is empty too, as is one whose cells trim to nothing.
bool EmptyRow(const TableRow& row) {
  return std::all_of(row.Cells.begin(), row.Cells.end(), [](const std::string& c) { return Trim(c).empty(); });
}

}  // namespace brimport
