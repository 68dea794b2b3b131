#include "checker/lint.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "grading/class_lint.h"
#include "platform/class_source.h"
#include "platform/class_text.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace checker {

namespace {

// The warning for a file that the readers refuse.
std::string NoClassFile(platform::FileKind kind) {
  std::string remedy;
  switch (kind) {
    case platform::FileKind::kOle2:
      remedy = "save it as .xlsx, which they read through brimport";
      break;
    case platform::FileKind::kUtf16:
      remedy = "convert it with brimport, or save it as UTF-8";
      break;
    case platform::FileKind::kZip:
      remedy = "only .xlsx and .ods archives are read (through brimport)";
      break;
    default:
      remedy = "a class file is plain text";
      break;
  }
  return "the file is " + platform::KindName(kind) +
         ", no class file: brax, brroster and brcheck refuse it; " + remedy;
}

// The platform of a run without a terminal: a heap, and nothing else the reader uses.
class LintPlatform : public platform::Platform {
 public:
  uint8_t* TextMemory() override { return text_; }
  int VideoKind() override { return 0; }
  void SetCursor(int, int) override {}
  void GetCursor(int& row, int& col) override { row = 25, col = 0; }
  void SetCursorShape(int, int) override {}
  void Flush() override {}
  platform::Key ReadKey() override { return platform::Key{false, 27}; }
  bool KeyPressed() override { return false; }
  platform::Clock Now() override { return platform::Clock{}; }
  uint32_t TimeOfDay() override { return 0; }
  void Delay(unsigned) override {}
  void Sound(unsigned) override {}
  void NoSound() override {}
  uint8_t PrinterStatus() override { return 0; }
  uint8_t PrinterWrite(uint8_t) override { return platform::kPrinterTimeOut; }
  void PrinterEndJob() override {}
  void* Allocate(std::size_t bytes) override { return std::malloc(bytes ? bytes : 1); }
  void Release(void* block, std::size_t) override { std::free(block); }
  std::size_t FreeMemory() override { return std::size_t(1) << 30; }
  std::vector<std::string> Environment() override {
    const char* e = std::getenv("BRAX_ENCODING");
    if (!e) return {};
    return {std::string("BRAX_ENCODING=") + e};
  }
  bool RunChild(const std::string&, const std::vector<std::string>&) override { return false; }
  // Only a fatal error of the reader comes here (no memory): the file cannot be read.
  [[noreturn]] void Exit(int) override {
    std::fputs("brcheck: the class file cannot be read: no memory\n", stderr);
    std::exit(2);
  }

 private:
  uint8_t text_[platform::kScreenBytes] = {};
};

}  // namespace

int RunLint(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(err, "brcheck: unknown option %s (see brcheck --help)\n", arg.c_str());
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs("brcheck: --lint needs the names of the class files (see brcheck --help)\n", err);
    return 2;
  }
  static LintPlatform headless;
  platform::SetCurrent(&headless);
  bool known = true;
  platform::Encoding encoding = platform::EncodingSetting(&known);
  if (!known)
    std::fputs("brcheck: BRAX_ENCODING is none of cp437, utf-8 and auto: auto is used\n", err);
  int code = 0;
  for (const std::string& file : files) {
    std::string raw;
    platform::WholeFileError error;
    platform::FileKind kind;
    std::vector<grading::Finding> findings;
    if (platform::ReadClassSourceHost(file, raw, kind, &error) != platform::kIoOk) {
      if (!platform::Refusal(kind).empty() && kind != platform::FileKind::kTooBig) {
        // A file that is there and no class file is a finding about it.
        findings.push_back({1, true, NoClassFile(kind)});
      } else {
        std::fprintf(err, "brcheck: %s: cannot be read: %s\n", file.c_str(), error.reason.c_str());
        code = 2;
        continue;
      }
    } else {
      try {
        platform::ClassText text = platform::DecodeClassText(std::move(raw), encoding);
        findings = grading::LintClassText(text);
        if (platform::ReadsThroughBrimport(kind))
          findings.insert(findings.begin(),
                          {1, false, "read through brimport, as " + platform::KindName(kind) +
                                         ": the lines are those of the class file it makes"});
      } catch (const std::bad_alloc&) {
        std::fprintf(err, "brcheck: %s: cannot be read: no memory\n", file.c_str());
        code = 2;
        continue;
      }
    }
    for (const grading::Finding& f : findings) {
      std::fprintf(out, "%s\n", grading::FindingLine(file, f).c_str());
      if (f.Warning && code == 0) code = 1;
    }
  }
  if (std::fflush(out) != 0 && code != 2) code = 2;
  return code;
}

}  // namespace checker
