// What would surprise a teacher in the reading of a class file, found while the
// reader reads it: brcheck --lint, and the grading program's batch mode from its own
// load. Each finding names its cause and the remedy, in UTF-8.
//
// The watch keeps little: per student its lines, its last name and the first of its
// fields that stands on a later line than its last name; per line nothing. The reader
// stops one student past the students' limit under lint's rules, and at most
// kMaxFindings findings are kept, so the memory stays bounded whatever the file holds.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grading/class_limits.h"
#include "grading/class_reader.h"

namespace grading {

struct Finding {
  std::size_t Line = 1;
  bool Warning = true;  // else a note
  std::string Text;     // UTF-8
};

constexpr std::size_t kMaxFindings = 1000;

// The grading program's rules with its limits recorded where they are met instead of
// ending the program.
ReaderRules LintRules();

// Watches the reading and comments passes over an open buffer (pass it to both as
// their events), then gives the findings in line order.
class ClassLint : public ReadEvents {
 public:
  explicit ClassLint(const ReadBuffer& rb);
  ~ClassLint() override;

  void StudentBegins(int count) override;
  void Field(FieldKind kind, const std::string& trimmed) override;
  void PlainScores(std::string_view text, int count, uint64_t at, bool marks) override;
  void BeforeCommentLine() override;
  void CommentLine(int count, const std::string& line) override;

  // After the passes, before the buffer is closed. `text` tells how the bytes were
  // decoded (rb.Text unless the caller decoded them).
  std::vector<Finding> Finish(const ClassData& cls, const platform::ClassText& text);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The findings for a class file's text, read under LintRules. Needs a current
// platform (the reader takes its block from the platform's heap).
std::vector<Finding> LintClassText(const platform::ClassText& text);

// A finding in the compilers' form: "FILE:LINE: warning: TEXT" (or "note:").
std::string FindingLine(const std::string& file, const Finding& finding);

}  // namespace grading
