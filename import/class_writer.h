// The class file that brimport writes: plain class file format in UTF-8 that every
// reader of the suite reads as the gradebook's students and scores.
//
//   * TITLE
//   @brimport test 1: Essay 1 (100 points)       one remark per test
//   "Van Buren", Martin, --, ----, 85, X, 7.5, @brimport id: 1234
//
// Each field is made safe for the reader first (see CleanField), and the students
// are put in an order in which the first student's line fixes the layout: the first
// student has no negative score (a "-5" would end its count of scores) and the second
// student's last name does not look like a score ("Xu", "2Pac").
#pragma once

#include <string>
#include <vector>

#include "import/gradebook.h"
#include "import/reporter.h"

namespace brimport {

enum class FieldKind { kName, kClass, kMajor, kTitle, kRemark };

// The field as the class file can hold it, and what was changed (empty: nothing):
// a double quote becomes an apostrophe, "@" becomes "(at)", a run of three or more
// asterisks becomes two, control characters become blanks, the characters that the
// reader trims at a field's ends (' * / \ ` and blanks) are dropped there, a name is
// cut at 80 characters, a title at 78 (after the line's "* "), a class at 2 and a
// major at 4 (see Abbreviate).
std::string CleanField(const std::string& text, FieldKind kind, std::string& change);

// A class longer than 2 or a major longer than 4: a number keeps its last digits
// ("2027" is "27"), several words their initials with their numbers whole ("Period
// 3" is "P3"), anything else its first characters.
std::string Abbreviate(const std::string& text, std::size_t most);

// A last name that the counting pass would take for a score.
bool LooksLikeScore(const std::string& field);

// The order of the students (indexes into book.Students) in which the first
// student's line fixes the layout; empty when none does.
std::vector<std::size_t> SafeOrder(const Gradebook& book);

struct WrittenClass {
  std::string Bytes;
  std::vector<GradeStudent> Cleaned;  // each student's fields as written, in file order
};

// False (with the error told) when no order of the students reads right.
bool WriteClass(const Gradebook& book, const std::string& title, Reporter& report, WrittenClass& out);

}  // namespace brimport
