// Fuzzes the CSV writer, as the batch mode runs it: any class file, with the weighting
// and the table that a control byte at its front picks, gives a CSV file that a
// spreadsheet reads as RFC 4180 says: UTF-8, every line ended by CR LF, quotes only
// around whole fields and doubled inside them; a header row, a row for each student
// and the four statistics after an empty line, all as wide as the header; the name
// columns as the class file gives them and a number or nothing in each score cell.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch_run.h"
#include "grading/class_data.h"
#include "platform/class_text.h"

namespace {

// The records of a CSV text, or false when it breaks RFC 4180.
bool ReadCsv(const std::string& text, std::vector<std::vector<std::string>>& records) {
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  bool quoted = false, fieldStarted = false;
  while (i < text.size()) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        i += 2;
      } else if (c == '"') {
        quoted = false;
        ++i;
        if (i < text.size() && text[i] != ',' && text[i] != '\r') return false;
      } else {
        field += c;
        ++i;
      }
      continue;
    }
    if (c == '"') {
      if (fieldStarted) return false;  // a quote inside an unquoted field
      quoted = fieldStarted = true;
      ++i;
    } else if (c == ',') {
      record.push_back(field);
      field.clear();
      fieldStarted = false;
      ++i;
    } else if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      if (fieldStarted || !record.empty()) record.push_back(field);
      records.push_back(record);
      record.clear();
      field.clear();
      fieldStarted = false;
      i += 2;
    } else if (c == '\n') {
      return false;  // a line end without its CR
    } else {
      field += c;
      fieldStarted = true;
      ++i;
    }
  }
  return !quoted && record.empty() && !fieldStarted;  // the last line ended too
}

bool IsNumber(const std::string& f) {
  if (f.empty()) return true;
  std::size_t i = f[0] == '-' ? 1 : 0, digits = 0, points = 0;
  for (; i < f.size(); ++i) {
    if (f[i] >= '0' && f[i] <= '9') ++digits;
    else if (f[i] == '.') ++points;
    else return false;
  }
  return digits > 0 && points <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  uint8_t weighting = data[0];
  std::string classBytes(reinterpret_cast<const char*>(data + 1), size - 1);
  bool weighted = false, averages = false;
  std::vector<std::string> options = fuzz::WeightingOptions(weighting, weighted, averages);
  const std::string csvFile = fuzz::ScratchFile("out.csv");
  options.insert(options.end(), {"--csv", csvFile});
  if (weighted) {
    options.insert(options.end(), {"-o", fuzz::ScratchFile("report.txt"), "--print",
                                   averages ? "weighted-averages" : weighting & 0x10 ? "raw-processed" : "processed"});
  }
  std::filesystem::remove(csvFile);
  fuzz::BatchRun run = fuzz::RunBatchOn(classBytes, options);
  fuzz::Check(run.code >= grading::kBatchPrinted && run.code <= grading::kBatchNotPrinted);
  if (run.code != grading::kBatchPrinted) {
    fuzz::Check(!std::filesystem::exists(csvFile));  // a run that fails leaves no file
    return 0;
  }
  std::ifstream in(csvFile, std::ios::binary);
  std::stringstream csv;
  csv << in.rdbuf();
  const std::string text = csv.str();
  platform::ClassText back = platform::DecodeClassText(text, platform::Encoding::kUtf8);
  for (const auto& lost : back.LostChars) fuzz::Check(lost.Char != 0);  // well-formed UTF-8

  std::vector<std::vector<std::string>> records;
  fuzz::Check(ReadCsv(text, records));
  const grading::ClassData& cls = grading::Class;
  const std::size_t students = static_cast<std::size_t>(cls.StudentCount);
  fuzz::Check(records.size() == 1 + students + 1 + 4);
  const std::size_t width = records[0].size();
  const std::size_t names = 4 + cls.HasGradeColumn + cls.HasLWColumn;
  fuzz::Check(width >= names + static_cast<std::size_t>(cls.TestCount) + 1);
  fuzz::Check(records[1 + students].empty());
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (r == 1 + students) continue;
    fuzz::Check(records[r].size() == width);
    for (std::size_t f = names; f < names + static_cast<std::size_t>(cls.TestCount) + 1; ++f)
      fuzz::Check(IsNumber(records[r][f]));
  }
  return 0;
}
