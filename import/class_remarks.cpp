#include "import/class_remarks.h"

#include <algorithm>
#include <memory>

#include "grading/char_roles.h"
#include "grading/class_reader.h"
#include "grading/class_spelling.h"
#include "import/cells.h"
#include "import/sheet_table.h"
#include "platform/class_text.h"

namespace brimport {

namespace {

constexpr std::string_view kIdTag = "@brimport id: ";

// The line of each student's last name, as the reader meets them.
class StudentLines : public grading::ReadEvents {
 public:
  explicit StudentLines(const grading::ReadBuffer& rb) : rb_(rb) {}
  std::vector<uint64_t> Starts;
  void StudentBegins(int) override { Starts.push_back(rb_.TokenStart); }

 private:
  const grading::ReadBuffer& rb_;
};

// The start of the line that holds the byte at `at`.
std::size_t LineStart(const std::string& bytes, std::size_t at) {
  std::size_t b = bytes.rfind('\n', at == 0 ? 0 : at - 1);
  return (b == std::string::npos || at == 0) ? 0 : b + 1;
}

std::string LineFrom(const std::string& bytes, std::size_t b) {
  std::size_t e = bytes.find('\n', b);
  return bytes.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

bool ReadClassRemarks(const std::string& path, ClassRemarks& out, std::string& error) {
  std::string raw;
  if (!ReadInputBytes(path, raw, error)) return false;
  platform::ClassText text = platform::DecodeClassText(raw, platform::EncodingSetting());
  const std::string& bytes = text.Bytes;
  grading::ReaderRules rules = grading::ReaderRules::Grading();
  rules.StudentLimit = 0;
  rules.LimitsEndTheProgram = false;
  auto cls = std::make_unique<grading::ClassData>();
  grading::ReadBuffer rb;
  grading::OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "CLASS", rules);
  StudentLines lines(rb);
  grading::CountingPass(rb, *cls);
  grading::ReadingPass(rb, *cls, &lines);
  for (uint64_t start : lines.Starts) {
    // Where the last name really begins: past the separators, line ends and remarks
    // that the reader passes over before it (a field's start may stand on them).
    auto at = static_cast<std::size_t>(start);
    while (at < bytes.size()) {
      char c = bytes[at];
      if (c == '@') {
        std::size_t end = bytes.find('\n', at);
        at = end == std::string::npos ? bytes.size() : end + 1;
      } else if (const uint8_t role = grading::kRoles[static_cast<uint8_t>(c)];
                 role == grading::kSkipped || role == grading::kSeparator || role == grading::kLineFeedRole ||
                 role == grading::kReturnRole) {
        ++at;
      } else {
        break;
      }
    }
    const std::size_t lineStart = LineStart(bytes, std::min(at, bytes.size()));
    std::string line = LineFrom(bytes, lineStart);
    std::size_t tag = line.find(kIdTag);
    std::string id;
    if (tag != std::string::npos) {
      // As the file spells it, so that it matches the export's own.
      const std::size_t from = lineStart + tag + kIdTag.size();
      const std::size_t count = TrimEnd(line.substr(tag + kIdTag.size())).size();
      for (std::size_t k = 0; k < count; ++k)
        platform::AppendSpelling(text.RespelledChars.data(), text.RespelledChars.data() + text.RespelledChars.size(),
                                 from + k, static_cast<uint8_t>(bytes[from + k]), id);
    }
    out.Identities.push_back(std::move(id));
  }
  // "@brimport test 3: Lab (10 points)" at the start of a line.
  out.Points.assign(static_cast<std::size_t>(std::max(cls->TestCount, 0)), std::nullopt);
  for (std::size_t b = 0; b < bytes.size();) {
    std::size_t e = bytes.find('\n', b);
    if (e == std::string::npos) e = bytes.size();
    grading::TestRemark remark;
    if (grading::ParseTestRemark(std::string_view(bytes).substr(b, e - b), cls->TestCount, remark) && remark.Points)
      out.Points[static_cast<std::size_t>(remark.Test - 1)] = ReadNumber(*remark.Points, false);
    b = e + 1;
  }
  return true;
}

}  // namespace brimport
