// Classes past the 1990 limits (28 tests, 51 students, 99 x 51 and 99 x 9999), made
// here, in each of the three readers: every student and every score where the model
// of the class says, and the view buffer of the grading program sized to hold them.
#include <gtest/gtest.h>

#include "checker/checker.h"
#include "reports/score_view.h"
#include "reports/view_buffer.h"
#include "tests/grading/brax_fixture.h"
#include "tests/roster/roster_fixture.h"

namespace {

struct Shape {
  int tests, students;
};
const Shape kShapes[] = {{28, 3}, {3, 51}, {99, 51}, {99, 9999}};

// The model: student s's score on test t, X now and then.
bool Missing(int s, int t) { return (s + t) % 17 == 0; }
int Score(int s, int t) { return (s * 37 + t * 11) % 101; }

std::string ClassText(const Shape& shape) {
  std::string text = "* Large class\n";
  for (int s = 1; s <= shape.students; ++s) {
    text += "Last" + std::to_string(s) + ", First, 92, BIOL";
    for (int t = 1; t <= shape.tests; ++t)
      text += Missing(s, t) ? std::string(", X") : ", " + std::to_string(Score(s, t));
    text += "\n";
  }
  return text + "***\nThe one comment\n";
}

std::string Name(const Shape& shape) {
  return std::to_string(shape.tests) + "x" + std::to_string(shape.students);
}

// The characters of a view buffer row.
std::string ViewRow(int row) {
  std::string text;
  for (int col = 1; col <= reports::View.Cols; ++col)
    text += static_cast<char>(*reports::ViewCell(row, col));
  return text;
}

class LargeBrax : public BraxTest {};

TEST_F(LargeBrax, EveryScoreWhereTheModelSays) {
  using grading::Class;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(Name(shape));
    grading::ResetBraxState();
    console::ResetConsoleState();
    WriteFile("large.txt", ClassText(shape));
    ASSERT_TRUE(RunUntilIdle({"large.txt"}, ""));
    EXPECT_TRUE(ScreenHas("Display statistics")) << fake.ScreenText();
    ASSERT_EQ(Class.TestCount, shape.tests);
    ASSERT_EQ(Class.StudentCount, shape.students);
    ASSERT_EQ(Class.StudentLabels.size(), static_cast<std::size_t>(shape.students));
    int wrong = 0;
    for (int s = 1; s <= shape.students; ++s) {
      double total = 0;
      for (int t = 1; t <= shape.tests; ++t) {
        double want = Missing(s, t) ? grading::MissingMark : Score(s, t);
        if (!Missing(s, t)) total += want;
        wrong += Class.RawTable[t].Values[s] != want;
      }
      wrong += Class.RawTable[grading::kAvgColumn].Values[s] != total;
      wrong += Class.StudentLabels[s - 1].rfind("Last" + std::to_string(s) + ", First", 0) != 0;
    }
    EXPECT_EQ(wrong, 0);

    // The unweighted table on the screen: a row per student, the comment after them.
    grading::Run.ReportKind = 3;
    reports::BuildScoreView(Class.RawTable, Class.RawTable[grading::kAvgColumn]);
    // The comments: the empty line 1, the rest of the "***" line, the comment.
    EXPECT_EQ(reports::View.ViewRowCount, 1 + shape.students + 3);
    std::string heading = ViewRow(1);
    const std::string lastTest = "#" + std::to_string(shape.tests);
    std::size_t bar = heading.find(lastTest + "|");
    ASSERT_NE(bar, std::string::npos) << heading;
    bar += lastTest.size();
    EXPECT_EQ(heading.substr(bar, 7), "| Tot |") << heading;
    const int s = shape.students, t = shape.tests;
    std::string cell = ViewRow(1 + s).substr(bar - 3, 3);
    EXPECT_EQ(cell, Missing(s, t) ? " X " : console::RealStr(Score(s, t), 3, 0));
    EXPECT_EQ(ViewRow(1 + s).rfind("Last" + std::to_string(s) + ",", 0), 0u);
  }
}

class LargeRoster : public RosterTest {};

TEST_F(LargeRoster, EveryStudentInFileOrder) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(Name(shape));
    roster::ResetRosterState();
    console::ResetConsoleState();
    WriteFile("LARGE.TXT", ClassText(shape));
    EXPECT_EQ(Run({"LARGE.TXT"}, "\x1b"), 0);  // Esc at the layout screen
    ASSERT_EQ(roster::Roster.TestCount, shape.tests);
    ASSERT_EQ(roster::Roster.StudentCount, shape.students);
    ASSERT_EQ(roster::Roster.Students.size(), static_cast<std::size_t>(shape.students));
    int wrong = 0;
    for (int s = 1; s <= shape.students; ++s)
      wrong += roster::Roster.Students[static_cast<std::size_t>(s - 1)].LastName !=
               "Last" + std::to_string(s);
    EXPECT_EQ(wrong, 0);
  }
}

class LargeChecker : public RosterTest {};  // only for its folder and fake platform

TEST_F(LargeChecker, ListsEveryStudent) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(Name(shape));
    console::ResetConsoleState();
    checker::ResetCheckerState();
    WriteFile("LARGE.TXT", ClassText(shape));
    // The start; a key that stops the listing before each student and one that lets
    // it go on (a key waiting is a stop); Enter for the comments.
    std::string keys = " ";
    for (int s = 1; s <= shape.students; ++s) keys += "xy";
    fake.TypeText(keys + "\r");
    int code = -1;
    try {
      checker::RunCheck({"LARGE.TXT"});
    } catch (const platform::ProgramEnded& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 0);
    std::string screen = fake.ScreenText();
    EXPECT_NE(screen.find("> " + std::to_string(shape.students) + " students."), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("The one comment"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Too many"), std::string::npos) << screen;
  }
}

}  // namespace
