// brprint as a spooler command: where the PDF of each job goes, and what it says.
#include <gtest/gtest.h>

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
  // The way a spooler backend runs it: one job a report, on standard input.
  for (const char* job : {"one.prn", "two.prn", "one.prn"}) {
    ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o " + out + " < " + Quote((dir / job).string())), 0);
  }
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report.pdf")));
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report-1.pdf")));
  ASSERT_TRUE(IsPdf(proc::ReadFile(dir / "report-2.pdf")));
  EXPECT_FALSE(std::filesystem::exists(dir / "report-3.pdf"));
  auto words = proc::Words(dir, dir / "report-1.pdf");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(proc::Lines(words[0])[0][0].text, "Biology");  // the roster, the second job
  EXPECT_EQ(proc::Lines(proc::Words(dir, dir / "report.pdf")[0])[0][0].text, "BRAX");

  // --replace overwrites the named file instead.
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " --replace -o " + out + " " + Quote((dir / "two.prn").string())), 0);
  EXPECT_EQ(proc::Lines(proc::Words(dir, dir / "report.pdf")[0])[0][0].text, "Biology");
  EXPECT_FALSE(std::filesystem::exists(dir / "report-3.pdf"));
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
      {"--frobnicate", 2, "unknown option --frobnicate"},
      {"-o", 2, "-o needs a file name"},
      {"a.prn b.prn", 2, "one stream at a time"},
      {Quote((dir / "missing.prn").string()), 1, "cannot read"},
      {"-o " + Quote((dir / "no" / "such" / "x.pdf").string()) + " " + Quote((dir / "r.prn").string()), 1,
       "cannot write"},
  };
  proc::WriteFile(dir / "r.prn", "text\r\n");
  for (const Case& c : cases) {
    EXPECT_EQ(proc::Run(dir, proc::Brprint() + " " + c.args + " 2> " + Quote((dir / "err").string())), c.code)
        << c.args;
    EXPECT_NE(proc::ReadFile(dir / "err").find("brprint: " + c.message), std::string::npos)
        << c.args << ": " << proc::ReadFile(dir / "err");
  }
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " --version > " + Quote((dir / "v").string())), 0);
  EXPECT_EQ(proc::ReadFile(dir / "v"), "brprint 3.16\n");
}

TEST(BrprintCommand, NumberedNames) {
  EXPECT_EQ(brprint::FreeOutputName("/tmp/report.pdf", 0), "/tmp/report.pdf");
  EXPECT_EQ(brprint::FreeOutputName("/tmp/report.pdf", 2), "/tmp/report-2.pdf");
  EXPECT_EQ(brprint::FreeOutputName("out", 1), "out-1");
  EXPECT_EQ(brprint::FreeOutputName("a.b/.pdf", 3), "a.b/.pdf-3");
  EXPECT_EQ(brprint::FreeOutputName("x.tar.pdf", 1), "x.tar-1.pdf");
}

}  // namespace
