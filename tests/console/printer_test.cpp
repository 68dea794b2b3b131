#include "console/printer.h"

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/screen.h"
#include "console_fixture.h"

namespace {

using namespace console;
using platform::ProgramEnded;
namespace fs = std::filesystem;

// The 60 columns 11-70 of a row after a centred text over a band of 60.
std::string Band(const std::string& text) {
  std::string band(60, ' ');
  band.replace(static_cast<std::size_t>(CentreColumn(static_cast<int>(text.size())) - 11),
               text.size(), text);
  return band;
}

class PrinterTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InitFrame();
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
    ConsoleTest::TearDown();
  }
  // A folder of its own for the output file.
  std::string OutputPath(const std::string& name) {
    if (dir.empty()) {
      std::random_device rd;
      dir = fs::temp_directory_path() /
            ("brax_console_" + std::to_string(rd()) + std::to_string(rd()));
      fs::create_directories(dir);
    }
    return (dir / name).string();
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ScreenBytes() {
    return std::string(reinterpret_cast<const char*>(fake.TextMemory()), platform::kScreenBytes);
  }
  // A screen a program might show: the backdrop and a word of its own.
  void ShowSomething() {
    Frame.ProgramTitle = "BRAX Grading Program 3.16";
    DrawBackdrop();
    PutScreen(Frame.WorkImage);
    WriteCentred("Printing", 21, ConfigBlock.BlinkAttr, 60);
  }
  fs::path dir;
};

TEST_F(PrinterTest, StatusText) {
  const std::vector<std::pair<uint8_t, std::string>> table = {
      {0x90, "ready"},
      {0x30, "out of paper, busy"},
      {0x08, "I/O err, not selected, busy"},
      {0x10, "busy"},
      {0x98, "I/O err"},
      {0x00, "not selected, busy"},
      {0x91, "time ran out"},
      {0xD6, "ready"},  // bits 1, 2 and 6 are not looked at
      {0x29, "time ran out, I/O err, not selected, out of paper, busy"},
  };
  for (const auto& [status, text] : table)
    EXPECT_EQ(PrinterStatusText(status), text) << "status " << int(status);
}

TEST_F(PrinterTest, PrinterOkWantsSelectedNotBusyAndNoError) {
  const std::vector<std::pair<uint8_t, bool>> table = {
      {0x90, true},  {0xD6, true},  {0x91, false}, {0x98, false},
      {0xB0, false}, {0x80, false}, {0x10, false}, {0x00, false},
  };
  for (const auto& [status, ready] : table) {
    fake.ScriptPrinterStatus({status});
    uint8_t got = 0;
    EXPECT_EQ(PrinterOk(got), ready) << "status " << int(status);
    EXPECT_EQ(got, status);
  }
}

TEST_F(PrinterTest, PrinterSendCountsTheBytesThatWentOut) {
  const uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
  struct Case {
    const char* name;
    std::vector<uint8_t> statuses;  // per status query and per byte written
    uint16_t sent;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"ready", {0x90}, 5, true},
      {"I/O error before the third byte", {0x90, 0x90, 0x90, 0x90, 0x98}, 2, false},
      {"out of paper at once", {0xB0}, 0, false},
      {"busy a while, then ready", {0x10, 0x10, 0x10, 0x90}, 5, true},
      {"time-out on the first byte", {0x90, 0x11}, 0, false},
      // not selected and busy: nothing waits, and the byte times out at once
      {"a printer that is not there", {0x00, 0x01}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    fake.ScriptPrinterStatus(c.statuses);
    uint16_t count = 5;
    bool ok = !c.ok;
    PrinterSend(0, bytes, count, ok);
    EXPECT_EQ(count, c.sent);
    EXPECT_EQ(ok, c.ok);
    // (the fake records a byte even when it answers with a time-out)
    EXPECT_EQ(fake.Printed().substr(0, c.sent), std::string("abcde", c.sent));
    EXPECT_LT(fake.ElapsedMs(), 200u);
  }
  uint16_t none = 0;
  bool ok = false;
  PrinterSend(0, bytes, none, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(none, 0);
}

TEST_F(PrinterTest, AStuckBusyPrinterDoesNotHoldTheProgram) {
  fake.ScriptPrinterStatus({0x10});  // selected, busy for ever
  const uint8_t bytes[] = {'a', 'b'};
  uint16_t count = 2;
  bool ok = true;
  PrinterSend(0, bytes, count, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fake.Printed(), "");
  EXPECT_LT(fake.ElapsedMs(), 10000u);
}

TEST_F(PrinterTest, OutOfPaperAfterFortyOfAHundredBytesGoesOnWithTheSixty) {
  ShowSomething();
  std::string line;
  for (int i = 0; i < 100; ++i) line += static_cast<char>('0' + i % 10);
  fake.PrinterOutOfPaperAfter(40);
  std::vector<std::string> seen;
  fake.beforeKey = [&] {
    seen.push_back(fake.RowText(20));
    EXPECT_EQ(fake.AttrAt(20, 11), ConfigBlock.BlinkAttr);
    EXPECT_EQ(fake.RowText(21).substr(10, 60), Band("Or press <Esc> to quit."));
    EXPECT_EQ(fake.AttrAt(21, 30), ConfigBlock.PlainAttr);
    EXPECT_EQ(fake.RowText(12).substr(10, 60), Band(""));
    fake.PrinterOutOfPaperAfter(1000);  // the user puts paper in
  };
  fake.TypeText(" ");
  PrintText(line);
  EXPECT_EQ(fake.Printed(), line);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].substr(10, 60), Band("Printer out of paper  Fix & press a key."));
  EXPECT_EQ(fake.Tones().size(), 2u);  // the alert went with the message
}

TEST_F(PrinterTest, EscAtPrinterTroubleEndsWithoutAQuestion) {
  Output.PrinterReset = "\x1bT";
  fake.PrinterOutOfPaperAfter(3);
  fake.TypeText("\x1b");
  try {
    PrintLine("a line", 1);
    FAIL() << "PrintLine came back";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);  // the report asked for was not delivered
  }
  EXPECT_EQ(fake.Printed(), "a l");  // the reset cannot go out either: no paper
  EXPECT_EQ(fake.RowText(11).find("Quit BRAX altogether?"), std::string::npos);
  EXPECT_NE(fake.RowText(11).find("That's it, then."), std::string::npos);
}

TEST_F(PrinterTest, PrintLineRepeatsAndCutsAt255) {
  PrintLine("ab", 2);
  PrintLine("", 2);
  PrintLine("never", 0);
  PrintLine("never", -3);
  EXPECT_EQ(fake.Printed(), "ab\r\nab\r\n\r\n\r\n");
  PrintLine(std::string(300, 'L'), 1);
  EXPECT_EQ(fake.Printed().substr(12), std::string(255, 'L'));  // the line end is cut off too
}

TEST_F(PrinterTest, PrinterSaysUntilReadyThenTheScreenIsBackExactly) {
  ShowSomething();
  const std::string before = ScreenBytes();
  Output.PrinterReset = "R";
  Output.PrinterSetup = "S";
  Output.EightLpiPending = true;
  // off line, then out of paper, then ready
  fake.ScriptPrinterStatus({0x00, 0x30, 0x90});
  std::vector<std::string> row21, row22;
  fake.beforeKey = [&] {
    row21.push_back(fake.RowText(21));
    row22.push_back(fake.RowText(22));
    EXPECT_EQ(fake.AttrAt(21, 11), ConfigBlock.BlinkAttr);
    EXPECT_EQ(fake.AttrAt(22, 70), ConfigBlock.BlinkAttr);
  };
  fake.TypeText("xy");
  EXPECT_TRUE(PrinterReady());
  ASSERT_EQ(row21.size(), 2u);
  EXPECT_EQ(row21[0].substr(10, 60), Band("Printer says not selected, busy"));
  EXPECT_EQ(row21[1].substr(10, 60), Band("Printer says out of paper, busy"));
  EXPECT_EQ(row22[1].substr(10, 60), Band("Fix it & press any key, or press <Esc> to cancel."));
  EXPECT_EQ(ScreenBytes(), before);
  EXPECT_EQ(fake.Printed(), "RS");  // the pending codes went out once
  EXPECT_FALSE(Output.EightLpiPending);
  EXPECT_EQ(fake.Tones().size(), 4u);
}

TEST_F(PrinterTest, EscAtPrinterSaysCancelsAndPrintsNothing) {
  ShowSomething();
  const std::string before = ScreenBytes();
  Output.PrinterReset = "R";
  Output.EightLpiPending = true;
  fake.ScriptPrinterStatus({0x00});
  fake.TypeText("\x1b");
  EXPECT_FALSE(PrinterReady());
  EXPECT_EQ(ScreenBytes(), before);
  EXPECT_EQ(fake.Printed(), "");
  EXPECT_TRUE(Output.EightLpiPending);
}

TEST_F(PrinterTest, AnyKeyAtPrinterSaysOrTroubleTriesAgain) {
  fake.ScriptPrinterStatus({0x00, 0x90});
  fake.PressExtended(59);  // F1 is a key too
  EXPECT_TRUE(PrinterReady());
  EXPECT_EQ(fake.KeysLeft(), 0u);

  fake.PrinterOutOfPaperAfter(2);
  fake.beforeKey = [&] { fake.PrinterOutOfPaperAfter(100); };
  fake.PressExtended(27);  // Alt-], whose scan code is the Esc character
  PrintText("abcd");
  EXPECT_EQ(fake.Printed(), "abcd");
  EXPECT_EQ(fake.KeysLeft(), 0u);
}

TEST_F(PrinterTest, PrinterReadyWithOutputToAFileTouchesNeitherPrinterNorScreen) {
  ShowSomething();
  const std::string before = ScreenBytes();
  Output.OutputToPrinter = false;
  Output.PrinterReset = "R";
  Output.EightLpiPending = true;
  fake.ScriptPrinterStatus({0x00, 0x90});
  EXPECT_TRUE(PrinterReady());
  EXPECT_EQ(ScreenBytes(), before);
  EXPECT_EQ(fake.Printed(), "");
  EXPECT_TRUE(Output.EightLpiPending);  // left for the next printed report
  EXPECT_TRUE(fake.Tones().empty());
  EXPECT_EQ(PrinterStatus(0), 0x00);  // the status script was not read
}

TEST_F(PrinterTest, PrintTextToAFile) {
  const std::string path = OutputPath("OUT.TXT");
  Output.OutputToPrinter = false;
  Output.OutputFileName = "OUT.TXT";
  ASSERT_EQ(Output.OutputFile.Create(path), platform::kIoOk);
  PrintLine("first", 1);
  PrintText("\x1bM");
  Output.OutputFile.Close();
  EXPECT_EQ(FileText(path), "first\r\n\x1bM");
  EXPECT_EQ(fake.Printed(), "");
}

// The file fails in the middle of a text: the disk is full after 50 bytes (a file size
// limit stands for it), the user frees room and presses a key.
TEST_F(PrinterTest, PrintTextToAFileAfterAFailedWriteWritesNothingTwice) {
  ShowSomething();
  const std::string path = OutputPath("OUT.TXT");
  Output.OutputToPrinter = false;
  Output.OutputFileName = "C:\\REPORTS\\OUT.TXT";
  ASSERT_EQ(Output.OutputFile.Create(path), platform::kIoOk);
  PrintText(std::string(40, 'a'));

  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit full = old;
  full.rlim_cur = 50;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  std::vector<std::string> row20;
  fake.beforeKey = [&] {
    setrlimit(RLIMIT_FSIZE, &old);  // room again
    row20.push_back(fake.RowText(20));
  };
  fake.TypeText(" ");
  PrintText(std::string(30, 'b'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_EQ(row20.size(), 1u);
  EXPECT_EQ(row20[0].substr(10, 60),
            Band("Can't write to C:\\REPORTS\\OUT.TXT.  Fix & press a key."));
  PrintText("c");
  Output.OutputFile.Close();
  EXPECT_EQ(FileText(path), std::string(40, 'a') + std::string(30, 'b') + "c");
}

// A file that takes nothing at all (/dev/full) until the user gives a better one.
TEST_F(PrinterTest, PrintTextToAFullDiskWaitsForTheFix) {
  const std::string path = OutputPath("OUT.TXT");
  Output.OutputToPrinter = false;
  Output.OutputFileName = "OUT.TXT";
  ASSERT_EQ(Output.OutputFile.Create("/dev/full"), platform::kIoOk);
  int troubles = 0;
  fake.beforeKey = [&] {
    if (++troubles == 2) {
      ASSERT_EQ(Output.OutputFile.Create(path), platform::kIoOk);
    }
  };
  fake.TypeText("  ");
  PrintLine("the line", 1);
  EXPECT_EQ(troubles, 2);
  Output.OutputFile.Close();
  EXPECT_EQ(FileText(path), "the line\r\n");
}

TEST_F(PrinterTest, EscAtFileTroubleEndsTheProgram) {
  Output.OutputToPrinter = false;
  Output.OutputFileName = "OUT.TXT";
  ASSERT_EQ(Output.OutputFile.Create("/dev/full"), platform::kIoOk);
  fake.TypeText("\x1b");
  try {
    PrintText("x");
    FAIL() << "PrintText came back";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_FALSE(Output.OutputFile.IsOpen());
}

}  // namespace

namespace {

TEST_F(PrinterTest, AJobThatFailsAtItsEndIsTroubleAndAKeySendsItAgain) {
  PrintLine("a report", 1);
  fake.FailPrinterJobs(2);
  std::vector<std::string> seen;
  fake.beforeKey = [&] { seen.push_back(fake.RowText(20)); };
  fake.TypeText("xy");
  EndReport();
  // Two failed ends, each told, then the third try goes through.
  EXPECT_EQ(fake.PrinterJobs(), 3u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].substr(10, 60), Band("Printer I/O err  Fix & press a key."));
  EXPECT_EQ(fake.KeysLeft(), 0u);

  // Esc gives up: the printer drops the job, and the run ends as a failure.
  fake.FailPrinterJobs(1);
  fake.TypeText("\x1b");
  try {
    EndReport();
    FAIL() << "EndReport came back";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_EQ(fake.PrinterGiveUps(), 1u);
}

TEST_F(PrinterTest, ReportsToAFileHandNoJobToThePrinter) {
  Output.OutputToPrinter = false;
  fake.FailPrinterJobs(1);
  EXPECT_TRUE(PrinterReady());
  EndReport();
  EXPECT_EQ(fake.PrinterJobs(), 0u);
  EXPECT_EQ(fake.PrinterReportsStarted(), 0u);  // a printer found on demand is not asked
  Output.OutputToPrinter = true;
  EXPECT_TRUE(PrinterReady());
  EXPECT_EQ(fake.PrinterReportsStarted(), 1u);
}

TEST_F(PrinterTest, AnOrderlyQuitAfterPrintingEndsWithZero) {
  fake.TypeText("y");
  PrintLine("a report", 1);
  EndReport();
  try {
    ConfirmQuit(true);
    FAIL() << "ConfirmQuit came back";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

}  // namespace
