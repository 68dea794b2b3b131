/*
 * Takes the named host files one after another and turns what it learns into printed lines and one
 * exit code. RunLint hands its arguments to Lint, which first sorts options from file names, then
 * puts each file through reading, decoding and LintClassText and prints the findings. A file that
 * fails costs only itself, as the loop goes on to the next. The exit code only climbs, to 1 for a
 * warning and to 2 for a failure, so a later good file cannot hide an earlier bad one.
 */
#include "checker/lint.h"

#include <cstdio>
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

int Lint(const std::vector<std::string>& hostArgs, std::FILE* out, std::FILE* err) {
  std::vector<std::string> files;
  bool options = true, lintSeen = false;
  for (const std::string& arg : hostArgs) {
    // Just the first --lint is the mode word: a second one before "--" falls through to the
    // unknown option branch and ends with 2. A lone "-" is one character long, so it counts as a
    // file name.
    if (!lintSeen && options && arg == "--lint") {
      lintSeen = true;
    } else if (options && arg == "--") {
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
  platform::Encoding encoding = platform::EncodingSetting();
  platform::SayUnknownEncoding("brcheck", err);
  int code = 0;
  for (const std::string& file : files) {
    std::string raw;
    platform::WholeFileError error;
    platform::FileKind kind;
    std::vector<grading::Finding> findings;
    std::string brimportSaid;
    if (platform::ReadClassSourceHost(file, raw, kind, &error, &brimportSaid) != platform::kIoOk) {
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
        // The false marks a note, which leaves the exit code alone. It goes in front because it
        // tells how to take the line numbers after it.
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
    // brimport's own warnings name the lines of the input itself: they go on as they
    // are, before the findings on the class file it made.
    for (std::size_t at = 0, end; at < brimportSaid.size(); at = end + 1) {
      end = brimportSaid.find('\n', at);
      // A last line without a line feed ends at the size; at then becomes size + 1, which stops
      // the loop.
      if (end == std::string::npos) end = brimportSaid.size();
      std::string line = brimportSaid.substr(at, end - at);
      if (line.find(": warning: ") == std::string::npos) continue;
      std::fprintf(out, "%s\n", line.c_str());
      if (code == 0) code = 1;
    }
    for (const grading::Finding& f : findings) {
      std::fprintf(out, "%s\n", grading::FindingLine(file, f).c_str());
      if (f.Warning && code == 0) code = 1;
    }
  }
  // Buffered output can fail as late as here, for instance on a full disk, and a report cut short
  // must not pass as 0 or 1.
  if (std::fflush(out) != 0 && code != 2) code = 2;
  return code;
}

}  // namespace

void RunLint(const std::vector<std::string>& hostArgs) {
  platform::Current().Exit(Lint(hostArgs, stdout, stderr));
  std::abort();  // Exit does not come back
}

}  // namespace checker
