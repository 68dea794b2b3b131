// A table and its layout turned into a gradebook: the students' rows taken, the
// points-possible, posting and nameless rows left out, every score cell read by the
// cell rules, and each thing left out, guessed or changed told to the reporter.
#pragma once

#include <string>

#include "import/columns.h"
#include "import/gradebook.h"
#include "import/reporter.h"
#include "import/sheet_table.h"

namespace brimport {

// False with a reason when the table holds no student or no name column.
bool BuildGradebook(const SheetTable& table, const TableLayout& layout, Reporter& report,
                    Gradebook& book, std::string& error);

}  // namespace brimport
