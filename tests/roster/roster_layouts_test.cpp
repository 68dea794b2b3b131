// Each of the six layouts printed to a file for a class of 30, byte for byte.
#include <gtest/gtest.h>

#include "tests/roster/roster_fixture.h"

namespace {

class RosterLayouts : public RosterTest, public ::testing::WithParamInterface<int> {};

TEST_P(RosterLayouts, PrintedFileMatchesTheFixture) {
  int layout = GetParam();
  using namespace std::chrono;
  WriteFile("BIO101.TXT", Fixture("class30.txt"), year{2025} / September / 30);
  ASSERT_EQ(Run({"bio101.txt", "\"roster.prn\""}, std::to_string(layout) + "y"), 0);
  std::string expected = Fixture("layout" + std::to_string(layout) + ".prn");
  // Fixture gives an empty string for a file it can't open, so a missing fixture stops here
  // instead of showing up as a difference.
  ASSERT_FALSE(expected.empty());
  std::string printed = ReadFile("roster.prn");
  if (printed != expected) {
    // Point at the first line that differs.
    std::vector<std::string> got = Lines(printed), want = Lines(expected);
    for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
      std::string g = i < got.size() ? got[i] : "<none>", w = i < want.size() ? want[i] : "<none>";
      if (g != w) {
        ADD_FAILURE() << "line " << i + 1 << "\n got: [" << g << "]\nwant: [" << w << "]";
        break;
      }
    }
    // Lines drops what follows the last line end, so a difference there names no line above; this
    // failure still reports it.
    FAIL() << "the printed roster differs (" << printed.size() << " bytes, fixture "
           << expected.size() << ")";
  }
  EXPECT_TRUE(fake.Printed().empty());
}

// Range leaves out its upper end, so the layouts run from 1 to 6.
INSTANTIATE_TEST_SUITE_P(All, RosterLayouts, ::testing::Range(1, 7));

}  // namespace
