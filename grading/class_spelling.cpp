/*
 * Gives back titles, fields and lines as the class file spells them, for data in which some
 * characters were replaced by others when decoded. The replaced characters are a list of offsets
 * borrowed by the ReadBuffer, and the lookups here search that list by offset. Test titles are
 * gathered by parsing remark lines straight from memory, while a field's spelling is found by
 * walking its bytes again from TokenStart. So a field must be asked for before the next one is
 * read. An empty result from the field and line functions means there is no separate spelling to
 * use.
 */
#include "grading/class_spelling.h"

#include <algorithm>
#include <vector>

#include "grading/char_roles.h"

namespace grading {

// The buffer keeps bare pointers into the text's list, so the text must outlive their use and its
// list must not change meanwhile.
void UseRespelling(ReadBuffer& rb, const platform::ClassText& text) {
  rb.RespelledBegin = text.RespelledChars.data();
  rb.RespelledEnd = rb.RespelledBegin + text.RespelledChars.size();
}

namespace {

// The binary search relies on the list being in ascending order of Offset.
const platform::ClassText::Respelled* FirstRespelledFrom(const ReadBuffer& rb, uint64_t offset) {
  return std::lower_bound(rb.RespelledBegin, rb.RespelledEnd, offset,
                          [](const platform::ClassText::Respelled& r, uint64_t o) { return r.Offset < o; });
}

// Whether a character the file spelled otherwise stands in the data from `from` to `to`.
bool RespelledWithin(const ReadBuffer& rb, uint64_t from, uint64_t to) {
  if (rb.RespelledBegin == rb.RespelledEnd) return false;
  const auto* first = FirstRespelledFrom(rb, from);
  return first != rb.RespelledEnd && first->Offset < to;
}

// The UTF-8 spelling of the data's bytes at the given offsets.
std::string SpellingAt(const ReadBuffer& rb, const uint64_t* offsets, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    platform::AppendSpelling(rb.RespelledBegin, rb.RespelledEnd, offsets[i], rb.Memory[offsets[i]], out);
  return out;
}

// The same for `count` bytes one after another from `offset` on.
std::string RunSpelling(const ReadBuffer& rb, uint64_t offset, std::size_t count) {
  std::string out;
  for (uint64_t o = offset; o < offset + count; ++o)
    platform::AppendSpelling(rb.RespelledBegin, rb.RespelledEnd, o, rb.Memory[o], out);
  return out;
}

}  // namespace

// For "@brimport test 3: Quiz (10 points)" this yields Test 3, Name "Quiz" and Points "10". Name
// is a view into the line, and `out` is untouched when false is returned.
bool ParseTestRemark(std::string_view line, int tests, TestRemark& out) {
  static constexpr std::string_view kTag = "@brimport test ", kPoints = " points)";
  if (!line.starts_with(kTag)) return false;
  std::size_t i = kTag.size(), digits = i;
  // Stopping once t passes `tests` keeps a long run of digits from overflowing: with 20 tests,
  // "2057" stops at 205 and is refused below.
  int t = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9' && t <= tests) t = t * 10 + (line[i++] - '0');
  if (i == digits || i >= line.size() || line[i] != ':' || t < 1 || t > tests) return false;
  std::string_view rest = line.substr(i + 1);
  rest = rest.substr(0, rest.find_last_not_of(" \r") + 1);  // npos + 1: nothing left
  out.Test = t;
  out.Points.reset();
  // The last " (" is taken, so a name may hold parentheses of its own.
  if (std::size_t open = rest.rfind(" ("); open != std::string_view::npos && rest.ends_with(kPoints)) {
    out.Points = rest.substr(open + 2, rest.size() - kPoints.size() - open - 2);
    rest = rest.substr(0, open);
  }
  const std::size_t begin = rest.find_first_not_of(' ');
  out.Name = begin == std::string_view::npos ? std::string_view()
                                               : rest.substr(begin, rest.find_last_not_of(' ') + 1 - begin);
  return true;
}

// TestCount must be set beforehand, as it bounds the test numbers accepted. When two remarks name
// the same test, the later one wins.
void CollectTestTitles(const ReadBuffer& rb, ClassData& cls, uint64_t from, uint64_t to) {
  const char* data = reinterpret_cast<const char*>(rb.Memory);
  to = std::min<uint64_t>(to, rb.MemorySize);
  for (uint64_t line = from; line < to;) {
    std::string_view rest(data + line, to - line);
    std::size_t lf = rest.find('\n');
    std::string_view text = rest.substr(0, lf);
    TestRemark remark;
    if (ParseTestRemark(text, cls.TestCount, remark) && !remark.Name.empty()) {
      // Entry 0 stays unused, so test numbers index directly.
      if (cls.TestTitles.size() < static_cast<std::size_t>(cls.TestCount) + 1)
        cls.TestTitles.resize(static_cast<std::size_t>(cls.TestCount) + 1);
      cls.TestTitles[static_cast<std::size_t>(remark.Test)] =
          RunSpelling(rb, line + static_cast<uint64_t>(remark.Name.data() - text.data()), remark.Name.size());
    }
    line = lf == std::string_view::npos ? to : line + lf + 1;
  }
}

// `part` must be a view into `raw`, since its place is found by comparing pointers. `chars` limits
// data bytes, not the bytes of the longer UTF-8 result.
std::string FileSpelling(const ReadBuffer& rb, std::string_view raw, std::string_view part,
                         std::size_t chars) {
  const uint64_t from = rb.TokenStart, to = DataOffset(rb);
  if (!rb.Memory || !RespelledWithin(rb, from, to)) return "";
  if (part.data() < raw.data() || part.data() + part.size() > raw.data() + raw.size()) return "";
  // The offsets of the field's characters, walked as the field reader took them.
  std::vector<uint64_t> at;
  at.reserve(raw.size());
  bool quoted = false;
  for (uint64_t o = from; o < to && o < rb.MemorySize && at.size() < raw.size(); ++o) {
    const uint8_t c = rb.Memory[o];
    const uint8_t role = kRoles[c];
    if (role == kQuote) {
      // Quote marks are not in `raw`, so they get no entry: a quote at offset 40 and two letters
      // give 41 and 42.
      quoted = !quoted;
    } else if (role == kRemark) {
      while (o + 1 < to && rb.Memory[o + 1] != kLineFeed) ++o;
      ++o;  // the line feed goes with the remark
    } else if ((role == kSeparator && !quoted) || role == kLineFeedRole || role == kReturnRole) {
      break;
    } else {
      at.push_back(o);
    }
  }
  // A walk that disagrees with `raw` in length or bytes yields nothing rather than a spelling from
  // the wrong place.
  if (at.size() != raw.size()) return "";
  for (std::size_t i = 0; i < at.size(); ++i)
    if (rb.Memory[at[i]] != static_cast<uint8_t>(raw[i])) return "";
  const std::size_t first = static_cast<std::size_t>(part.data() - raw.data());
  const std::size_t count = std::min(part.size(), chars);
  // The zero test comes first because an empty part at the end of `raw` would index past `at`.
  if (count == 0 || !RespelledWithin(rb, at[first], at[first + count - 1] + 1)) return "";
  return SpellingAt(rb, at.data() + first, count);
}

// The caller keeps offset + count within Memory, as the bytes are read without a bounds check.
std::string LineSpelling(const ReadBuffer& rb, uint64_t offset, std::size_t count) {
  if (!rb.Memory || !RespelledWithin(rb, offset, offset + count)) return "";
  return RunSpelling(rb, offset, count);
}

}  // namespace grading
