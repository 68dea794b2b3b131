#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "installer/installer.h"
#include "installer_fixture.h"
#include "platform/dos_file.h"
#include "platform/file_replace.h"

namespace {

namespace fs = std::filesystem;
using installer::FindPattern;
using installer::PatchFile;
using installer::PatchFileResult;
using installer::PatchResult;

long NaiveFind(const std::string& buffer, const std::string& pattern) {
  auto it = std::search(buffer.begin(), buffer.end(), pattern.begin(), pattern.end());
  return it == buffer.end() ? -1 : static_cast<long>(it - buffer.begin());
}

TEST(FindPatternTest, AgreesWithAPlainSearchOnSmallAlphabets) {
  // Few letters make many partial matches and repeated pattern bytes, where a wrong
  // step skips an occurrence; buffers up to a few hundred bytes put occurrences across
  // the stretches that are tested at once and in the bytes after the last stretch.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    int letters = 2 + round % 5;
    std::string buffer(static_cast<std::size_t>(random() % 300), 'a');
    for (char& c : buffer) c = static_cast<char>('a' + random() % letters);
    std::string pattern(static_cast<std::size_t>(1 + random() % 6), 'a');
    for (char& c : pattern) c = static_cast<char>('a' + random() % letters);
    ASSERT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(), pattern),
              NaiveFind(buffer, pattern))
        << "buffer " << buffer << " pattern " << pattern;
  }
}

TEST(FindPatternTest, FindsALoneOccurrenceAtEveryPlace) {
  // In filler that never resembles the pattern, each place of a stretch and of the
  // bytes after the last stretch is the only candidate once.
  const std::string pattern = "CORNER=";
  for (std::size_t count : {std::size_t{7}, std::size_t{70}, std::size_t{200}}) {
    for (std::size_t at = 0; at + pattern.size() <= count; ++at) {
      std::string buffer(count, 'x');
      buffer.replace(at, pattern.size(), pattern);
      ASSERT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(buffer.data()), count, pattern),
                static_cast<long>(at))
          << "count " << count << ", at " << at;
    }
  }
}

TEST(FindPatternTest, LooksOnlyAtTheBytesItIsGiven) {
  std::string bytes = "xxxxxMARKER";
  // The pattern stands in the bytes behind the count: not found.
  EXPECT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(bytes.data()), 8, "MARKER"), -1);
  EXPECT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "MARKER"), 5);
  const std::string mox = "\x55\xAA\x55\xAA\x55\xAA\x55\xAA";
  std::string withMox = "\x55\xAA\x55\xAA\x55\xAA\x55" + mox + "z";
  EXPECT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(withMox.data()), withMox.size(), mox), 7);
}

class PatchFileTest : public InstallerTest {
 protected:
  const std::string body_ = std::string(86, '\x01');
};

TEST_F(PatchFileTest, FindsTheMarkerWhereverTheChunksMeet) {
  // Around the end of the first chunk and of the second one (which starts m + n bytes
  // before the first one ends) every position is found, split markers included; from
  // the start and from the middle of a file larger than the blocks it is copied in,
  // and with the copy made by the kernel or block by block.
  const std::size_t size = 300000;
  for (bool kernel : {true, false}) {
    platform::KernelCopy = kernel;
    for (std::size_t start : {std::size_t{0}, size / 2}) {
      const std::size_t firstEnd = start + 32768;
      const std::size_t secondEnd = firstEnd + (32768 - 93);
      std::vector<std::size_t> positions;
      for (std::size_t at = firstEnd - 100; at <= firstEnd + 10; ++at) positions.push_back(at);
      for (std::size_t at = secondEnd - 100; at <= secondEnd + 10; ++at) positions.push_back(at);
      for (std::size_t at : positions) {
        SCOPED_TRACE("kernel copy " + std::to_string(kernel) + ", start " + std::to_string(start) +
                     ", marker at " + std::to_string(at));
        std::string before = Filler(size, Marker(), at);
        WriteFile("BRAX.EXE", before);
        ASSERT_TRUE(PatchFile("BRAX.EXE", static_cast<int32_t>(start), Marker(), body_));
        std::string expected = before;
        expected.replace(at + 7, 86, body_);
        ASSERT_EQ(ReadFile("BRAX.EXE"), expected);
      }
    }
  }
  platform::KernelCopy = true;
}

TEST_F(PatchFileTest, PatchesOnlyTheFirstOccurrenceAtOrAfterStart) {
  std::string before = Filler(5000, Marker(), 100);
  before.replace(3000, 7, Marker());
  before.replace(4000, 7, Marker());
  WriteFile("BRAX.EXE", before);
  ASSERT_TRUE(PatchFile("BRAX.EXE", 2500, Marker(), body_));
  std::string expected = before;
  expected.replace(3007, 86, body_);
  EXPECT_EQ(ReadFile("BRAX.EXE"), expected);
}

TEST_F(PatchFileTest, ReplacementPastTheEndMakesTheFileLonger) {
  std::string before = Filler(50, Marker(), 40);
  WriteFile("BRAX.EXE", before);
  ASSERT_TRUE(PatchFile("BRAX.EXE", 0, Marker(), body_));
  EXPECT_EQ(ReadFile("BRAX.EXE"), before.substr(0, 47) + body_);
}

TEST_F(PatchFileTest, MissingMarkerEmptyFileAndMissingFileChangeNothing) {
  std::string before = Filler(40000, Marker().substr(0, 6), 39000);
  WriteFile("BRAX.EXE", before);
  WriteFile("EMPTY.EXE", "");
  EXPECT_FALSE(PatchFile("BRAX.EXE", 0, Marker(), body_));
  EXPECT_FALSE(PatchFile("EMPTY.EXE", 0, Marker(), body_));
  EXPECT_FALSE(PatchFile("NONE.EXE", 0, Marker(), body_));
  EXPECT_EQ(ReadFile("BRAX.EXE"), before);
  EXPECT_EQ(ReadFile("EMPTY.EXE"), "");
  EXPECT_FALSE(fs::exists("NONE.EXE"));
}

TEST_F(PatchFileTest, LittleMemoryMeansSmallerChunksOrNoSearch) {
  std::string before = Filler(70000, Marker(), 65000);
  WriteFile("BRAX.EXE", before);
  // 500 free bytes: chunks of 500 that move on by 407 still find the marker ...
  fake.SetHeapLimit(500);
  ASSERT_EQ(PatchFileResult("BRAX.EXE", 0, Marker(), body_), PatchResult::kWritten);
  std::string expected = before;
  expected.replace(65007, 86, body_);
  EXPECT_EQ(ReadFile("BRAX.EXE"), expected);
  EXPECT_EQ(fake.HeapInUse(), 0u);
  // ... while a buffer no larger than the overlap would never move on.
  WriteFile("BRAX.EXE", before);
  fake.SetHeapLimit(93);
  EXPECT_EQ(PatchFileResult("BRAX.EXE", 0, Marker(), body_), PatchResult::kShortOfMemory);
  EXPECT_EQ(ReadFile("BRAX.EXE"), before);
  // A small file read whole needs no more than its size.
  WriteFile("SMALL.EXE", Filler(80, Marker(), 3));
  EXPECT_EQ(PatchFileResult("SMALL.EXE", 0, Marker(), body_), PatchResult::kWritten);
}

TEST_F(PatchFileTest, KeepsPermissionsFollowsLinksAndLeavesNoCopyBehind) {
  std::string before = Filler(1000, Marker(), 500);
  WriteFile("real-brax", before);
  fs::permissions("real-brax", fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_exec);
  fs::create_symlink("real-brax", "BRAX.EXE");
  ASSERT_TRUE(PatchFile("BRAX.EXE", 0, Marker(), body_));
  EXPECT_TRUE(fs::is_symlink("BRAX.EXE"));
  EXPECT_EQ(ReadFile("real-brax").substr(507, 86), body_);
  EXPECT_EQ(fs::status("real-brax").permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                fs::perms::others_exec);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(PatchFileTest, AFileTheUserMayNotWriteEndsWithTheRunTimeReport) {
  std::string before = Filler(1000, Marker(), 500);
  WriteFile("BRAX.EXE", before);
  fs::permissions("BRAX.EXE", fs::perms::owner_read | fs::perms::owner_exec);
  if (std::ofstream("BRAX.EXE", std::ios::app)) GTEST_SKIP() << "this user writes every file";
  console::InitFrame();
  try {
    PatchFile("BRAX.EXE", 0, Marker(), body_);
    FAIL() << "a refused write went on";
  } catch (const platform::ProgramEnded& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_NE(fake.ScreenText().find("Runtime error 5"), std::string::npos);
  EXPECT_NE(fake.ScreenText().find("Can't write " + (folder_ / "BRAX.EXE").string() +
                                   ": Permission denied"),
            std::string::npos);
  EXPECT_EQ(ReadFile("BRAX.EXE"), before);
}

TEST_F(PatchFileTest, EachPatchWritesACopyOfItsOwnAndLeavesOtherCopiesAlone) {
  // Copies that other runs are writing beside the same file, under the name of an
  // earlier version and under a unique one.
  WriteFile("brax", "0123456789");
  WriteFile(".brax.brinst-new", "another run's copy");
  WriteFile(".brax.brinst-Ab12Cd", "a third run's copy");
  ASSERT_EQ(platform::ReplaceFileBytes("brax", 8, "abcd", 4), platform::kIoOk);
  EXPECT_EQ(ReadFile("brax"), "01234567abcd");
  EXPECT_EQ(ReadFile(".brax.brinst-new"), "another run's copy");
  EXPECT_EQ(ReadFile(".brax.brinst-Ab12Cd"), "a third run's copy");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

// Bytes this process has read from files so far, or -1 where the host does not count.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    long long value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return -1;
}

TEST_F(PatchFileTest, ReadsEachByteOfTheFileOnce) {
  // The block near the end of a large file: the search from the middle passes half
  // the file, the copy all of it.
  const std::size_t size = 4u << 20;
  std::string before = Filler(size, Marker(), size - 5000);
  std::string expected = before;
  expected.replace(size - 5000 + 7, 86, body_);
  if (BytesRead() < 0) GTEST_SKIP() << "the host does not count the bytes read";
  for (bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "copied by the kernel" : "copied block by block");
    platform::KernelCopy = kernel;
    WriteFile("BRAX.EXE", before);
    long long startCount = BytesRead();
    ASSERT_TRUE(PatchFile("BRAX.EXE", static_cast<int32_t>(size / 2), Marker(), body_));
    long long read = BytesRead() - startCount;
    EXPECT_LT(read, static_cast<long long>(size + size / 20)) << "bytes read: " << read;
    EXPECT_EQ(ReadFile("BRAX.EXE"), expected);
  }
  platform::KernelCopy = true;
}

// The screen's text as one line, so that a long line wrapped over rows reads whole.
std::string Unwrapped(const std::string& screen) {
  std::string out;
  for (char c : screen)
    if (c != '\n') out += c;
  return out;
}

TEST_F(PatchFileTest, AWriteThatFailsNamesTheFileAndTheReasonBeforeTheReport) {
  // A program whose name leaves no room for the copy's longer name: a write that
  // fails even for root. Its search still finds the block; nothing is left beside it.
  const std::string longName(250, 'b');
  std::string before = Filler(1000, Marker(), 500);
  WriteFile(longName, before);
  fs::create_symlink(longName, "BRAX.EXE");
  console::InitFrame();
  try {
    PatchFile("BRAX.EXE", 0, Marker(), body_);
    FAIL() << "a failed write went on";
  } catch (const platform::ProgramEnded& e) {
    EXPECT_EQ(e.code, 101);
  }
  std::string screen = Unwrapped(fake.ScreenText());
  EXPECT_NE(screen.find("Can't write " + (folder_ / longName).string() + ": File name too long"),
            std::string::npos)
      << fake.ScreenText();
  EXPECT_NE(screen.find("Runtime error 101"), std::string::npos);
  EXPECT_GT(screen.find("Runtime error 101"), screen.find("File name too long"));
  EXPECT_EQ(ReadFile(longName), before);
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
  EXPECT_EQ(fake.HeapInUse(), 0u);
}

}  // namespace
