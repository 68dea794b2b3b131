#include "print/brprint_app.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "print/pdf_pages.h"

namespace brprint {

const char* const kUsage =
    "Usage: brprint [-o FILE.pdf] [--replace] [--a4] [--lp[=PRINTER]] [STREAM]\n"
    "Puts a printer stream of the BRAX suite (a report or roster with its printer\n"
    "codes) on PDF pages as a dot-matrix printer would print it. Reads STREAM, or\n"
    "standard input when it is missing or \"-\".\n"
    "\n"
    "  -o FILE.pdf     write the PDF to FILE.pdf. When that file exists already, the\n"
    "                  PDF goes to FILE-1.pdf, FILE-2.pdf, ... (the first free name),\n"
    "                  so that one job never overwrites the last. A folder stands\n"
    "                  for report.pdf inside it; \"-o -\" is standard output.\n"
    "  --replace       overwrite FILE.pdf instead of numbering\n"
    "  --a4            A4 sheets (70 lines at 6 lines per inch) instead of US Letter\n"
    "  --lp[=PRINTER]  send the PDF to the system's spooler (lp), to PRINTER or to the\n"
    "                  default printer, scaled to the printer's printable area\n"
    "  --help, --version\n"
    "\n"
    "Without -o and --lp the PDF goes to standard output. A stream that prints\n"
    "nothing (printer codes only) makes no PDF and no print job.\n"
    "As the printer backend of the suite: BRAX_PRINTER='|brprint -o ~/report.pdf'\n"
    "or BRAX_PRINTER='|brprint --lp'.\n";

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool haveInput = false, haveOutput = false, optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        optionsEnd = true;
        continue;
      }
      std::string value;
      bool isOutput = false;
      if (a == "-o" || a == "--output") {
        if (i + 1 >= args.size()) {
          error = a + " needs a file name";
          return std::nullopt;
        }
        value = args[++i];
        isOutput = true;
      } else if (a.rfind("--output=", 0) == 0) {
        value = a.substr(9);
        isOutput = true;
      } else if (a.rfind("-o", 0) == 0 && a.rfind("--", 0) != 0) {
        value = a.substr(2);
        isOutput = true;
      } else if (a == "--replace") {
        o.replace = true;
      } else if (a == "--a4") {
        o.paper = Paper::A4;
      } else if (a == "--letter") {
        o.paper = Paper::Letter;
      } else if (a == "--lp") {
        o.spool = true;
      } else if (a.rfind("--lp=", 0) == 0) {
        o.spool = true;
        o.printer = a.substr(5);
      } else if (a == "--help" || a == "-h") {
        o.help = true;
      } else if (a == "--version") {
        o.version = true;
      } else {
        error = "unknown option " + a;
        return std::nullopt;
      }
      if (isOutput) {
        if (haveOutput) {
          error = "only one -o";
          return std::nullopt;
        }
        if (value.empty()) {
          error = "-o needs a file name";
          return std::nullopt;
        }
        haveOutput = true;
        o.output = value;
      }
      continue;
    }
    if (haveInput) {
      error = "one stream at a time";
      return std::nullopt;
    }
    haveInput = true;
    o.input = a;
  }
  return o;
}

std::string ExpandHome(const std::string& path) {
  if (path == "~" || path.rfind("~/", 0) == 0) {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + path.substr(1);
  }
  return path;
}

std::string BaseOutputName(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!path.empty() && (path.back() == '/' || fs::is_directory(path, ec))) {
    return (fs::path(path) / "report.pdf").string();
  }
  return path;
}

std::string FreeOutputName(const std::string& path, int number) {
  if (number == 0) return path;
  std::filesystem::path p(path);
  std::string stem = p.stem().string(), ext = p.extension().string();
  std::filesystem::path numbered = p.parent_path() / (stem + "-" + std::to_string(number) + ext);
  return numbered.string();
}

namespace {

void Complain(const std::string& text) { std::fprintf(stderr, "brprint: %s\n", text.c_str()); }

bool ReadAll(std::FILE* f, std::string& data) {
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.append(buffer, n);
  return std::ferror(f) == 0;
}

bool WriteAll(std::FILE* f, const std::string& data) {
  return std::fwrite(data.data(), 1, data.size(), f) == data.size();
}

// Single quotes for the shell, with every quote inside closed, escaped and reopened.
std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

bool WriteFile(const std::string& requested, bool replace, const std::string& pdf) {
  std::string base = BaseOutputName(ExpandHome(requested));
  if (replace) {
    std::FILE* f = std::fopen(base.c_str(), "wb");
    if (f == nullptr) {
      Complain("cannot write " + base + ": " + std::strerror(errno));
      return false;
    }
    bool ok = WriteAll(f, pdf);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) Complain("cannot write " + base);
    return ok;
  }
  // The exclusive open makes two jobs that start at once take two names.
  for (int number = 0; number < 100000; ++number) {
    std::string name = FreeOutputName(base, number);
    std::error_code ec;
    if (std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found) {
      continue;
    }
    std::FILE* f = std::fopen(name.c_str(), "wbx");
    if (f == nullptr) {
      if (errno == EEXIST) continue;
      Complain("cannot write " + name + ": " + std::strerror(errno));
      return false;
    }
    bool ok = WriteAll(f, pdf);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      Complain("cannot write " + name);
      std::remove(name.c_str());
    }
    return ok;
  }
  Complain("no free name for " + base);
  return false;
}

bool Spool(const std::string& printer, const std::string& pdf) {
  // -s keeps lp quiet: its "request id" line would land on the calling program's screen.
  std::string command = "lp -s -o fit-to-page -t 'BRAX report'";
  if (!printer.empty()) command += " -d " + ShellQuote(printer);
  std::fflush(nullptr);
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) {
    Complain("cannot start lp");
    return false;
  }
  bool ok = WriteAll(pipe, pdf);
  int status = pclose(pipe);
  if (!ok || status != 0) {
    Complain("lp did not take the job (is the system's print spooler, CUPS, installed?)");
    return false;
  }
  return true;
}

}  // namespace

int RunBrprint(const std::vector<std::string>& args) {
  std::string error;
  std::optional<Options> options = ParseArguments(args, error);
  if (!options) {
    Complain(error);
    std::fputs("Try brprint --help.\n", stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->version) {
    std::puts("brprint 3.16");
    return 0;
  }

  std::string stream;
  if (options->input.empty() || options->input == "-") {
    if (!ReadAll(stdin, stream)) {
      Complain("cannot read standard input");
      return 1;
    }
  } else {
    std::FILE* f = std::fopen(options->input.c_str(), "rb");
    if (f == nullptr) {
      Complain("cannot read " + options->input + ": " + std::strerror(errno));
      return 1;
    }
    bool ok = ReadAll(f, stream);
    std::fclose(f);
    if (!ok) {
      Complain("cannot read " + options->input);
      return 1;
    }
  }

  PageGeometry geometry = GeometryFor(options->paper);
  std::vector<Page> pages = InterpretStream(stream, geometry);
  if (pages.empty()) return 0;  // only printer codes: no sheet leaves the printer
  std::string pdf;
  if (!RenderPdf(pages, geometry, pdf, error)) {
    Complain("cannot make the PDF: " + error);
    return 1;
  }

  bool ok = true;
  if (options->output == "-" || (options->output.empty() && !options->spool)) {
    ok = WriteAll(stdout, pdf) && std::fflush(stdout) == 0;
    if (!ok) Complain("cannot write standard output");
  } else if (!options->output.empty()) {
    ok = WriteFile(options->output, options->replace, pdf);
  }
  if (options->spool) ok = Spool(options->printer, pdf) && ok;
  return ok ? 0 : 1;
}

}  // namespace brprint
