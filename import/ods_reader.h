// An OpenDocument spreadsheet's table (the first, or the one named): each cell as its
// number (office:value) or its text, repeated rows and cells expanded only where a
// value stands.
#pragma once

#include <string>

#include "import/sheet_table.h"
#include "import/zip_archive.h"

namespace brimport {

bool ReadOds(ZipArchive& zip, const std::string& sheet, SheetTable& table, std::string& error);

}  // namespace brimport
