// The loaded class of the grading program: students, counts, titles, dates, the
// column layout, comments, labels and the score tables. Each load replaces it whole.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "grading/score_table.h"

namespace grading {

constexpr int kMaxComments = 60;
constexpr int kViewCols = 150;  // cells of a heading row of the 1990 view buffer

struct StudentRecord {
  std::string LastName;   // at most 13
  std::string FirstName;  // at most 13
  std::string Class;      // exactly 2
  std::string Major;      // exactly 4
  std::string Grade;      // exactly 2, empty without a grade column
  char LWCode = 0;        // 0 without an L/W column
  // The names in UTF-8 as the file spells them, where that differs from the stored
  // name ("Dvořák" beside "Dvorák"); empty where it does not. For the exports.
  std::string LastNameUtf8;
  std::string FirstNameUtf8;
};

struct ClassData {
  // Every comment row zero; the tables hold no student.
  ClassData() : CommentRows() {}
  // For an object of static storage, which is zero before any constructor runs: its
  // comment rows are left as they are, so that their pages are not touched before
  // the class uses them.
  struct InZeroedStorage {};
  explicit ClassData(InZeroedStorage) {}

  // 1..StudentCount (entry 0 unused); the checker keeps only those within the limit.
  std::vector<StudentRecord> Students;
  int StudentCount = 0;
  int TestCount = 0;
  int CommentCount = 0;
  std::array<std::string, kMaxComments + 1> Comments{};  // 1..CommentCount, at most 80 each
  // Comment k in UTF-8 as the file spells it, where that differs; empty where not.
  std::array<std::string, kMaxComments + 1> CommentsUtf8{};

  // Each sized to the class (SizeTable): TestCount test columns and kAvgColumn.
  ScoreTable RawTable;        // the scores as read; kAvgColumn unweighted totals or averages
  ScoreTable ProcessedTable;  // weighted or multiplied scores
  ScoreTable ConvertedTable;  // the SAT-type conversion

  // Test t's name (UTF-8) from a remark "@brimport test t: NAME (P points)" before
  // the students; empty where the file names none. Index 1..TestCount.
  std::vector<std::string> TestTitles;

  std::string ClassTitle;     // at most 80, empty without a title line
  std::string ClassFileName;  // the name under which the file was found, at most 80
  std::string FileDate;       // LongDate of the file, at most 14
  std::string FileDateShort;  // ShortDate of the file, at most 14

  bool HasGradeColumn = false;
  bool HasLWColumn = false;
  char ClassMark = ' ';  // an apostrophe when the class field is a year
  std::bitset<kTestCeiling + 1> ProtectedTests;  // test t protected: bit t
  int DroppableTests = 0;
  bool FractionalScores = false;
  bool BigClass = false;  // TestCount x StudentCount above 100

  // Comment line k as screen row k: 80 cells of character and attribute.
  std::array<std::array<uint8_t, 160>, kMaxComments + 1> CommentRows;
  std::vector<std::string> StudentLabels;  // one per student, at most 40 each

  // The viewer's heading row (character and attribute, 150 cells or the width of the
  // class's table if that is more) and the cell of the blank that opens its " Tot |"
  // label.
  std::vector<uint8_t> HeadingTemplate;
  int ViewAvgColumn = 0;
  // The statistics display's heading row, 150 cells.
  std::vector<uint8_t> StatHeading;
};

extern ClassData Class;

// An empty class (tests start from it).
void ResetClassData();

// Room for the class's StudentCount students and TestCount tests: the students and
// the three score tables, every value 0 (for a class that is not read from a file).
void SizeClass(ClassData& cls);

}  // namespace grading
