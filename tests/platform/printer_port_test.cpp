#include "platform/terminal/printer_port.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

using namespace platform::terminal;
using platform::kPrinterIoError;
using platform::kPrinterTimeOut;

namespace {

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/brax_printer_" + std::to_string(getpid()) + "_" + name;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void Send(PrinterPort& port, const std::string& bytes) {
  for (char c : bytes) ASSERT_FALSE(port.Write(static_cast<uint8_t>(c)) & kPrinterTimeOut);
}

}  // namespace

TEST(PrinterPort, NoPrinterIsNotSelectedAndBusyAndFailsAtOnce) {
  auto port = MakePrinterPort("");
  EXPECT_EQ(port->Status(), 0x00);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(port->Write('x') & kPrinterTimeOut);
  port->Close();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(PrinterPort, PlainFileCollectsTheBytesAppended) {
  std::string path = TempPath("file");
  std::remove(path.c_str());
  {
    auto port = MakePrinterPort(path);
    EXPECT_EQ(port->Status(), 0x90);
    Send(*port, "first\r\n");
    port->EndJob();
    EXPECT_EQ(ReadFile(path), "first\r\n");
    Send(*port, std::string(10000, 'x'));
    port->Close();
  }
  {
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
