/*
 * Drives the table viewer on the fake platform and reads the result back from the fake screen. A
 * test writes a class file, has RunUntilIdle read it and build the view, and then calls View,
 * which queues extended keys and starts ShowViewer. The viewer takes keys from that queue until it
 * runs dry; the exception raised then ends the call, so the screen stays as the last key left it.
 * Since View starts from the unscrolled table, a key list must hold the whole path to the position
 * under test. The bell count runs on across calls, so tests compare differences.
 */
#include <gtest/gtest.h>

#include "../grading/brax_fixture.h"
#include "console/config_block.h"
#include "console/keyboard.h"
#include "grading/class_data.h"
#include "console/text.h"
#include "reports/view_buffer.h"
#include "brax/viewer.h"
#include "reports/score_view.h"

namespace {

using console::ConfigBlock;
using grading::Class;
namespace scan = console::scan;

class ViewerTest : public BraxTest {
 protected:
  // Runs the viewer again from its start with these extended keys, then Esc.
  void View(std::initializer_list<uint8_t> keys, bool esc = false) {
    // Keys go into the queue before ShowViewer starts, because an empty queue throws instead of
    // waiting. Text a test typed earlier, such as the x below, is still ahead of them.
    for (uint8_t k : keys) fake.PressExtended(k);
    if (esc) fake.TypeText("\x1b");
    try {
      reports::ShowViewer();
    } catch (const platform::KeysExhausted&) {
    }
  }
};

TEST_F(ViewerTest, ANarrowShortTableBeepsAtEveryEdge) {
  WriteFile("c.txt", MakeClass(10, 3));
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "US"));
  EXPECT_EQ(reports::View.ViewRowCount, 11);
  EXPECT_EQ(fake.RowText(1).substr(23, 22), "CLS MAJ | #1| #2| #3| ");
  EXPECT_EQ(fake.RowText(1).substr(44, 6), " Tot |");
  EXPECT_EQ(fake.RowText(2).substr(0, 23), "Student1, First1       ");
  EXPECT_EQ(fake.RowText(11).substr(0, 9), "Student10");
  EXPECT_EQ(fake.RowText(12), std::string(80, ' '));
  EXPECT_EQ(fake.RowText(25).substr(2, 21), "Use cursor controls (");
  std::size_t bells = fake.BellCount();
  // The table is 11 rows by 50 cells (32 of labels, 12 of scores, 6 of total), so it fits the
  // screen and none of these 15 keys can move it.
  View({scan::kDown, scan::kPgDn, scan::kCtrlPgDn, scan::kCtrlEnd, scan::kUp, scan::kPgUp,
        scan::kCtrlHome, scan::kCtrlPgUp, scan::kHome, scan::kEnd, scan::kRight, scan::kLeft,
        scan::kCtrlRight, scan::kCtrlLeft, scan::kF1});
  EXPECT_EQ(fake.BellCount() - bells, 15u);
  fake.TypeText("x");
  View({});
  EXPECT_EQ(fake.BellCount() - bells, 16u);
  EXPECT_EQ(fake.RowText(2).substr(0, 8), "Student1");
}

TEST_F(ViewerTest, AWideLongTableScrollsWithFrozenHeadingsAndNames) {
  std::string text = "* Wide *\n";
  for (int s = 1; s <= 50; ++s) {
    text += "Name" + std::to_string(s) + ", F, 92, BIOL, B, W1";
    // The first student's scores equal their test numbers, so row 2 tells which score column
    // stands at the left edge.
    for (int t = 1; t <= 27; ++t) text += ", " + std::to_string(s == 1 ? t : 60 + t);
    text += "\n";
  }
  text += "***\nFirst comment\n";
  WriteFile("c.txt", text);
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "us"));
  EXPECT_EQ(reports::View.ViewRowCount, 1 + 50 + 3);
  // Labels of 37 cells, 27 score cells: the table is 37 + 108 + 6 columns wide.
  EXPECT_EQ(reports::View.ViewWidth, 151);

  View({scan::kRight});  // jumps to the "|" before the first score column
  EXPECT_EQ(fake.RowText(1).substr(0, 23),
            console::PadRight("Wide  " + Class.FileDateShort, 23));  // frozen
  EXPECT_EQ(fake.RowText(1).substr(23, 8), "| #1| #2");
  EXPECT_EQ(fake.RowText(2).substr(0, 23), "Name1, F               ");
  EXPECT_EQ(fake.RowText(2).substr(23, 9), "|  1|  2|");
  std::size_t bells = fake.BellCount();
  View({scan::kRight, scan::kRight});  // then by whole score columns
  EXPECT_EQ(fake.RowText(2).substr(23, 5), "|  2|");
  View({scan::kRight, scan::kLeft});  // back from the first score column: unscrolled
  EXPECT_EQ(fake.RowText(2).substr(23, 8), "'92 BIOL");
  View({scan::kEnd});
  // hmax = 24 + 151 - 80 = 95: from 37 in steps of 4 to 97, the "|" before test 16.
  EXPECT_EQ(fake.RowText(1).substr(23, 8), "|#16|#17");
  // The buffer is 150 cells wide: the closing "|" of the widest table, cell 151, is cut.
  EXPECT_EQ(fake.RowText(1).substr(72, 8), " Tot    ");
  // The first End moves without a sound and the three keys after it beep. The scrolling calls
  // since bells was taken must have been silent too, or the difference would exceed 3.
  View({scan::kEnd, scan::kRight, scan::kCtrlRight, scan::kEnd});
  EXPECT_EQ(fake.BellCount() - bells, 3u);

  View({scan::kPgDn});  // 15 rows: screen row 2 shows buffer row 17, student 16
  EXPECT_EQ(fake.RowText(2).substr(0, 6), "Name16");
  View({scan::kPgDn, scan::kPgDn, scan::kPgUp});
  EXPECT_EQ(fake.RowText(2).substr(0, 6), "Name15");  // 31 - 16 = 15
  View({scan::kCtrlEnd});  // top = 54 - 23 = 31: the comments end the last screen row
  EXPECT_EQ(fake.RowText(21).substr(0, 6), "Name50");
  EXPECT_EQ(fake.RowText(22), std::string(80, ' '));  // comment line 1 is empty
  EXPECT_EQ(fake.RowText(23), std::string(80, ' '));  // the rest of the *** line
  EXPECT_EQ(fake.RowText(24).substr(0, 13), "First comment");
  bells = fake.BellCount();
  // Down and PgDn beep at the bottom, PgUp and Up at the top; the two Ctrl keys really move and
  // stay silent.
  View({scan::kCtrlEnd, scan::kDown, scan::kPgDn, scan::kCtrlHome, scan::kPgUp, scan::kUp});
  EXPECT_EQ(fake.BellCount() - bells, 4u);
}

TEST_F(ViewerTest, TheWeightsRowStandsUnderTheLastStudentAndTheCommentsUnderIt) {
  WriteFile("c.txt", "Ames, Ann, 92, BIOL, 80, 9, 70\nBo, Bob, 92, BIOL, 60, 70, 1000\n***\nNote\n");
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, ""));
  grading::Run.ReportKind = 5;
  grading::Run.WeightScheme = 2;
  grading::Run.TestWeights[1] = 2.5;
  grading::Run.TestWeights[2] = 12;
  // A score cell is three wide: the dropped mark shows as a slash, the missing mark as X, and
  // 1000, which does not fit, as three asterisks.
  Class.RawTable[2].Values[1] = grading::DroppedMark;
  Class.RawTable[3].Values[1] = grading::MissingMark;
  reports::BuildScoreView(Class.RawTable, Class.RawTable[grading::kAvgColumn]);
  EXPECT_EQ(reports::View.ViewRowCount, 1 + 2 + 1 + 3);
  View({});
  EXPECT_EQ(fake.RowText(2).substr(23, 21), "'92 BIOL| 80| / | X |");
  EXPECT_EQ(fake.RowText(3).substr(32, 12), " 60| 70|***|");
  EXPECT_EQ(fake.RowText(4).substr(0, 45),
            "          MULTIPLIERS:         |2.5| 12|1.0| ");
  EXPECT_EQ(fake.AttrAt(4, 44), ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.AttrAt(4, 45), ConfigBlock.PlainAttr);
  EXPECT_EQ(fake.RowText(5), std::string(80, ' '));
  EXPECT_EQ(fake.RowText(7).substr(0, 4), "Note");
}

TEST_F(ViewerTest, AveragesModeLabelsTheLastColumnAndShowsDecimals) {
  WriteFile("c.txt", "Ames, Ann, 92, BIOL, 80, 85\nBo, Bob, 92, BIOL, 60, 75\n");
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "aus"));
  EXPECT_EQ(fake.RowText(1).substr(40, 6), " Avg |");
  // (80 + 85) / 2 = 82.5, and below it (60 + 75) / 2 = 67.5.
  EXPECT_EQ(fake.RowText(2).substr(40, 6), " 82.5|");
  EXPECT_EQ(fake.RowText(3).substr(40, 6), " 67.5|");
}

}  // namespace
