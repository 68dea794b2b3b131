// BRROSTER, the class roster maker: reads the names of a class file and prints an
// attendance roster in one of six layouts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "grading/class_limits.h"
#include "platform/dos_file.h"

namespace roster {

constexpr int kMaxField = 80;

// The part of a student that the roster maker keeps.
struct StudentRecord {
  std::string LastName;   // at most 13
  std::string FirstName;  // at most 13
  std::string Class;      // exactly 2
  std::string Major;      // exactly 4
  std::string Grade;      // exactly 2 with a grade column, else empty
  char LWCode = 0;        // second character of the L/W field, or 0
};

// The class file, read whole (platform/class_text.h) and then character by
// character. The byte 26 (Ctrl-Z) ends the data as the physical end of the file does.
struct RosterText {
  std::string Buffer;     // the whole file
  std::size_t Pos = 0;    // next character in Buffer
  bool AtEnd = false;     // Ctrl-Z met, or nothing more to read
};

struct RosterState {
  std::vector<std::string> CommandLine;  // the arguments, in DOS form
  std::string ClassFileName;  // at most 80: the class file as found
  std::string OutputLine;     // at most 60
  std::string RosterTitle;    // at most 80
  int TestCount = 0;
  int StudentCount = 0;
  bool HasGradeColumn = false;
  bool HasLWColumn = false;
  bool HasTitleLine = false;
  std::vector<StudentRecord> Students;  // in file order
  bool Loaded = false;

  RosterText Text;
  bool FieldEndedLine = false;
  bool MoreData = false;

  int RosterLayout = 0;      // 1 to 6
  int LinesPerStudent = 1;   // 1 or 2
  int MeetingsPerWeek = 3;   // 3, 2 or 5
};
extern RosterState Roster;

// The pieces of a printed page, built once before printing.
struct RosterPageRec {
  std::string Indent;  // at most 6
  int Columns = 14;
  int PageWidth = 95;
  console::PrinterCode StartCode{}, StopCode{}, FormFeedCode{}, SupStartCode{}, SupStopCode{};
  std::string EmptyCell;    // at most 11
  std::string RuleCell;     // at most 11
  std::string TitleLine;    // at most 255
  std::string NameHeading;  // at most 80
  std::string SecondLine, CellsLine, RuleLine;  // at most 255 each
  std::string Separator;    // 2
  std::string NameBuf;      // at most 22
  int RosterLines = 0;
  int MaxRosterLines = 63;
};
extern RosterPageRec RosterPage;

// Puts the roster maker's state back to its state before a run.
void ResetRosterState();

// The whole program: arguments in DOS form (the class file, and the output file
// between double quotes).
void RunRoster(const std::vector<std::string>& args);

// The steps of a run, each working on the state above.
bool ChooseRosterFile();
void ReadRosterHeader();
void ReadRosterStudents();
std::string ReadRosterField();
void ChooseLayout();
void BuildRosterPage();
void PrintRoster();

// The class file as a text file.
bool RosterOpen(const std::string& name);
void RosterRewind();
void RosterClose();

// Text helpers of the layout (exposed for the tests).
std::string RosterStudentLine(const StudentRecord& student);
std::string RosterColumnHeading();

}  // namespace roster
