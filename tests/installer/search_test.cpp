#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
  // shift skips an occurrence.
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    int letters = 2 + round % 3;
    std::string buffer(static_cast<std::size_t>(random() % 60), 'a');
    for (char& c : buffer) c = static_cast<char>('a' + random() % letters);
    std::string pattern(static_cast<std::size_t>(1 + random() % 6), 'a');
    for (char& c : pattern) c = static_cast<char>('a' + random() % letters);
    ASSERT_EQ(FindPattern(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size(), pattern),
              NaiveFind(buffer, pattern))
        << "buffer " << buffer << " pattern " << pattern;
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
  // before the first one ends) every position is found, split markers included.
  const std::size_t size = 100000;
  const std::size_t secondEnd = 32768 + (32768 - 93);
  std::vector<std::size_t> positions;
  for (std::size_t at = 32768 - 100; at <= 32768 + 10; ++at) positions.push_back(at);
  for (std::size_t at = secondEnd - 100; at <= secondEnd + 10; ++at) positions.push_back(at);
  for (std::size_t at : positions) {
    std::string before = Filler(size, Marker(), at);
    WriteFile("BRAX.EXE", before);
    ASSERT_TRUE(PatchFile("BRAX.EXE", 0, Marker(), body_)) << "marker at " << at;
    std::string after = ReadFile("BRAX.EXE");
    std::string expected = before;
    expected.replace(at + 7, 86, body_);
    ASSERT_EQ(after, expected) << "marker at " << at;
  }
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
  EXPECT_EQ(ReadFile("BRAX.EXE"), before);
}

TEST_F(PatchFileTest, ReplaceFileBytesStartsAfreshOverAStaleCopy) {
  WriteFile("brax", "0123456789");
  std::string stale = platform::ReplacementCopyPath((folder_ / "brax").string());
  WriteFile(stale, "left by a run that was killed");
  ASSERT_EQ(platform::ReplaceFileBytes("brax", 8, "abcd", 4), platform::kIoOk);
  EXPECT_EQ(ReadFile("brax"), "01234567abcd");
  EXPECT_FALSE(fs::exists(stale));
}

}  // namespace
