// Any input of brimport as one table: rows of UTF-8 cells, whatever the file was
// (CSV or TSV in any of its encodings, an .xlsx or an .ods sheet). For a text file the
// facts that let it be written back byte for byte are kept beside the cells.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "import/csv_tokens.h"
#include "import/encodings.h"

namespace brimport {

// A sheet past this many cells (rows times the widest row) is refused.
constexpr std::size_t kMaxCells = 1u << 20;

enum class TableKind { kText, kXlsx, kOds };

struct TableRow {
  std::vector<std::string> Cells;
  std::size_t Number = 0;  // the line (text) or row (sheet) it stands on, from 1
};

// Every cell blank.
bool EmptyRow(const TableRow& row);

struct SheetTable {
  TableKind Kind = TableKind::kText;
  std::vector<TableRow> Rows;
  std::string SheetName;  // a workbook's sheet that was read
  // A text file: how it was written.
  DecodedText Source;          // the decoded text, its encoding and mark
  char Delimiter = ',';
  std::vector<CsvRecord> Records;  // one per row, in order (their values moved to Rows)
};

struct ReadRequest {
  std::string Path;                 // "-" for standard input
  std::optional<Encoding> Enc;      // --encoding
  std::string Sheet;                // --sheet
};

// The file's bytes, whatever they are: standard input for "-". False with a reason.
bool ReadInputBytes(const std::string& path, std::string& bytes, std::string& error);

// Whether bytes begin as a zip archive does.
bool LooksLikeZip(const std::string& bytes);

// Reads the table. False with a one-line reason.
bool ReadTable(const ReadRequest& request, SheetTable& table, std::string& error);
// The same over bytes in memory (standard input, the fuzz targets).
bool ReadTableBytes(const std::string& bytes, const ReadRequest& request, SheetTable& table,
                    std::string& error);
// A text table from decoded text.
void SplitTextTable(DecodedText text, SheetTable& table);

}  // namespace brimport
