// What each column of a table holds: the heading row of a spreadsheet, or the layout
// of a Canvas, Moodle or Google Classroom gradebook export.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/sheet_table.h"

namespace brimport {

enum class Source { kAuto, kSheet, kCanvas, kMoodle, kClassroom };

enum class Role {
  kOther,      // left out with a note (a profile column, a timestamp)
  kLastName,
  kFirstName,
  kName,       // "Last, First" or "First Last"
  kClass,
  kMajor,
  kGrade,
  kIdentity,   // ID, SIS ID, login or e-mail, the first filled one wins
  kComputed,   // totals and averages: left out
  kFeedback,   // an LMS's feedback text: left out
  kScore,      // a test (a sheet's column turns out to be one when it holds numbers)
};

struct ColumnRole {
  Role Kind = Role::kOther;
  std::string Heading;  // as written
  std::string Title;    // a test's title ("Essay 1" of "Essay 1 (123)")
  int IdentityRank = 0; // which identity column wins (lower first)
};

struct TableLayout {
  Source From = Source::kSheet;
  std::size_t HeadingRow = 0;  // index into the table's rows
  std::vector<ColumnRole> Columns;
};

const char* SourceName(Source s);
bool SourceByName(const std::string& name, Source& out);

// The layout of the table, with `from` forced or (kAuto) told by its headings.
// False with a reason when the table has no heading row.
bool FindLayout(const SheetTable& table, Source from, TableLayout& layout, std::string& error);

// A sheet's heading as a role (for tests: the roles of the heading table).
Role SheetHeadingRole(const std::string& heading);

}  // namespace brimport
