#include "checker/checker.h"

#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_limits.h"
#include "grading/class_reader.h"
#include "platform/class_source.h"
#include "platform/platform.h"

namespace checker {

CheckerState Checker;

namespace {

const std::string kArrow = "\xCD\xCD>";  // a double bar and an arrow head
constexpr unsigned kPauseMs = 100;

// The reader's state and the class it fills live for the whole run.
struct Run {
  grading::ReadBuffer Buffer;
  grading::ClassData Class;
};
// Points at a local variable of RunCheck and is null outside it, so the list steps can only be
// called from there.
Run* TheRun = nullptr;

void PlainColors() {
  console::SetConsoleColors(console::ForegroundOf(console::ConfigBlock.PlainAttr),
                            console::BackgroundOf(console::ConfigBlock.PlainAttr));
}

void EmphColors() {
  console::SetConsoleColors(console::ForegroundOf(console::ConfigBlock.EmphAttr),
                            console::BackgroundOf(console::ConfigBlock.EmphAttr));
}

// Blank, a small square, blank, in the emphasis colours.
void FieldMark() {
  // The plain colours are put back at the end so that the field text written next is not
  // emphasised.
  EmphColors();
  console::ConsoleWrite(" \xFE ");
  PlainColors();
}

// How the listing goes on after a stop. Past the 1990 limit of 50 students (and not
// under BRAX_LIMITS=1990), PgDn at a stop lists the next screenful at once and stops
// again, and End lists the rest of the students at once; any other key scrolls on.
struct Pace {
  bool PagingKeys = false;  // past the 50th student
  int PageLeft = 0;         // screen lines still to list at once before the next stop
  bool ToTheEnd = false;    // the rest of the students at once
};
Pace ListPace;
constexpr int kPageLines = 22;  // the last line of the page before stays on the screen

// The key that ends a stop.
void GoOnAfterStop() {
  bool extended;
  uint8_t key = console::ReadKeyExt(extended);
  if (!ListPace.PagingKeys || !extended) return;
  if (console::KeyCode(key) == console::keynum::kPgDn) ListPace.PageLeft = kPageLines;
  if (console::KeyCode(key) == console::keynum::kEnd) ListPace.ToTheEnd = true;
}

// A key pressed during the listing stops it until the next key.
void PauseOnKey() {
  platform::Platform& p = platform::Current();
  if (!p.KeyPressed()) return;
  bool extended;
  console::ReadKeyExt(extended);
  GoOnAfterStop();
}

// The pause after each student's line, of `width` characters; a page listed at once
// ends in a stop (after the student that fills it).
void PauseAfterStudent(std::size_t width) {
  if (ListPace.ToTheEnd) return;
  if (ListPace.PageLeft > 0) {
    ListPace.PageLeft -= std::max<int>(1, static_cast<int>((width + 79) / 80));
    if (ListPace.PageLeft <= 0) {
      ListPace.PageLeft = 0;
      GoOnAfterStop();
    }
    return;
  }
  platform::Current().Delay(kPauseMs);
}

std::string Cut80(std::string text) {
  if (text.size() > 80) text.resize(80);
  return text;
}

// Lists each student as the reader gives its fields, and each comment line.
class Listing : public grading::ReadEvents {
 public:
  void StudentBegins(int count) override {
    if (count == grading::MaxStudents() + 1) {
      console::AlertStart();
      console::ConsoleWriteLine();
      console::ConsoleWrite(grading::TooManyStudentsLine() + "  Too many.");
      console::ConsoleWriteLine();
      console::ConsoleWriteLine();
      console::AlertFinish();
    } else if (count == grading::kStudents1990 + 1 && !grading::Limits().Of1990) {
      EmphColors();
      console::ConsoleWriteLine();
      console::ConsoleWriteLine("  More than 50 students: at a stop, PgDn lists a page, End the rest.");
      console::ConsoleWriteLine();
      PlainColors();
      ListPace.PagingKeys = true;
    }
    PauseOnKey();
    std::string start = kArrow + console::PadLeft(std::to_string(count), 2) + ": ";
    console::ConsoleWrite(start);
    width_ = start.size();
  }
  void Field(grading::FieldKind kind, const std::string& trimmed) override {
    if (kind != grading::FieldKind::LastName) FieldMark();
    console::ConsoleWrite(trimmed);
    width_ += trimmed.size() + (kind != grading::FieldKind::LastName ? 3 : 0);
  }
  void StudentEnds(int) override {
    FieldMark();
    console::ConsoleWriteLine();
    PauseAfterStudent(width_ + 3);
  }
  void BeforeCommentLine() override { PauseOnKey(); }
  void CommentLine(int, const std::string& line) override {
    console::ConsoleWriteLine(line);
    platform::Current().Delay(kPauseMs);
  }

 private:
  std::size_t width_ = 0;  // the characters of the student's line so far
};

}  // namespace

void ResetCheckerState() {
  Checker = CheckerState{};
  ListPace = Pace{};
}

bool ChooseCheckFile() {
  using console::ConfigBlock;
  using console::Frame;
  console::DrawBackdrop();
  console::PutScreen(Frame.WorkImage);
  bool opened = false;
  bool first = true;
  for (;;) {
    std::string name;
    if (first && !Checker.CommandLine.empty()) {
      name = Checker.CommandLine.front();
    } else {
      console::WriteCentred("What file do you want?", 9, ConfigBlock.PlainAttr, 0);
      console::PlaceCursor(11, 29);
      name = console::InputLine(40);
      console::HideCursor();
      // A typed absolute host path takes the DOS form the command line gives it, so
      // that trimming does not strip its leading slash.
      name = console::TrimChars(name, console::CharSet());
      if (!name.empty() && name[0] == '/') {
        for (char& ch : name)
          if (ch == '/') ch = '\\';
        name = "C:" + name;
      }
    }
    first = false;
    name = console::TrimChars(console::UpperStr(name), console::TrimSet());
    if (name == std::string(1, console::kEsc)) break;
    if (name.empty()) continue;
    std::string found;
    std::string message = console::ClassFileChoiceLine(name, found);
    if (message.empty()) {
      Checker.ClassFileName = Cut80(found);
      opened = true;
      break;
    }
    console::AlertStart();
    console::WriteCentred(message, 7, ConfigBlock.PlainAttr, 60);
    console::WriteCentred("", 12, ConfigBlock.PlainAttr, 60);
    console::AlertFinish();
  }
  console::ImageWriteCentred(Frame.WorkImage, "", 9, ConfigBlock.PlainAttr, 60);
  console::ImageWriteCentred(Frame.WorkImage, "", 19, ConfigBlock.PlainAttr, 60);
  if (opened) {
    std::string shortTitle = console::TrimChars(Checker.ClassFileName, console::CharSet());
    auto cut = shortTitle.find_last_of(":\\");
    if (cut != std::string::npos) shortTitle.erase(0, cut + 1);
    if (shortTitle.size() > 12) shortTitle.resize(12);
    Frame.ShortTitle = shortTitle;
    console::ImageWriteCentred(Frame.WorkImage, console::FitName("Getting ", Checker.ClassFileName, ""), 10,
                               ConfigBlock.BlinkAttr, 60);
    console::PutScreen(Frame.WorkImage);
  }
  return opened;
}

void ListHeader() {
  grading::ClassData& cls = TheRun->Class;
  PlainColors();
  console::ClearConsole();
  console::ConsoleWrite("Class in " + Checker.ClassFileName);
  // The counting pass fills in the title, the number of tests and the column flags, so it must run
  // before they are printed.
  grading::CountingPass(TheRun->Buffer, cls);
  if (!cls.ClassTitle.empty()) {
    console::ConsoleWrite(" is " + cls.ClassTitle);
    console::ConsoleWriteLine();
  }
  std::string layout = kArrow + std::to_string(cls.TestCount) + " scores per student";
  if (cls.HasGradeColumn) layout += "; Grades In";
  if (cls.HasLWColumn) layout += "; Levels In";
  console::ConsoleWriteLine(layout);
  EmphColors();
  console::ConsoleWriteLine("                Press any key to start/stop scroll.");
  bool extended;
  console::ReadKeyExt(extended);
  PlainColors();
}

void ListStudents() {
  grading::ClassData& cls = TheRun->Class;
  Listing listing;
  grading::ReadingPass(TheRun->Buffer, cls, &listing);
  // Kept for RunCheck, which lists comments only if the reader says that they follow.
  Checker.EndMarkSeen = TheRun->Buffer.CommentsFollow;
  console::ConsoleWrite(console::PadLeft("\xCD", 20) + "\xCD\xCD\xCD\xCD\xCD> " +
                        std::to_string(cls.StudentCount) + " students.");
  console::ConsoleWriteLine();
  EmphColors();
  console::ConsoleWriteLine("                  Press <Enter> for the comments");
  PlainColors();
  // Other keys are ignored without a beep, so a key meant to stop the scroll can't skip the
  // student count.
  for (;;) {
    bool extended;
    uint8_t key = console::ReadKeyExt(extended);
    if (!extended && key == console::kEnter) break;
  }
}

void ListComments() {
  PlainColors();
  Listing listing;
  grading::CommentsPass(TheRun->Buffer, TheRun->Class, &listing);
}

void RunCheck(const std::vector<std::string>& args) {
  ResetCheckerState();
  Checker.CommandLine = args;
  Run run;
  TheRun = &run;

  console::InitFrame();
  console::HideCursor();
  console::Frame.ProgramTitle = " BRAX Class Text Checker 3.16";
  Checker.ClassFileName.clear();
  console::Frame.ShortTitle.clear();
  console::DrawBackdrop();
  console::PutScreen(console::Frame.WorkImage);

  if (ChooseCheckFile()) {
    Checker.Loaded = true;
    grading::OpenReadBuffer(run.Buffer, Checker.ClassFileName, grading::ReaderRules::Checker());
    ListHeader();
    ListStudents();
    if (Checker.EndMarkSeen) {
      ListComments();
    } else {
      console::ConsoleWriteLine("No Comments");
    }
    grading::CloseReadBuffer(run.Buffer);
    // One blank is added on each side until the line is longer than 77, which centres it in 78 or
    // 79 columns: 60 characters grow to 78, and 61 to 79. A longer text is left as it is.
    std::string closing = "------------That's all there is in " + Checker.ClassFileName +
                          "------------";
    while (closing.size() <= 77) closing = " " + closing + " ";
    EmphColors();
    console::ConsoleWriteLine(closing);
    console::ConsoleWriteLine();
  }
  // Cleared before the local it points at goes away.
  TheRun = nullptr;
  console::RestoreDosScreen();
  console::EndProgram(0);
}

}  // namespace checker
