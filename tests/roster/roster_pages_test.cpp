// A roster of the largest class in each layout: every student once, in file order, on
// pages that each begin with the heading and hold as many students as the page takes.
#include <gtest/gtest.h>

#include <regex>

#include "tests/roster/roster_fixture.h"

namespace {

// 9999 students of 99 scores: the largest class.
std::string LargestClass() {
  std::string text = "* Lecture\n";
  std::string scores;
  for (int t = 0; t < 99; ++t) scores += ", 7" + std::to_string(t % 10);
  for (int i = 1; i <= 9999; ++i)
    text += "Name" + std::to_string(i) + ", Pat, 92, BIOL" + scores + "\n";
  return text;
}

class LargestRoster : public RosterTest, public ::testing::WithParamInterface<int> {};

TEST_P(LargestRoster, EveryStudentOnceOnFullPages) {
  const int layout = GetParam();
  WriteFile("BIG.TXT", LargestClass());
  ASSERT_EQ(Run({"big.txt", "\"roster.prn\""}, std::to_string(layout) + "y"), 0);
  std::string printed = ReadFile("roster.prn");
  // With the shipped codes a page takes 26 students of one line and 18 of two (57
  // lines at most before a student begins).
  const int perPage = layout % 2 == 1 ? 26 : 18;
  const std::regex name("^ +Name(\\d+), Pat '92");
  int next = 1, pages = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = printed.find('\f', start);
    std::string page = printed.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end == std::string::npos && next > 9999) break;
    ++pages;
    std::vector<std::string> lines = Lines(page);
    ASSERT_GE(lines.size(), 6u) << "page " << pages;
    EXPECT_NE(lines[1].find("Class:  Lecture"), std::string::npos) << "page " << pages;
    EXPECT_NE(lines[3].find("NAMES"), std::string::npos) << "page " << pages;
    int onPage = 0;
    for (const std::string& line : lines) {
      std::smatch m;
      if (!std::regex_search(line, m, name)) continue;
      ASSERT_EQ(std::stoi(m[1]), next) << "page " << pages;
      ++next;
      ++onPage;
    }
    if (next <= 9999) {
      EXPECT_EQ(onPage, perPage) << "page " << pages;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_EQ(next, 10000);
  EXPECT_EQ(pages, (9999 + perPage - 1) / perPage);
}

INSTANTIATE_TEST_SUITE_P(EachLayout, LargestRoster, ::testing::Range(1, 7));

}  // namespace
