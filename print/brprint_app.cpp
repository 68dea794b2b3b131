/*
 * Turns a command line into a single run from printer stream to PDF. Input bytes pass through a
 * PrinterStream, whose callback hands pages to a PdfDocument, whose own callback puts the PDF
 * bytes into a PdfStore. Only after the document has finished is the store copied to standard
 * output or a device, given its file name, or piped to lp. The callbacks and the read loop share
 * the store and a few flags by reference, which is how a failure while drawing stops the reading.
 * CloseStore comes last, because it drops the bytes and removes any temporary name still noted.
 */
#include "print/brprint_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host_paths.h"
#include "platform/output_files.h"
#include "platform/temporary_names.h"
#include "print/pdf_output.h"
#include "print/pdf_pages.h"

namespace brprint {

// The page limit and the option names are literal text here, so a change to kMaxPages or
// ParseArguments has to be repeated by hand.
const char* const kUsage =
    "Usage: brprint [-o FILE.pdf] [--replace] [--a4|--letter] [--lp[=PRINTER]]\n"
    "               [STREAM]\n"
    "Puts a printer stream of the BRAX suite (a report or roster with its printer\n"
    "codes) on PDF pages as a dot-matrix printer would print it, the whole form\n"
    "scaled to keep 12 pt clear at every edge. Reads STREAM, or standard input when\n"
    "it is missing or \"-\".\n"
    "\n"
    "  -o FILE.pdf, -oFILE.pdf, --output=FILE.pdf, --output FILE.pdf\n"
    "                  write the PDF to FILE.pdf. When that file exists already, the\n"
    "                  PDF goes to FILE-1.pdf, FILE-2.pdf, ... (the first free name),\n"
    "                  so that one job never overwrites the last, and brprint says\n"
    "                  which on standard error. A folder stands for report.pdf inside\n"
    "                  it; a device (/dev/null, a FIFO) is written as it is; \"-o -\"\n"
    "                  is standard output. One -o at most.\n"
    "  --replace       overwrite FILE.pdf instead of numbering\n"
    "  --a4            A4 sheets (70 lines at 6 lines per inch) instead of US Letter\n"
    "  --letter        US Letter sheets (66 lines at 6 lines per inch), the default\n"
    "  --lp[=PRINTER]  send the PDF to the system's spooler (lp), to PRINTER or to\n"
    "                  the default printer, scaled to the printer's printable area\n"
    "  -h, --help, --version\n"
    "\n"
    "Without -o and --lp the PDF goes to standard output, which must not be a\n"
    "terminal. A stream that prints nothing (printer codes only) makes no PDF and no\n"
    "print job. A stream of more than 10000 pages is refused. The PDF reaches its\n"
    "place only when it is whole.\n"
    "Exit codes: 0 done, 1 the stream could not be read or was refused or the PDF\n"
    "could not be written or printed, 2 a bad command line or a PDF that would go to\n"
    "the terminal.\n"
    "As the printer backend of the suite: BRAX_PRINTER='|brprint -o ~/report.pdf'\n"
    "or BRAX_PRINTER='|brprint --lp'.\n";

// Options may stand before or after the stream, and of --a4 and --letter the last one wins. Help
// and version are only noted, so a mistake later on the line is still an error.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool haveInput = false, haveOutput = false, optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" fails the size test and falls through to the stream name, where it means standard
    // input. After "--" a name such as "-x" is a stream too.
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
        // The next argument is taken whatever it looks like, which lets "-o -" name standard
        // output.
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
        // "--lp=" with nothing after it leaves the name empty, which Spool treats as the default
        // printer.
        o.printer = a.substr(5);
      } else if (a == "--help" || a == "-h") {
        o.help = true;
      } else if (a == "--version") {
        o.version = true;
      } else {
        error = "unknown option " + a;
        return std::nullopt;
      }
      // The spellings of -o meet here, so a repeated or empty name is refused alike for all of
      // them.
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
    // A flag rather than a test of o.input, so that an empty argument also counts as the one
    // stream.
    if (haveInput) {
      error = "one stream at a time";
      return std::nullopt;
    }
    haveInput = true;
    o.input = a;
  }
  return o;
}

// With HOME=/home/u, "~/a.pdf" loses its first character and becomes "/home/u/a.pdf".
// "~name/a.pdf" is left as it is, and so is every path when HOME is unset or empty.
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
  // A trailing slash means a folder even if none exists: "out/" gives "out/report.pdf". With the
  // error code passed, a path that cannot be examined counts as no folder instead of throwing.
  if (!path.empty() && (path.back() == '/' || fs::is_directory(path, ec))) {
    return (fs::path(path) / "report.pdf").string();
  }
  return path;
}

// Gives one candidate and does not look whether it is free. NameFileStore counts number up from 0
// until a name can be taken.
std::string FreeOutputName(const std::string& path, int number) { return platform::NumberedName(path, number); }

namespace {

// Messages go to standard error because standard output may be carrying the PDF.
void Complain(const std::string& text) { std::fprintf(stderr, "brprint: %s\n", text.c_str()); }

// Single quotes for the shell, with every quote inside closed, escaped and reopened.
std::string ShellQuote(const std::string& s) {
  // For example, it's becomes 'it'\''s', which the shell reads back as one word.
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

// Copies the store from its start, so it works after the same PDF has gone to a file or to
// standard output.
bool Spool(const std::string& printer, PdfStore& store) {
  // -s keeps lp quiet: its "request id" line would land on the calling program's screen.
  std::string command = "lp -s -o fit-to-page -t 'BRAX report'";
  // The command goes through a shell, so the printer's name is quoted to stay one argument.
  if (!printer.empty()) command += " -d " + ShellQuote(printer);
  std::fflush(nullptr);
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) {
    Complain("cannot start lp");
    return false;
  }
  std::string error;
  bool ok = CopyStore(store, fileno(pipe), error);
  // pclose waits for lp to end and returns its status, so a refusal by lp is noticed even when
  // every byte was written.
  int status = pclose(pipe);
  if (!ok || status != 0) {
    Complain("lp did not take the job (is the system's print spooler, CUPS, installed?)");
    return false;
  }
  return true;
}

// A device, a FIFO or a socket named by -o gets the PDF as it is. One that is not
// ready (a FIFO nobody reads) is an error at once, not a wait.
bool WriteToDevice(const std::string& path, PdfStore& store) {
  // /dev/stdout and its kind are the descriptor brprint was given, appending where
  // the shell opened it so (">> log").
  platform::OutputWhere where = platform::WhereOutputGoes(path);
  // This descriptor was not opened here, so it is left open after the copy.
  if (where.kind == platform::OutputKind::kInherited) {
    std::string error;
    bool ok = CopyStore(store, where.descriptor, error);
    if (!ok) Complain("cannot write " + path + ": " + error);
    return ok;
  }
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    Complain("cannot write " + path + ": " + std::strerror(errno));
    return false;
  }
  // Only the open must not wait. Blocking is restored so that a slow reader holds up the writes
  // instead of making them fail with EAGAIN.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string error;
  bool ok = CopyStore(store, fd, error);
  // A close can report a late write error. It counts only when the copy went well, so that the
  // first reason is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = std::strerror(errno);
  }
  if (!ok) Complain("cannot write " + path + ": " + error);
  return ok;
}

}  // namespace

int RunBrprint(const std::vector<std::string>& args) {
  std::string error;
  std::optional<Options> options = ParseArguments(args, error);
  if (!options) {
    Complain(error + " (see brprint --help)");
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
  // "-o -" keeps standard output in use even together with --lp, while --lp alone leaves it
  // untouched.
  bool toStdout = options->output == "-" || (options->output.empty() && !options->spool);
  if (toStdout && isatty(STDOUT_FILENO)) {
    // Two lines, each within the 80 columns of the terminal it refuses.
    Complain("will not write a PDF to the terminal: give -o FILE.pdf or --lp,\n"
             "or redirect the output (see brprint --help)");
    return 2;
  }
  // A reader that goes away (a pipe, lp) is a write error like any other, and so is a
  // file that grows past the size limit (EFBIG).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A named temporary file beside the target (with --replace) is removed when
  // SIGTERM, SIGINT or SIGHUP ends brprint; the signal then ends it as it would have.
  platform::RemoveTemporariesOnTermination();

  std::string inputName = options->input.empty() || options->input == "-" ? "standard input" : options->input;
  int in = STDIN_FILENO;
  if (inputName != "standard input") {
    in = open(options->input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      Complain("cannot read " + options->input + ": " + std::strerror(errno));
      return 1;
    }
  }

  std::string target;  // -o's file or device
  bool device = false;
  if (!options->output.empty() && options->output != "-") {
    // The home folder and report.pdf are filled in first, so that the device test sees the path
    // that will really be written.
    target = BaseOutputName(ExpandHome(options->output));
    device = IsDevice(target);
  }
  bool toFile = !target.empty() && !device;

  // Each page is drawn as soon as the stream has moved past it, into a file beside
  // the target or a spool; nothing reaches its place before the PDF is whole.
  const PageGeometry geometry = GeometryFor(options->paper);
  PdfStore store;
  bool storeOpen = false, failed = false, tooLong = false, discard = false;
  size_t pages = 0;
  PdfDocument document(geometry, [&](const unsigned char* data, size_t length) {
    // Returning false tells the document that its bytes were not taken. discard makes that so for
    // whatever it still writes once the job is given up.
    return !discard && Put(store, data, length);
  });
  PrinterStream printer(geometry, [&](const Page& page) {
    // The page is counted before the test, so page 10000 is drawn and page 10001 stops the job.
    if (++pages > kMaxPages) {
      tooLong = true;
      return false;
    }
    // The store is opened at the first page, so a stream of codes alone creates no temporary file.
    if (!storeOpen) {
      storeOpen = true;
      if (toFile) {
        if (!OpenFileStore(store, target, options->replace)) return !(failed = true);
      } else {
        OpenSpool(store);
      }
    }
    // The assignment sets the flag and its negation is the false that is returned.
    if (!document.AddPage(page)) return !(failed = true);
    return true;
  });

  static char buffer[1 << 16];
  size_t held = 0;  // a sequence cut off at the end of the last piece
  bool readFailed = false;
  for (;;) {
    ssize_t n = read(in, buffer + held, sizeof buffer - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      readFailed = true;
      error = std::strerror(errno);
      break;
    }
    size_t length = held + static_cast<size_t>(n);
    // An empty read marks the end, and Feed is told so along with any bytes still held.
    size_t taken = printer.Feed(std::string_view(buffer, length), n == 0);
    held = length - taken;
    // If Feed takes 65530 of 65536 bytes, the last 6 move to the front and the next read fills in
    // behind them.
    std::memmove(buffer, buffer + taken, held);
    if (n == 0 || failed || tooLong || printer.Overfull()) break;
  }
  if (in != STDIN_FILENO) close(in);
  if (!readFailed) printer.Finish();

  std::string problem;
  if (readFailed) {
    problem = "cannot read " + inputName + ": " + error;
  } else if (tooLong) {
    problem = "the stream has more than " + std::to_string(kMaxPages) + " pages; no PDF was made";
  } else if (printer.Overfull()) {
    problem = "a page of the stream holds more than " + std::to_string(kMaxPageCharacters) +
              " characters; no PDF was made";
  }
  if (!problem.empty()) {
    // Set before Finish, so that closing the document adds nothing to the store. The message is
    // already in problem, so Finish may overwrite error.
    discard = true;
    document.Finish(error);
    CloseStore(store);
    Complain(problem);
    return 1;
  }
  if (pages == 0) return 0;  // only printer codes: no sheet leaves the printer
  if (!document.Finish(error) || failed) {
    // The store's own reason is preferred, as it names the place that could not be written. It
    // must be read before CloseStore resets it.
    Complain(!store.error.empty() ? store.error : "cannot make the PDF: " + error);
    CloseStore(store);
    return 1;
  }

  bool ok = true;
  if (toStdout) {
    ok = CopyStore(store, STDOUT_FILENO, error);
    if (!ok) Complain("cannot write standard output: " + error);
  } else if (device) {
    ok = WriteToDevice(target, store);
  } else if (toFile) {
    std::string written;
    ok = NameFileStore(store, target, options->replace, written);
    if (!ok) {
      Complain(store.error);
    } else if (!options->replace && written != target) {
      Complain("wrote " + written + " (" + target + " exists)");
    }
  }
  // The store's descriptor stays open after the file has its name, so lp can still be fed from it.
  // Nothing is printed if the first destination failed.
  if (options->spool && ok) ok = Spool(options->printer, store);
  CloseStore(store);
  return ok ? 0 : 1;
}

}  // namespace brprint
