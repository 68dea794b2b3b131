// brprint as a spooler command: where the PDF of each job goes, and what it says.
#include <gtest/gtest.h>

#include <algorithm>

#include "print/brprint_app.h"
#include "process_helpers.h"
#include "report_streams.h"

namespace {

using proc::Quote;
using proc::TempDir;

bool IsPdf(const std::string& data) {
  return data.rfind("%PDF-", 0) == 0 && data.find("%%EOF") != std::string::npos;
}

TEST(BrprintCommand, SuccessiveJobsNeverOverwriteEachOther) {
  TempDir dir;
  proc::WriteFile(dir / "one.prn", streams::ScoreTable(3, 2));
  proc::WriteFile(dir / "two.prn", streams::Roster(5));
  std::string out = Quote((dir / "report.pdf").string());
  // The way a spooler backend runs it: one job a report, on standard input. Each
  // job that had to take a numbered name says which file it wrote.
  std::string said[3];
  int job = 0;
  for (const char* stream : {"one.prn", "two.prn", "one.prn"}) {
    ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o " + out + " < " + Quote((dir / stream).string()) + " 2> " +
                                 Quote((dir / "err").string())),
              0);
    said[job++] = proc::ReadFile(dir / "err");
  }
  EXPECT_EQ(said[0], "");
  EXPECT_EQ(said[1], "brprint: wrote " + (dir / "report-1.pdf").string() + " (" + (dir / "report.pdf").string() + " exists)\n");
  EXPECT_EQ(said[2], "brprint: wrote " + (dir / "report-2.pdf").string() + " (" + (dir / "report.pdf").string() + " exists)\n");
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report.pdf")));
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report-1.pdf")));
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report-2.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "report-3.pdf"));
  auto words = proc::Words(dir, dir / "report-1.pdf");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(proc::Lines(words[0])[0][0].text, "Biology");  // the roster, the second job
  EXPECT_EQ(proc::Lines(proc::Words(dir, dir / "report.pdf")[0])[0][0].text, "BRAX");

  // --replace overwrites the named file instead, silently, keeping its permissions,
  // and through a link the file it names.
  std::filesystem::permissions(dir / "report.pdf", std::filesystem::perms(0640));
  std::filesystem::create_symlink(dir / "report.pdf", dir / "link.pdf");
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " --replace -o " + Quote((dir / "link.pdf").string()) + " " +
                               Quote((dir / "two.prn").string()) + " 2> " + Quote((dir / "err").string())),
            0);
  EXPECT_EQ(proc::ReadFile(dir / "err"), "");
  EXPECT_EQ(proc::Lines(proc::Words(dir, dir / "report.pdf")[0])[0][0].text, "Biology");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.pdf"));
  EXPECT_EQ(std::filesystem::status(dir / "report.pdf").permissions(), std::filesystem::perms(0640));
  EXPECT_FALSE(std::filesystem::exists(dir / "report-3.pdf"));
  // No temporary file stays behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files += entry.path().filename().string().rfind(".brprint", 0) == 0;
  }
  EXPECT_EQ(files, 0);
}

TEST(BrprintCommand, FolderAndHomeAsOutput) {
  TempDir dir;
  std::filesystem::create_directories(dir / "home" / "reports");
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  std::string run = "HOME=" + Quote((dir / "home").string()) + " " + proc::Brprint() + " -o '~/reports/' " +
                    Quote((dir / "r.prn").string());
  ASSERT_EQ(proc::Run(dir, run), 0);
  ASSERT_EQ(proc::Run(dir, run), 0);
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "home" / "reports" / "report.pdf")));
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "home" / "reports" / "report-1.pdf")));
}

TEST(BrprintCommand, StandardOutputAndStreamsThatPrintNothing) {
  TempDir dir;
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  // No -o: the PDF goes to standard output.
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " < " + Quote((dir / "r.prn").string()) + " > " +
                               Quote((dir / "std.pdf").string())),
            0);
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "std.pdf")));
  // A PDF of more than a megabyte waits in a temporary file before it goes out.
  std::string pages;
  for (int i = 0; i < 5000; ++i) pages += "page " + std::to_string(i) + "\f";
  proc::WriteFile(dir / "many.prn", pages);
  ASSERT_EQ(proc::Run(dir, "TMPDIR=" + Quote(dir.path().string()) + " " + proc::Brprint() + " < " +
                               Quote((dir / "many.prn").string()) + " | cat > " + Quote((dir / "many.pdf").string())),
            0);
  EXPECT_GT(std::filesystem::file_size(dir / "many.pdf"), 1u << 20);
  ASSERT_EQ(proc::Run(dir, "pdfinfo " + Quote((dir / "many.pdf").string()) + " > " + Quote((dir / "info").string())), 0);
  EXPECT_NE(proc::ReadFile(dir / "info").find("Pages:           5000\n"), std::string::npos);
  // The reset codes a program sends when it quits: no PDF, no file, no complaint.
  proc::WriteFile(dir / "reset.prn", "\x1bT\x12\x1bP");
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o " + Quote((dir / "reset.pdf").string()) + " " +
                               Quote((dir / "reset.prn").string()) + " 2> " + Quote((dir / "err").string())),
            0);
  EXPECT_FALSE(std::filesystem::exists(dir / "reset.pdf"));
  EXPECT_EQ(proc::ReadFile(dir / "err"), "");
}

TEST(BrprintCommand, SpoolsThroughLp) {
  TempDir dir;
  // A stand-in for CUPS's lp that keeps its arguments and the job it was given.
  std::filesystem::create_directories(dir / "bin");
  proc::WriteFile(dir / "bin" / "lp",
                  "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$LPDIR/args\"\n"
                  "cat > \"$LPDIR/job\"\nexit ${LP_EXIT:-0}\n");
  std::filesystem::permissions(dir / "bin" / "lp", std::filesystem::perms::owner_all);
  proc::WriteFile(dir / "r.prn", streams::HistogramPage());
  std::string env = "LPDIR=" + Quote(dir.path().string()) + " PATH=" + Quote((dir / "bin").string()) + ":$PATH ";
  std::string input = " < " + Quote((dir / "r.prn").string());

  ASSERT_EQ(proc::Run(dir, env + proc::Brprint() + " --lp" + input), 0);
  EXPECT_EQ(proc::ReadFile(dir / "args"), "[-s][-o][fit-to-page][-t][BRAX report]");
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "job")));

  // A printer name reaches lp as one argument, whatever it holds.
  ASSERT_EQ(proc::Run(dir, env + proc::Brprint() + " '--lp=Room 12 $(x) '\\''b'\\''' -o " +
                               Quote((dir / "copy.pdf").string()) + input),
            0);
  EXPECT_EQ(proc::ReadFile(dir / "args"), "[-s][-o][fit-to-page][-t][BRAX report][-d][Room 12 $(x) 'b']");
  EXPECT_EQ(proc::ReadFile(dir / "job"), proc::ReadFile(dir / "copy.pdf"));

  // A spooler that refuses the job is a failure.
  ASSERT_EQ(proc::Run(dir, env + "LP_EXIT=1 " + proc::Brprint() + " --lp" + input + " 2> " +
                               Quote((dir / "err").string())),
            1);
  EXPECT_NE(proc::ReadFile(dir / "err").find("lp did not take the job"), std::string::npos);
}

TEST(BrprintCommand, Failures) {
  TempDir dir;
  struct Case {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"--frobnicate", 2, "unknown option --frobnicate (see brprint --help)"},
      {"-x r.prn", 2, "unknown option -x (see brprint --help)"},
      {"r.prn --a5", 2, "unknown option --a5 (see brprint --help)"},
      {"-o", 2, "-o needs a file name (see brprint --help)"},
      {"a.prn b.prn", 2, "one stream at a time (see brprint --help)"},
      {"-- -x", 1, "cannot read -x: No such file or directory"},  // after -- a name
      {Quote((dir / "missing.prn").string()), 1, "cannot read"},
      {"-o " + Quote((dir / "no" / "such" / "x.pdf").string()) + " " + Quote((dir / "r.prn").string()), 1,
       "cannot write"},
  };
  proc::WriteFile(dir / "r.prn", "text\r\n");
  for (const Case& c : cases) {
    // Run in the test's folder, so that r.prn is there.
    EXPECT_EQ(proc::Run(dir, "cd " + Quote(dir.path().string()) + " && " + proc::Brprint() + " " + c.args +
                                 " > out 2> err"),
              c.code)
        << c.args;
    std::string err = proc::ReadFile(dir / "err");
    EXPECT_NE(err.find("brprint: " + c.message), std::string::npos) << c.args << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
    EXPECT_EQ(proc::ReadFile(dir / "out"), "") << c.args;
  }
  // -h is --help; "-" is standard input, not an option.
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -h > " + Quote((dir / "h").string())), 0);
  EXPECT_EQ(proc::ReadFile(dir / "h").rfind("Usage: brprint ", 0), 0u);
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o " + Quote((dir / "in.pdf").string()) + " - < " +
                               Quote((dir / "r.prn").string())),
            0);
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "in.pdf")));
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " --version > " + Quote((dir / "v").string())), 0);
  EXPECT_EQ(proc::ReadFile(dir / "v"), "brprint 3.16\n");
}

TEST(BrprintCommand, DevicesAreWrittenAsTheyAre) {
  TempDir dir;
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  std::string stream = " " + Quote((dir / "r.prn").string());
  std::string err = " 2> " + Quote((dir / "err").string());
  // A device that fails a write is an error, never a numbered file beside it.
  EXPECT_EQ(proc::Run(dir, proc::Brprint() + " -o /dev/full" + stream + err), 1);
  EXPECT_EQ(proc::ReadFile(dir / "err"), "brprint: cannot write /dev/full: No space left on device\n");
  EXPECT_FALSE(std::filesystem::exists("/dev/full-1"));
  EXPECT_EQ(proc::Run(dir, proc::Brprint() + " -o /dev/null" + stream + err), 0);
  EXPECT_EQ(proc::ReadFile(dir / "err"), "");
  EXPECT_FALSE(std::filesystem::exists("/dev/null-1"));
  EXPECT_EQ(proc::Run(dir, proc::Brprint() + stream + " > /dev/full" + err), 1);
  EXPECT_EQ(proc::ReadFile(dir / "err").rfind("brprint: cannot write standard output: No space left", 0), 0u);
  // A pipe named by -o gets the PDF; a FIFO that nobody reads is an error at once.
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o /dev/stdout" + stream + " | cat > " + Quote((dir / "piped").string())), 0);
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "piped")));
  // /dev/stdout is what the caller opened, a file too, never a name to number.
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o /dev/stdout" + stream + " > " + Quote((dir / "redirected").string())), 0);
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "redirected")));
  EXPECT_FALSE(std::filesystem::exists("/dev/stdout-1"));
  ASSERT_EQ(proc::Run(dir, "mkfifo " + Quote((dir / "fifo").string())), 0);
  EXPECT_EQ(proc::Run(dir, "timeout 20 " + proc::Brprint() + " -o " + Quote((dir / "fifo").string()) + stream + err), 1);
  EXPECT_NE(proc::ReadFile(dir / "err").find("No such device or address"), std::string::npos) << proc::ReadFile(dir / "err");
  EXPECT_FALSE(std::filesystem::exists(dir / "fifo-1"));
}

// brprint with a pseudo-terminal as standard input, output and error, as it is when
// typed at a prompt; what the terminal showed goes to a file.
int RunOnTerminal(const TempDir& dir, const std::string& args, std::string& screen) {
  proc::WriteFile(dir / "on_terminal.py",
                  "import os, pty, sys\n"
                  "pid, fd = pty.fork()\n"
                  "if pid == 0:\n"
                  "    os.chdir(sys.argv[1])\n"
                  "    os.execl('/bin/sh', 'sh', '-c', sys.argv[2])\n"
                  "out = b''\n"
                  "while True:\n"
                  "    try:\n"
                  "        data = os.read(fd, 65536)\n"
                  "    except OSError:\n"
                  "        break\n"
                  "    if not data:\n"
                  "        break\n"
                  "    out += data\n"
                  "_, status = os.waitpid(pid, 0)\n"
                  "open(os.path.join(sys.argv[1], 'screen'), 'wb').write(out)\n"
                  "sys.exit(os.waitstatus_to_exitcode(status))\n");
  int code = proc::Run(dir, "python3 " + Quote((dir / "on_terminal.py").string()) + " " + Quote(dir.path().string()) + " " +
                                Quote(proc::Brprint() + " " + args));
  screen = proc::ReadFile(dir / "screen");
  return code;
}

TEST(BrprintCommand, NoPdfOntoATerminal) {
  TempDir dir;
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  struct Case {
    std::string args;
    int code;
  } cases[] = {{"r.prn", 2}, {"< r.prn", 2}, {"-o - r.prn", 2}, {"-o out.pdf r.prn", 0}, {"--help", 0}};
  for (const Case& c : cases) {
    std::string screen;
    EXPECT_EQ(RunOnTerminal(dir, c.args, screen), c.code) << c.args << ": " << screen;
    EXPECT_EQ(screen.find("%PDF"), std::string::npos) << c.args;
    if (c.code == 2) {
      // Two lines, each within the terminal's 80 columns.
      EXPECT_EQ(screen, "brprint: will not write a PDF to the terminal: give -o FILE.pdf or --lp,\r\n"
                        "or redirect the output (see brprint --help)\r\n")
          << c.args;
    }
  }
  EXPECT_TRUE(IsPdf(proc::ReadFile(dir / "out.pdf")));
}

// Runs a shell command line and returns its exit code and the peak resident memory
// of the largest process it started, in MB.
int RunMeasured(const TempDir& dir, const std::string& command, double& peakMb) {
  proc::WriteFile(dir / "measure.py",
                  "import resource, subprocess, sys\n"
                  "code = subprocess.run(['sh', '-c', sys.argv[1]]).returncode\n"
                  "print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n");
  // Under AddressSanitizer freed memory waits in a quarantine of 256 MB on purpose;
  // without it the peak is the program's own again (ignored by a plain build).
  std::string noQuarantine =
      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0:thread_local_quarantine_size_kb=0\"; ";
  proc::Run(dir, "python3 " + Quote((dir / "measure.py").string()) + " " + Quote(noQuarantine + command) + " > " +
                     Quote((dir / "measured").string()));
  int code = -1;
  long kb = 0;
  std::sscanf(proc::ReadFile(dir / "measured").c_str(), "%d %ld", &code, &kb);
  peakMb = static_cast<double>(kb) / 1024;
  return code;
}

TEST(BrprintCommand, MemoryStaysBoundedWhateverTheStream) {
  TempDir dir;
  // Pages of a few lines each, a form feed after every one.
  auto pages = [](int count) {
    std::string page;
    for (int line = 0; line < 5; ++line) page += "Line " + std::to_string(line) + " of a page | 10 | 20 | 30 |\r\n";
    std::string s;
    for (int i = 0; i < count; ++i) s += page + "\f";
    return s;
  };
  proc::WriteFile(dir / "10000.prn", pages(10000));
  proc::WriteFile(dir / "10001.prn", pages(10001));
  std::string out = Quote((dir / "out.pdf").string());
  struct Case {
    std::string command;  // brprint writing out.pdf
    int code;
    bool pdf;
    std::string message;
  } cases[] = {
      {proc::Brprint() + " -o " + out + " " + Quote((dir / "10000.prn").string()), 0, true, ""},
      {proc::Brprint() + " -o " + out + " " + Quote((dir / "10001.prn").string()), 1, false,
       "brprint: the stream has more than 10000 pages; no PDF was made\n"},
      {"head -c 256M /dev/zero | tr '\\0' '\\f' | " + proc::Brprint() + " -o " + out, 0, false, ""},
      {"yes 'x' | tr '\\n' '\\f' | head -c 64M | " + proc::Brprint() + " -o " + out, 1, false,
       "brprint: the stream has more than 10000 pages; no PDF was made\n"},
      {"yes 'ab' | tr '\\n' '\\r' | head -c 64M | " + proc::Brprint() + " -o " + out, 1, false,
       "brprint: a page of the stream holds more than 50000 characters; no PDF was made\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "out.pdf");
    double peakMb = 0;
    EXPECT_EQ(RunMeasured(dir, c.command + " 2> " + Quote((dir / "err").string()), peakMb), c.code) << c.command;
    EXPECT_LT(peakMb, 64) << c.command;
    EXPECT_EQ(proc::ReadFile(dir / "err"), c.message) << c.command;
    EXPECT_EQ(std::filesystem::exists(dir / "out.pdf"), c.pdf) << c.command;
    if (c.pdf) {
      ASSERT_EQ(proc::Run(dir, "pdfinfo " + out + " > " + Quote((dir / "info").string())), 0);
      EXPECT_NE(proc::ReadFile(dir / "info").find("Pages:           10000\n"), std::string::npos);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      EXPECT_NE(entry.path().filename().string().rfind(".brprint", 0), 0u) << c.command << ": left " << entry.path();
    }
  }
}

TEST(BrprintCommand, NumberedNames) {
  EXPECT_EQ(brprint::FreeOutputName("/tmp/report.pdf", 0), "/tmp/report.pdf");
  EXPECT_EQ(brprint::FreeOutputName("/tmp/report.pdf", 2), "/tmp/report-2.pdf");
  EXPECT_EQ(brprint::FreeOutputName("out", 1), "out-1");
  EXPECT_EQ(brprint::FreeOutputName("a.b/.pdf", 3), "a.b/.pdf-3");
  EXPECT_EQ(brprint::FreeOutputName("x.tar.pdf", 1), "x.tar-1.pdf");
}

}  // namespace
