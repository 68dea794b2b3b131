/*
 * Checks a gradebook against the class file made from it, before and after the writing.
 * LimitProblem compares the counts with the limits now in force. ReadBackProblem decodes the
 * written bytes, runs the grading reader on them and compares counts, columns, names and scores,
 * stopping at the first difference. Both return an empty string when all is well, otherwise a
 * message for the user.
 */
#include "import/read_back.h"

#include <memory>

#include "grading/class_limits.h"
#include "grading/class_reader.h"
#include "import/cells.h"
#include "platform/class_text.h"

namespace brimport {

namespace {

// A field as the reader stores it: decoded to code page 437 and cut.
std::string Stored(const std::string& utf8, std::size_t most) {
  // Decoded inside a text, as in the file (no mark at its start is skipped).
  std::string cp437 = platform::DecodeClassText("x" + utf8, platform::Encoding::kUtf8).Bytes;
  // Starting at 1 drops the "x". The cut counts code page 437 bytes, one to a character, so a name
  // of 15 letters cut to 13 loses its last two.
  return cp437.substr(1, most);
}

}  // namespace

std::string LimitProblem(const Gradebook& book) {
  // The limits depend on a setting, so the message names it when it applies; otherwise the smaller
  // number would puzzle the user.
  const char* setting = grading::Limits().Of1990 ? " under BRAX_LIMITS=1990" : "";
  if (book.Tests.size() > static_cast<std::size_t>(grading::MaxTests()))
    return "more than " + std::to_string(grading::MaxTests()) + " tests (the class file's limit" + setting +
           "): the input has " + std::to_string(book.Tests.size());
  if (book.Students.size() > static_cast<std::size_t>(grading::MaxStudents()))
    return "more than " + std::to_string(grading::MaxStudents()) + " students (the class file's limit" + setting +
           "): the input has " + std::to_string(book.Students.size());
  if (book.Tests.empty()) return "no test: no column of the input holds scores";
  return {};
}

std::string ReadBackProblem(const Gradebook& book, const WrittenClass& written) {
  platform::ClassText text = platform::DecodeClassText(written.Bytes, platform::Encoding::kAuto);
  auto cls = std::make_unique<grading::ClassData>();
  grading::ReadClassBytes(text.Bytes, "BRIMPORT", *cls, grading::ReaderRules::Grading());
  // The counts must agree before the loops below, which use the reader's counts to index the
  // gradebook's side.
  if (cls->StudentCount != static_cast<int>(book.Students.size()))
    return "the class reads as " + std::to_string(cls->StudentCount) + " students, not " +
           std::to_string(book.Students.size());
  if (cls->TestCount != static_cast<int>(book.Tests.size()))
    return "the class reads as " + std::to_string(cls->TestCount) + " tests, not " +
           std::to_string(book.Tests.size());
  // A grade column must be there just when the book has one. An LW column is a mismatch in either
  // case.
  if (cls->HasGradeColumn != book.HasGradeColumn || cls->HasLWColumn)
    return "the class reads with another column layout";
  for (int s = 1; s <= cls->StudentCount; ++s) {
    // The names and scores come from the cleaned students, as they were written, not from the
    // book. Cleaned counts from 0 and the reader's tables from 1, hence the s - 1 and t - 1.
    const GradeStudent& w = written.Cleaned[static_cast<std::size_t>(s - 1)];
    const grading::StudentRecord& r = cls->Students[static_cast<std::size_t>(s)];
    if (r.LastName != Stored(w.LastName, 13) || r.FirstName != Stored(w.FirstName, 13))
      return "student " + std::to_string(s) + " reads as \"" + r.LastName + ", " + r.FirstName + "\"";
    for (int t = 1; t <= cls->TestCount; ++t) {
      const std::optional<double>& want = w.Scores[static_cast<std::size_t>(t - 1)];
      double got = cls->RawTable[t].Values[s];
      // Scores are compared without a tolerance: 87.5 must come back as exactly 87.5, and a score
      // that is absent as the reader's missing mark.
      if (want ? got != *want : got != grading::MissingMark)
        return "student " + std::to_string(s) + ", test " + std::to_string(t) + " reads as " +
               FormatScore(got) + ", not " + (want ? FormatScore(*want) : std::string("X"));
    }
  }
  return {};
}

}  // namespace brimport
