// An .xlsx workbook's sheet (the first, or the one named): shared strings, inline
// strings, numbers and booleans, each cell as its text.
#pragma once

#include <string>

#include "import/sheet_table.h"
#include "import/zip_archive.h"

namespace brimport {

bool ReadXlsx(ZipArchive& zip, const std::string& sheet, SheetTable& table, std::string& error);

}  // namespace brimport
