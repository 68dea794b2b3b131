/*
 * Checks the environment block: NAME=value strings, each ended by a zero, with one more zero
 * behind the last. Block lays such strings out in its own bytes, and the tests compare the
 * strings, the bytes used and the raw bytes after each change. The last test takes the environment
 * and the heap count from the fake platform instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/environment.h"
#include "console_fixture.h"

namespace {

using console::EnvBlock;
using console::GetVariable;
using console::SetVariable;

// A block of the given size holding these strings.
class Block {
 public:
  // The bytes start as zeros, so stepping one past each string leaves its terminator in place. The
  // strings must fit in size, since std::copy checks no bounds.
  Block(std::size_t size, const std::vector<std::string>& strings) : bytes_(size, 0) {
    std::size_t pos = 0;
    for (const std::string& s : strings) {
      std::copy(s.begin(), s.end(), bytes_.begin() + static_cast<long>(pos));
      pos += s.size() + 1;
    }
    env.Data = bytes_.data();
    env.Size = size;
  }
  std::string Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }
  // Points into bytes_ and lives no longer than this Block. A copied Block would still point at
  // the bytes of the first.
  EnvBlock env;

 private:
  std::vector<uint8_t> bytes_;
};

std::string Z(const std::string& s) { return std::string(s.data(), s.size()); }

class EnvironmentTest : public ConsoleTest {};

TEST_F(EnvironmentTest, SetAddsReplacesAndRemoves) {
  Block b(64, {"PATH=C:\\DOS", "PROMPT=$p$g", "COMSPEC=C:\\COMMAND.COM"});
  // Replacing moves the variable to the end.
  ASSERT_TRUE(SetVariable(b.env, "PROMPT", "*$p$g"));
  EXPECT_EQ(console::EnvironmentStrings(b.env),
            (std::vector<std::string>{"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM", "PROMPT=*$p$g"}));
  ASSERT_TRUE(SetVariable(b.env, "TEMP", "C:\\T"));
  EXPECT_EQ(GetVariable(b.env, "TEMP"), "C:\\T");
  // An empty value removes it; the rest of the block is zeros again.
  ASSERT_TRUE(SetVariable(b.env, "PATH", ""));
  EXPECT_EQ(console::EnvironmentStrings(b.env),
            (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PROMPT=*$p$g", "TEMP=C:\\T"}));
  std::string bytes = b.Bytes();
  std::size_t used = console::EnvironmentUse(b.env);
  // Each string counts with its zero, 22 + 1, 12 + 1 and 9 + 1; the final zero of the block is not
  // counted.
  EXPECT_EQ(used, 23u + 13u + 10u);
  EXPECT_EQ(bytes.substr(used), std::string(64 - used, '\0'));
  // Removing what is not there changes nothing and is no failure.
  EXPECT_TRUE(SetVariable(b.env, "NONE", ""));
  EXPECT_EQ(b.Bytes(), bytes);
}

TEST_F(EnvironmentTest, FitRuleRefusesWhatDoesNotFitAndChangesNothing) {
  // "A=1\0" uses 4 bytes; a new "BB=22" needs 6 more, and the final zero must fit too.
  struct Case {
    std::size_t size;
    const char* name;
    const char* value;
    bool fits;
  };
  const Case cases[] = {
      {11, "BB", "22", true},    // 4 + 3 + 2 + 1 = 10 < 11
      {10, "BB", "22", false},   // 10 is not less than 10
      {8, "A", "1234", true},    // replacing: 4 + 2 + 4 = 10 < 8 + 3, "A=1234" and two zeros
      {8, "A", "12345", false},
  };
  for (const Case& c : cases) {
    Block b(c.size, {"A=1"});
    std::string before = b.Bytes();
    EXPECT_EQ(SetVariable(b.env, c.name, c.value), c.fits) << c.size << " " << c.name;
    if (c.fits) {
      EXPECT_EQ(GetVariable(b.env, c.name), c.value);
      // A string running up to the last byte would leave the block without its final zero.
      EXPECT_EQ(b.Bytes().back(), '\0');
    } else {
      EXPECT_EQ(b.Bytes(), before);
    }
  }
  // A default EnvBlock takes no variable, and an empty name is refused even where there is room.
  EnvBlock none;
  EXPECT_FALSE(SetVariable(none, "A", "1"));
  Block b(32, {"A=1"});
  EXPECT_FALSE(SetVariable(b.env, "", "1"));
}

TEST_F(EnvironmentTest, NamesAreComparedInCapitals) {
  Block b(64, {"path=lower", "PATHX=other", "PATH=C:\\UTIL"});
  EXPECT_EQ(GetVariable(b.env, "path"), "C:\\UTIL");  // the lower-case string is not it
  // A closing = in the name is accepted, but PAT must not match PATH: the whole name counts.
  EXPECT_EQ(GetVariable(b.env, "PATH="), "C:\\UTIL");
  EXPECT_EQ(GetVariable(b.env, "PAT"), "");
  ASSERT_TRUE(SetVariable(b.env, "prompt", "$g"));
  // The name is stored in capitals too; otherwise a later search, which is made in capitals, would
  // miss it.
  EXPECT_EQ(console::EnvironmentStrings(b.env).back(), "PROMPT=$g");
  EXPECT_EQ(GetVariable(b.env, ""), "");
  EXPECT_EQ(GetVariable(EnvBlock{}, "PATH"), "");
}

TEST_F(EnvironmentTest, LongValuesAreCutTo255) {
  std::string value(300, 'v');
  Block b(400, {"LONG=" + value});
  // The block holds all 300 characters; only the value handed back is cut.
  EXPECT_EQ(GetVariable(b.env, "LONG"), value.substr(0, 255));
}

TEST_F(EnvironmentTest, CopyFillsWithZerosOrCutsToTheSmallerBlock) {
  Block from(16, {"A=1", "B=2"});
  // The old text shows that the 16 bytes behind the copy are really cleared.
  Block to(32, {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"});
  console::CopyEnvironment(from.env, to.env);
  EXPECT_EQ(to.Bytes(), from.Bytes() + std::string(16, '\0'));
  Block small(6, {"ZZZZZ"});
  console::CopyEnvironment(from.env, small.env);
  // Six bytes of the source would end in "B="; the last one becomes zero so that the cut block is
  // still terminated.
  EXPECT_EQ(small.Bytes(), Z(std::string("A=1\0B\0", 6)));
}

TEST_F(EnvironmentTest, OwnEnvironmentNewAndFree) {
  fake.SetEnvironment({"PATH=/usr/bin", "PROMPT=$p$g"});
  EnvBlock own;
  console::GetOwnEnvironment(own);
  EXPECT_EQ(own.Allocation, nullptr);
  EXPECT_EQ(console::EnvironmentUse(own), 26u);
  // 26 bytes round up to 32, and the spare paragraph of 16 makes 48.
  EXPECT_EQ(own.Size, 48u);  // whole paragraphs with one to spare behind the strings
  EXPECT_EQ(GetVariable(own, "PROMPT"), "$p$g");

  EnvBlock fresh;
  console::NewEnvironment(fresh, 100);
  ASSERT_NE(fresh.Data, nullptr);
  EXPECT_EQ(fake.HeapInUse(), 131u);
  EXPECT_EQ(console::EnvironmentUse(fresh), 0u);
  console::FreeEnvironment(fresh);
  EXPECT_EQ(fresh.Data, nullptr);
  EXPECT_EQ(fake.HeapInUse(), 0u);

  // One byte less than the 131 that a block of 100 takes. Failure shows as a null Data and a Size
  // of 0.
  fake.SetHeapLimit(130);
  console::NewEnvironment(fresh, 100);
  EXPECT_EQ(fresh.Data, nullptr);
  EXPECT_EQ(fresh.Size, 0u);
}

}  // namespace
