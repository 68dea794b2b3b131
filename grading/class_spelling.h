// The class file's own spelling of what the reader read, where code page 437 shows it
// otherwise ("Dvořák" beside the stored "Dvorák"), and the test names that brimport's
// remarks give. For the exports; the screens and the printer use the stored texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "grading/class_data.h"
#include "grading/class_reader.h"
#include "platform/class_text.h"

namespace grading {

// Points the buffer at the respelled characters of `text`, whose Bytes it reads.
void UseRespelling(ReadBuffer& rb, const platform::ClassText& text);

// The UTF-8 spelling of `part` (a piece of `raw`, the field just read, at most
// `chars` characters of it) where the file spelled it otherwise than code page 437
// shows it; "" where it spelled it the same.
std::string FileSpelling(const ReadBuffer& rb, std::string_view raw, std::string_view part,
                         std::size_t chars);

// The same for `count` characters that stand one after another in the data from
// `offset` on (a comment line).
std::string LineSpelling(const ReadBuffer& rb, uint64_t offset, std::size_t count);

// A remark line "@brimport test N: NAME (P points)" as brimport writes it, at the
// start of the line (without its line feed; blanks and a carriage return at the end
// are dropped): N, the name without the blanks around it, and P's text when
// the line ends in " (P points)".
struct TestRemark {
  int Test = 0;
  std::string_view Name;
  std::optional<std::string_view> Points;
};

// False for any other line and for an N of none of 1..tests.
bool ParseTestRemark(std::string_view line, int tests, TestRemark& out);

// The remarks "@brimport test N: NAME (P points)" on the lines from `from` to `to`
// (the lines before the first student, up to its last name) name the tests:
// cls.TestTitles[N] = NAME in UTF-8, for N of 1..TestCount.
void CollectTestTitles(const ReadBuffer& rb, ClassData& cls, uint64_t from, uint64_t to);

}  // namespace grading
