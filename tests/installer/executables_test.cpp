// The installer against the executables of this build: each one's block is found
// from where the recording starts its search, and patching a copy changes exactly
// the 86 bytes behind the one marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "installer/installer.h"
#include "installer_fixture.h"

namespace {

std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::stringstream list(BRAX_PROGRAM_LIST);
  for (std::string name; std::getline(list, name, ',');)
    if (!name.empty()) names.push_back(name);
  return names;
}

class BuiltExecutablesTest : public InstallerTest {};

TEST_F(BuiltExecutablesTest, EachBlockIsFoundFromTheSearchStartAndPatchedInPlace) {
  ASSERT_FALSE(Programs().empty());
  for (const std::string& name : Programs()) {
    SCOPED_TRACE(name);
    std::string original = ReadFile(std::string(BRAX_BIN_DIR) + "/" + name);
    ASSERT_FALSE(original.empty());
    std::size_t at = original.find(Marker());
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(original.find(Marker(), at + 1), std::string::npos) << "a second marker";
    EXPECT_EQ(original.substr(at, 93), BlockBytes(console::ShippedConfig()));
    if (original.size() > 32768) {
      EXPECT_GE(at, original.size() / 2);
    }

    WriteFile(name, original);
    int32_t size = installer::FileSizeOf(name);
    int32_t start = size > 32768 ? size / 2 : 0;
    std::string body(86, '\x5a');
    ASSERT_TRUE(installer::PatchFile(name, start, Marker(), body));
    std::string expected = original;
    expected.replace(at + 7, 86, body);
    EXPECT_EQ(ReadFile(name), expected);
  }
}

}  // namespace
