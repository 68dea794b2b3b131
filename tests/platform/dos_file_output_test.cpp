// Output files that are not regular files: FIFOs and devices never hold the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/dos_file.h"

namespace {

using platform::DosFile;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives each test a fresh FIFO. The process id in its name keeps parallel runs apart, and a
// leftover is removed first because mkfifo fails on a name that exists.
class FifoOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    path = ::testing::TempDir() + "/brax_output_fifo_" + std::to_string(getpid());
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  void TearDown() override { std::remove(path.c_str()); }
  std::string path;
};

TEST_F(FifoOutput, WithoutAReaderItCannotBeMadeAndNothingWaits) {
  DosFile out;
  auto start = std::chrono::steady_clock::now();
  // An ordinary blocking open for writing would wait here until a reader came.
  EXPECT_NE(out.Create(path), platform::kIoOk);
  EXPECT_LT(SecondsSince(start), 0.5);
  EXPECT_FALSE(out.IsOpen());
}

TEST_F(FifoOutput, AReaderThatStopsReadingIsAWriteFaultAfterTheBoundedWaitAndTheRestGoesOnAfter) {
  // The reader must be there before Create; with O_NONBLOCK its own open does not wait for a
  // writer.
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  // Shrinks the pipe to 4096 bytes, so the 6000 of the report cannot all go in while nobody reads.
  ASSERT_GT(fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  DosFile out;
  ASSERT_EQ(out.Create(path), platform::kIoOk);
  std::string report;
  for (int i = 0; i < 6000; ++i) report += static_cast<char>('a' + i % 26);  // more than the pipe holds
  std::size_t written = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(out.Write(report.data(), report.size(), written), platform::kIoDeviceWriteFault);
  double waited = SecondsSince(start);
  EXPECT_GT(waited, platform::kPrinterWaitMs / 1000.0 - 0.2);
  EXPECT_LT(waited, platform::kPrinterWaitMs / 1000.0 + 1.0);
  ASSERT_GT(written, 0u);
  ASSERT_LT(written, report.size());
  // The reader takes what is there; the rest, written again, follows it whole.
  std::string got;
  char buf[65536];
  ssize_t n;
  while ((n = read(reader, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  std::size_t rest = 0;
  // Goes on at the first byte not taken, so a wrong count in written would show as a gap or a
  // repeat in got.
  EXPECT_EQ(out.Write(report.data() + written, report.size() - written, rest), platform::kIoOk);
  EXPECT_EQ(out.Close(), platform::kIoOk);
  while ((n = read(reader, buf, sizeof buf)) > 0) got.append(buf, static_cast<std::size_t>(n));
  EXPECT_TRUE(got == report);
  close(reader);
}

TEST_F(FifoOutput, AReaderThatLeavesIsAWriteErrorNotTheProgramsEnd) {
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  DosFile out;
  ASSERT_EQ(out.Create(path), platform::kIoOk);
  close(reader);
  std::size_t written = 0;
  // The default action of SIGPIPE would end the whole test program before this check could fail.
  EXPECT_NE(out.Write("x", 1, written), platform::kIoOk);  // EPIPE, not SIGPIPE
}

}  // namespace
