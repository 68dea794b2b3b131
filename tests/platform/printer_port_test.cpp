/*
 * Drives printer ports of each kind: none, a plain file, a device, a FIFO and a command after "|".
 * Bytes go in through Write, EndJob closes a job, and Status and JobStatus tell how it went. A
 * failure stays until KeyRead says the user has seen it, and a failed job is then sent again whole
 * from the port's own copy. LostOutput, asked after Close, tells whether a job never got out. The
 * StandIns tests put small scripts in the place of the spooler's programs.
 */
#include "platform/terminal/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

using namespace platform::terminal;
using platform::kPrinterIoError;
using platform::kPrinterTimeOut;

namespace {

// The process id keeps test programs running at the same time out of each other's files.
std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/brax_printer_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks only at the time-out bit. A failed ASSERT leaves this helper alone, and the calling test
// goes on to its next line.
void Send(PrinterPort& port, const std::string& bytes) {
  for (char c : bytes) ASSERT_FALSE(port.Write(static_cast<uint8_t>(c)) & kPrinterTimeOut);
}

void WriteScript(const std::string& path, const std::string& body) {
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before anything runs it.
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A folder of stand-in programs put first on PATH for one test (and the variable
// BRAX_PRINTER unset meanwhile).
class StandIns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TempPath("bin");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may make the pointer from getenv invalid.
    oldPath = path ? path : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    const char* printer = std::getenv("BRAX_PRINTER");
    // Kept apart from the value because unset and set to nothing mean different things to the
    // port: only the first asks the spooler.
    hadPrinter = printer != nullptr;
    if (printer) oldPrinter = printer;
    unsetenv("BRAX_PRINTER");
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    if (hadPrinter) setenv("BRAX_PRINTER", oldPrinter.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  std::string dir, oldPath, oldPrinter;
  bool hadPrinter = false;
};

}  // namespace

TEST(PrinterPort, NoPrinterIsNotSelectedAndBusyAndFailsAtOnce) {
  auto port = MakePrinterPort("");
  EXPECT_EQ(port->Status(), 0x00);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port->Write('x') & kPrinterTimeOut);
  port->Close();
  // The limit covers Write and Close together, so neither may wait for a printer that is not
  // there.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(PrinterPort, PlainFileCollectsTheBytesAppended) {
  std::string path = TempPath("file");
  std::remove(path.c_str());
  {
    auto port = MakePrinterPort(path);
    // 0x90 is 0x80, not busy, with 0x10, selected. An I/O error adds 0x08 and makes it 0x98.
    EXPECT_EQ(port->Status(), 0x90);
    Send(*port, "first\r\n");
    port->EndJob();
    // Read while the port is still open: EndJob itself must have brought the bytes to the file.
    EXPECT_EQ(ReadFile(path), "first\r\n");
    Send(*port, std::string(10000, 'x'));
    port->Close();
  }
  {
    // A second port on the same path must add to the file, not empty it.
    auto port = MakePrinterPort(path);
    Send(*port, "\x1bT");
    port->Close();
  }
  EXPECT_EQ(ReadFile(path), "first\r\n" + std::string(10000, 'x') + "\x1bT");
  std::remove(path.c_str());
}

TEST(PrinterPort, FileThatCannotBeWrittenIsAnIoErrorUntilAKeyIsRead) {
  auto port = MakePrinterPort("/nonexistent-folder/printer.txt");
  EXPECT_TRUE(port->Write('x') & kPrinterTimeOut);
  EXPECT_EQ(port->Status(), 0x98);
  EXPECT_EQ(port->Status(), 0x98);  // still there when the message asks again
  port->KeyRead();
  EXPECT_EQ(port->Status(), 0x90);
}

TEST(PrinterPort, SpoolerCommandGetsEachJobOnItsInput) {
  std::string path = TempPath("spool");
  std::remove(path.c_str());
  // Each run of the command adds one "job" line after its input ends, so the file shows how many
  // times it was started and which bytes each run got. EndJob must wait for the command, as the
  // file is read right after it.
  auto port = MakePrinterPort("|cat >> " + path + "; echo job >> " + path);
  Send(*port, "page one\f");
  port->EndJob();
  EXPECT_EQ(ReadFile(path), "page one\fjob\n");
  Send(*port, std::string(70000, 'y'));  // more than a pipe holds
  port->EndJob();
  EXPECT_EQ(ReadFile(path), "page one\fjob\n" + std::string(70000, 'y') + "job\n");
  EXPECT_EQ(port->Status(), 0x90);
  std::remove(path.c_str());
}

TEST(PrinterPort, FailingSpoolerCommandGivesAnIoError) {
  // The command takes all its input before it fails, so every Write succeeds and only the exit
  // status, known after EndJob, shows the trouble.
  auto port = MakePrinterPort("|cat > /dev/null; exit 3");
  Send(*port, "report");
  port->EndJob();
  EXPECT_EQ(port->Status() & kPrinterIoError, kPrinterIoError);
  port->KeyRead();
  EXPECT_EQ(port->Status(), 0x90);

  // A command that stops reading: the bytes that do not fit fail, quickly.
  auto deaf = MakePrinterPort("|exit 0");
  auto start = std::chrono::steady_clock::now();
  bool failed = false;
  // Early bytes may still be taken by a buffer or the pipe. 200000 is well above the 65536 bytes a
  // Linux pipe holds by default, so a write must fail before the loop runs out.
  for (int i = 0; i < 200000 && !failed; ++i) failed = deaf->Write('z') & kPrinterTimeOut;
  EXPECT_TRUE(failed);
  EXPECT_EQ(deaf->Status() & kPrinterIoError, kPrinterIoError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(PrinterPort, DeviceWithoutStatusIsAskedThroughItsWrites) {
  auto port = MakePrinterPort("/dev/null");
  EXPECT_EQ(port->Status(), 0x90);
  Send(*port, std::string(9000, 'd'));
  port->Close();
  // A device that is not there: not selected and busy, and nothing waits.
  auto absent = MakePrinterPort("/dev/brax-no-such-printer");
  EXPECT_EQ(absent->Status(), 0x00);
  EXPECT_TRUE(absent->Write('x') & kPrinterTimeOut);
}

// The five cases all come out as the driver's byte with the two active-low lines turned over, that
// is XOR 0x48. The idle printer's 0xD8 becomes 0x90, and 0x78, out of paper and busy, becomes
// 0x30.
TEST(PrinterPort, LinuxDriverStatusInBiosTerms) {
  // An idle printer: not busy, acknowledge and error lines high (they are active low),
  // selected: ready.
  EXPECT_EQ(BiosStatusFromLp(0x80 | 0x40 | 0x10 | 0x08), 0x90);
  // The error line pulled low: I/O error.
  EXPECT_EQ(BiosStatusFromLp(0x80 | 0x40 | 0x10), 0x98);
  // Out of paper and busy.
  EXPECT_EQ(BiosStatusFromLp(0x40 | 0x20 | 0x10 | 0x08), 0x30);
  // Off line: not selected, busy.
  EXPECT_EQ(BiosStatusFromLp(0x40 | 0x08), 0x00);
  // Acknowledging a byte: bit 6.
  EXPECT_EQ(BiosStatusFromLp(0x80 | 0x10 | 0x08), 0xD0);
}

TEST(PrinterPort, AJobWhoseCommandFailsIsSentAgainWholeAfterAKey) {
  // The command fails the first time (having read the whole job), then takes it.
  std::string out = TempPath("again"), mark = TempPath("again-mark");
  std::remove(out.c_str());
  std::remove(mark.c_str());
  // The mark file is the command's memory between runs: the first run makes it and exits with 3,
  // and the next one finds it and keeps its input.
  auto port = MakePrinterPort("|if [ -e " + mark + " ]; then cat >> " + out + "; else cat > /dev/null; touch " +
                              mark + "; exit 3; fi");
  const std::string job = "report\r\n" + std::string(70000, 'r') + "\f";
  Send(*port, job);
  port->EndJob();
  EXPECT_EQ(port->JobStatus(false) & kPrinterIoError, kPrinterIoError);
  port->EndJob();  // the trouble stands until a key says the user has seen it
  EXPECT_NE(port->JobStatus(false), 0);
  port->KeyRead();
  // Nothing is written again by the caller; this EndJob alone sends the kept job a second time.
  port->EndJob();
  EXPECT_EQ(port->JobStatus(false), 0);
  EXPECT_EQ(ReadFile(out), job);
  port->Close();
  EXPECT_FALSE(port->LostOutput());
  std::remove(out.c_str());
  std::remove(mark.c_str());
}

TEST(PrinterPort, ACommandThatStopsReadingInMidJobStartsAgainWithTheWholeJob) {
  std::string out = TempPath("restart"), mark = TempPath("restart-mark");
  std::remove(out.c_str());
  std::remove(mark.c_str());
  // The first run only makes the mark and ends without reading, so the failure comes in the middle
  // of the writes and not from EndJob.
  auto port = MakePrinterPort("|if [ -e " + mark + " ]; then cat >> " + out + "; else touch " + mark +
                              "; fi");
  std::string job;
  // The running alphabet makes a lost, doubled or misplaced byte visible in the final comparison.
  for (int i = 0; i < 200000; ++i) job += static_cast<char>('a' + i % 26);
  std::size_t at = 0;
  while (at < job.size() && !(port->Write(static_cast<uint8_t>(job[at])) & kPrinterTimeOut)) ++at;
  ASSERT_LT(at, job.size()) << "the command that reads nothing never failed";
  EXPECT_EQ(port->Status(), 0x98);
  port->KeyRead();
  // Only the bytes from the refused one on are written here. The first part must come from the
  // port's copy, since the command that ended took it away.
  Send(*port, job.substr(at));  // as PrintText goes on with the first byte not taken
  port->EndJob();
  EXPECT_EQ(port->JobStatus(false), 0);
  EXPECT_TRUE(ReadFile(out) == job) << "the job was not sent again whole, once";
  std::remove(out.c_str());
  std::remove(mark.c_str());
}

TEST(PrinterPort, GivingUpOrEndingWithAFailedJobLosesOutput) {
  struct Case {
    const char* name;
    bool giveUp;
  };
  for (Case c : {Case{"given up", true}, Case{"still failed at the end", false}}) {
    SCOPED_TRACE(c.name);
    auto port = MakePrinterPort("|cat > /dev/null; exit 3");
    Send(*port, "report\f");
    port->EndJob();
    ASSERT_NE(port->JobStatus(false), 0);
    // With giveUp the user has seen the error and drops the job; without it the port is closed
    // while the error still stands. Both count as lost.
    if (c.giveUp) {
      port->KeyRead();
      port->GiveUp();
    }
    port->Close();
    EXPECT_TRUE(port->LostOutput());
  }
  auto fine = MakePrinterPort("|cat > /dev/null");
  Send(*fine, "report\f");
  fine->Close();
  EXPECT_FALSE(fine->LostOutput());
}

TEST(PrinterPort, ACommandStillAtWorkAfterTheWaitIsNoFailureUntilItFails) {
  auto port = MakePrinterPort("|cat > /dev/null; sleep 4; exit 3");
  Send(*port, "report\f");
  auto start = std::chrono::steady_clock::now();
  port->EndJob();
  // Still running is not an error, so the status is 0 although the job will fail later.
  EXPECT_EQ(port->JobStatus(false), 0);
  EXPECT_LT(SecondsSince(start), 3.6);  // bounded: the job is left to finish
  EXPECT_EQ(port->Status(), 0x90);
  // With true the call waits for the command to end, about 4 seconds after the start, and so gets
  // its exit status 3.
  EXPECT_EQ(port->JobStatus(true) & kPrinterIoError, kPrinterIoError);  // collected at last
  EXPECT_LT(SecondsSince(start), 6.8);
  port->KeyRead();
  port->Close();
  // KeyRead takes the error away but does not make the job printed, so its output still counts as
  // lost.
  EXPECT_TRUE(port->LostOutput());
}

TEST(PrinterPort, FifoWithoutAReaderIsNotSelectedAtOnceAndTakesBytesOnceOneComes) {
  std::string fifo = TempPath("fifo");
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto port = MakePrinterPort(fifo);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(port->Status(), 0x00);
  EXPECT_LT(SecondsSince(start), 0.5);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // The same port that found no reader tries the FIFO again here, so a reader may come late.
  EXPECT_EQ(port->Status(), 0x90);
  Send(*port, "to the fifo\r\n");
  port->EndJob();
  EXPECT_EQ(port->JobStatus(false), 0);
  char buf[64] = {};
  // 11 letters and blanks with CR and LF make 13. The zeroed buffer then ends the string for the
  // next check.
  EXPECT_EQ(read(reader, buf, sizeof buf), 13);
  EXPECT_EQ(std::string(buf), "to the fifo\r\n");
  close(reader);
  port->Close();
  std::remove(fifo.c_str());
}

TEST_F(StandIns, TheDefaultDestinationIsWhatTheSpoolerSays) {
  struct Case {
    const char* answer;  // the stand-in lpstat's script body
    const char* destination;
  };
  // Blanks after the name are cut off and the part after "/" stays. The third answer contains the
  // usual phrase behind a "no", so searching for the phrase alone is not enough.
  const Case cases[] = {
      {"echo 'system default destination: office'", "office"},
      {"echo 'system default destination: Lab_Printer/duplex  '", "Lab_Printer/duplex"},
      {"echo 'no system default destination'", ""},
      {"echo 'lpstat: No destinations added.' >&2; exit 1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    WriteScript(dir + "/lpstat", std::string(c.answer) + "\n");
    EXPECT_EQ(SpoolerDefaultDestination(), c.destination);
  }
  // A spooler that does not answer costs the bounded wait at most.
  WriteScript(dir + "/lpstat", "exec sleep 20\n");
  // The exec puts sleep in the place of the script's shell. Its 20 seconds are far over the limit,
  // so passing means the wait was cut short.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SpoolerDefaultDestination(), "");
  EXPECT_LT(SecondsSince(start), 4.0);
  std::filesystem::remove(dir + "/lpstat");
  setenv("PATH", dir.c_str(), 1);  // no spooler at all
  EXPECT_EQ(SpoolerDefaultDestination(), "");
}

TEST_F(StandIns, UnsetPrinterAsksTheSpoolerWhenAReportStartsAndPrintsThroughBrprint) {
  // The first file gets a line for each run of lpstat, the second the arguments of each brprint
  // run, a "|" and then its input.
  std::string asked = dir + "/asked", jobs = dir + "/jobs";
  WriteScript(dir + "/lpstat", "echo x >> " + asked + "\necho 'system default destination: office'\n");
  // brprint is not beside the test program, so the one on PATH is used.
  WriteScript(dir + "/brprint", "printf '%s|' \"$*\" >> " + jobs + "\ncat >> " + jobs + "\n");
  auto port = MakePrinterPortFromEnvironment();
  EXPECT_EQ(port->Status(), 0x00);  // nothing asked yet: no printer
  // This byte is refused and must not turn up later in the first job.
  EXPECT_TRUE(port->Write('x') & kPrinterTimeOut);
  EXPECT_FALSE(std::filesystem::exists(asked));
  port->StartReport();
  EXPECT_EQ(ReadFile(asked), "x\n");
  EXPECT_EQ(port->Status(), 0x90);
  Send(*port, "one\f");
  port->EndJob();
  port->StartReport();  // asked once only
  Send(*port, "two\f");
  port->Close();
  EXPECT_EQ(ReadFile(asked), "x\n");
  // Two jobs mean two runs of brprint, each with the destination found by the single question.
  EXPECT_EQ(ReadFile(jobs), "--lp=office|one\f--lp=office|two\f");
  EXPECT_FALSE(port->LostOutput());

  // Without a default destination there is no printer, and the next report asks again.
  WriteScript(dir + "/lpstat", "echo y >> " + asked + "\necho 'no system default destination'\n");
  auto none = MakePrinterPortFromEnvironment();
  // Finding no destination is not remembered, so the two calls leave two "y" lines.
  none->StartReport();
  EXPECT_EQ(none->Status(), 0x00);
  none->StartReport();
  EXPECT_EQ(ReadFile(asked), "x\ny\ny\n");
  // Set but empty: no printer, and the spooler is never asked.
  setenv("BRAX_PRINTER", "", 1);
  auto empty = MakePrinterPortFromEnvironment();
  empty->StartReport();
  EXPECT_EQ(empty->Status(), 0x00);
  EXPECT_EQ(ReadFile(asked), "x\ny\ny\n");
}

TEST(PrinterPort, DefaultCommandQuotesTheDestination) {
  // Inside single quotes the shell cannot escape a quote, so each one becomes '\'': close, an
  // escaped quote, open again. The quote after brprint shows that the program's path is quoted
  // too.
  std::string command = DefaultSpoolerCommand("it's");
  EXPECT_NE(command.find("brprint' --lp='it'\\''s'"), std::string::npos) << command;
}
