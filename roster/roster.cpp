// The roster maker's run: choose the class file, read its students, choose a
// layout, print the roster, end.
#include "roster/roster.h"

#include "console/frame.h"
#include "console/screen.h"

namespace roster {

// Holds the two global records through which the steps of a run hand data to each other, as the
// steps themselves take no arguments. RunRoster clears both before anything else, so a second run
// in the same process starts fresh. The header is read before the students because it settles the
// title line, the grade and L/W columns and the score count that the student reader relies on.
RosterState Roster;
RosterPageRec RosterPage;

void ResetRosterState() {
  RosterClose();
  Roster.CommandLine.clear();
  Roster.ClassFileName.clear();
  Roster.OutputLine.clear();
  Roster.RosterTitle.clear();
  Roster.TestCount = 0;
  Roster.StudentCount = 0;
  Roster.HasGradeColumn = false;
  Roster.HasLWColumn = false;
  Roster.HasTitleLine = false;
  Roster.Students.clear();
  Roster.Loaded = false;
  Roster.FieldEndedLine = false;
  Roster.MoreData = false;
  Roster.RosterLayout = 0;
  Roster.LinesPerStudent = 1;
  Roster.MeetingsPerWeek = 3;
  RosterPage = RosterPageRec{};
}

void RunRoster(const std::vector<std::string>& args) {
  ResetRosterState();
  Roster.CommandLine = args;

  console::InitFrame();
  Roster.ClassFileName.clear();
  console::Frame.ShortTitle.clear();
  console::HideCursor();
  console::Frame.ProgramTitle = "BRAX Class Roster Maker 3.16";
  console::DrawBackdrop();

  if (ChooseRosterFile()) {
    Roster.TestCount = 0;
    Roster.StudentCount = 0;
    Roster.Loaded = true;
    ReadRosterHeader();
    ReadRosterStudents();
    RosterClose();
  }
  // Loaded is still false when Esc ended the file choice, so the run then passes over layout and
  // printing.
  if (Roster.Loaded) {
    ChooseLayout();
    PrintRoster();
  }
  console::ConfirmQuit(false);
}

}  // namespace roster
