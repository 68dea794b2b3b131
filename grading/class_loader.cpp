/*
 * Takes a class file from its name to a filled Class record ready to be shown. LoadClass drives
 * the work: ChooseClassFile settles the file and leaves it in ChosenFile, the reader's passes run
 * over one buffer, and the dates, heading, totals and labels are then derived from what was read.
 * The order matters, since each later step uses fields that an earlier one set in Class, Run or
 * console::Frame. The callbacks in Screens are tested before each call, so a load can run with
 * none of them set.
 */
#include "grading/class_loader.h"

#include <algorithm>
#include <memory>

#include "console/config_block.h"
#include "console/dates.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/printer.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/class_reader.h"
#include "grading/run_settings.h"
#include "grading/statistics.h"
#include "grading/status.h"
#include "platform/class_source.h"
#include "platform/dos_names.h"
#include "platform/platform.h"

namespace grading {

namespace {

constexpr std::size_t kLabelNodeBytes = 41;  // a label of up to 40 characters and its length
// A chosen name of the Escape character alone cancels the choice.
constexpr char kEscape = 27;

// Kept after use: Run.CommandLineUsed, not an empty list, stops a second reading.
std::vector<std::string> CommandLine;
LoadScreens Screens;
// Not owned: the vector must outlive the loads that fill it.
std::vector<Finding>* LoadFindings = nullptr;
// The class file chosen, found on the host once for the whole load.
platform::ResolvedName ChosenFile;
// The heap nodes of the student labels, one per student, given back at the next load.
std::vector<void*> LabelNodes;

std::string Cut(const std::string& text, std::size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

void Status(const std::string& text) { ShowStatus(StatusStep::kLoading, text); }

}  // namespace

// The nodes go back to the current platform, so that must still be the one that gave them, and
// with the size they were asked for.
void FreeLabelNodes() {
  // Newest first, as a heap gives blocks back most easily.
  for (auto it = LabelNodes.rbegin(); it != LabelNodes.rend(); ++it)
    platform::Current().Release(*it, kLabelNodeBytes);
  LabelNodes.clear();
  Class.StudentLabels.clear();
}

namespace {

// Each row is 80 cells of two bytes, character then attribute, with short lines filled up with
// blanks. Rows past CommentCount are not touched and may hold an earlier class's text, so a user
// of the rows must go by the count.
void BuildCommentRows() {
  uint8_t attr = console::ConfigBlock.PlainAttr;
  for (int k = 1; k <= Class.CommentCount && k <= kMaxComments; ++k) {
    const std::string& line = Class.Comments[k];
    for (int i = 0; i < 80; ++i) {
      Class.CommentRows[k][i * 2] = i < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[i]) : ' ';
      Class.CommentRows[k][i * 2 + 1] = attr;
    }
  }
}

}  // namespace

void SetCommandLine(const std::vector<std::string>& args) { CommandLine = args; }

void SetLoadScreens(const LoadScreens& screens) { Screens = screens; }

void SetLoadFindings(std::vector<Finding>* findings) { LoadFindings = findings; }

void BuildModeLines() {
  std::string target = console::Output.OutputFileName.empty()
                           ? ".  Output to printer"
                           : ".  Output to " + console::Output.OutputFileName;
  Texts.ModeLines[0] = Cut("Using Totals" + target, 60);
  Texts.ModeLines[1] = Cut("Using Averages" + target, 60);
}

// ClassFileName is emptied first and set only on success, so it stays empty after a cancelled
// choice.
bool ChooseClassFile() {
  console::Output.OutputToPrinter = console::Output.OutputFileName.empty();
  Class.ClassFileName.clear();
  std::string name;
  bool prompt = true;
  if (!Run.CommandLineUsed && !CommandLine.empty()) {
    std::string output;
    bool outputNamed = false;
    for (const std::string& arg : CommandLine) {
      // An argument holding a quote names the output file, any other the class file; the last of
      // each kind wins.
      if (arg.find('"') == std::string::npos) {
        name = arg;
      } else {
        output = platform::QuotedName(arg);
        outputNamed = true;
      }
    }
    if (outputNamed) {
      console::Output.OutputFileName.clear();
      // The class file itself is never emptied to take the reports: they go to the
      // printer instead.
      if (console::OutputIsClassFile(output, name)) output.clear();
      if (!output.empty()) {
        console::Output.OutputFile.Close();
        std::string shown = console::UpperStr(console::TrimChars(output, console::TrimSet()));
        // The name is recorded only once the file is created. Otherwise it stays empty, which
        // turns the output to the printer below.
        if (console::CreateOutputFile(output, shown)) console::Output.OutputFileName = shown;
        if (console::Output.OutputFileName.empty()) console::Output.OutputFile.Close();
      }
    }
    console::Output.OutputToPrinter = console::Output.OutputFileName.empty();
    Run.CommandLineUsed = true;
    prompt = false;
  }

  bool chosen = false;
  for (;;) {
    if (prompt) {
      // Without a prompt to ask, the choice ends as after Esc.
      name = Screens.AskFileName ? Screens.AskFileName() : std::string(1, kEscape);
      // A typed absolute host path takes the DOS form the command line gives it, so
      // that trimming does not strip its leading slash.
      if (!name.empty() && name[0] == '/') {
        for (char& ch : name)
          if (ch == '/') ch = '\\';
        // For example, /home/bio.txt becomes C:\home\bio.txt, and C:\HOME\BIO.TXT after the
        // upper-casing below.
        name = "C:" + name;
      }
    }
    prompt = true;
    name = console::UpperStr(console::TrimChars(name, console::TrimSet()));
    if (name == std::string(1, kEscape)) break;
    // Also the way to the prompt when the command line named only an output file: prompt is
    // already true again for the next turn.
    if (name.empty()) continue;
    // The search works on a copy, so the messages below show the name as it was entered.
    std::string found = name;
    if (console::FindOnPath(found)) {
      ChosenFile = platform::Resolve(Cut(found, 80));
      if (platform::FileReadable(ChosenFile)) {
        std::string why = platform::ClassFileRefusal(ChosenFile);
        if (why.empty()) {
          chosen = true;
          Class.ClassFileName = ChosenFile.dosName;
          break;
        }
        if (Screens.CannotRead) Screens.CannotRead(name, why);
        continue;
      }
    }
    // Reached both when the search fails and when the file found cannot be opened for reading; a
    // refused file has had its own message above.
    if (Screens.CannotFind) Screens.CannotFind(name);
  }

  // Done after a cancelled choice too, since the command line may have changed the output.
  BuildModeLines();
  if (chosen && Screens.Chosen) Screens.Chosen();
  return chosen;
}

std::string MakeShortTitle(const std::string& classTitle, const std::string& fileName) {
  std::string result;
  if (classTitle.size() <= 12) {
    result = classTitle;
  } else {
    std::size_t limit = 13;  // positions from 1: the last blank at or before 13
    // A blank in position 13 still leaves 12 characters: "Introduction to Logic" gives
    // "Introduction". A long title with no blank that early, or only a leading one, leaves the
    // result empty and the file name is used.
    std::size_t p = classTitle.rfind(' ', limit - 1);
    if (p != std::string::npos) result = classTitle.substr(0, p);
  }
  if (result.empty()) {
    std::size_t cut = fileName.find_last_of(":\\");
    result = cut == std::string::npos ? fileName : fileName.substr(cut + 1);
    result = Cut(result, 12);
    // The cut can fall just after the dot: LONGFILENAM.TXT becomes "LONGFILENAM." and loses the
    // dot here.
    if (!result.empty() && result.back() == '.') result.pop_back();
  }
  return Cut(result, 12);
}

void BuildStudentLabels() {
  FreeLabelNodes();
  for (int s = 1; s <= Class.StudentCount; ++s) {
    // The node only takes its room on the platform's heap; the text itself goes into
    // Class.StudentLabels.
    void* node = platform::Current().Allocate(kLabelNodeBytes);
    if (!node) console::FatalError("No room at the inn.", "Can you give me more RAM?");
    LabelNodes.push_back(node);
    const StudentRecord& st = Class.Students[s];
    // Built in place: one string a student, at the start of every load.
    std::string label;
    label.reserve(48);
    label.append(st.LastName).append(", ").append(st.FirstName);
    // Pads or cuts: two names of 13 letters with ", " make 28 characters and lose five. The class
    // mark then always stands in column 24, where the heading puts "CLS MAJ ".
    label.resize(23, ' ');
    label += Class.ClassMark;
    label.append(st.Class).append(" ").append(st.Major);
    if (Class.HasGradeColumn) label.append("|").append(st.Grade);
    if (Class.HasLWColumn) {
      label += Class.HasGradeColumn ? '/' : '|';
      label += st.LWCode == 0 ? ' ' : st.LWCode;
    }
    label += '|';
    if (label.size() > 40) label.resize(40);
    Class.StudentLabels.push_back(std::move(label));
  }
}

// Needs the short title, the file date and the test and column flags of the class already set. The
// columns of text follow those of the student labels.
void BuildHeadingTemplate() {
  const console::ConfigRecord& c = console::ConfigBlock;
  std::string text = "CLS MAJ ";
  if (Class.HasGradeColumn) text += "|Gr";
  if (Class.HasLWColumn) text += std::string(Class.HasGradeColumn ? "/" : "|") + "L";
  text += "|";
  for (int t = 1; t <= Class.TestCount; ++t) {
    // The blank keeps tests 1 to 99 four cells wide, " #1|" like "#10|"; "+" marks a protected
    // test.
    text += t < 10 ? " " : "";
    text += Class.ProtectedTests.test(static_cast<std::size_t>(t)) ? "+" : "#";
    text += std::to_string(t) + "|";
  }
  // Cells count from 1 and the text starts at 24. Ten tests with a grade column make 12 + 40 = 52
  // characters, so the total starts at cell 76.
  Class.ViewAvgColumn = 24 + static_cast<int>(text.size());
  // 150 cells within the 1990 limits (where 27 tests with a grade and an L/W column
  // lose the last "|"), else as many as the tests need.
  const int cells = Class.TestCount <= kTests1990 ? kViewCols
                                                  : std::max(kViewCols, Class.ViewAvgColumn + 5);
  std::vector<uint8_t>& h = Class.HeadingTemplate;
  h.assign(static_cast<std::size_t>(cells) * 2, ' ');
  for (int i = 0; i < cells; ++i) h[i * 2 + 1] = c.ReverseAttr;
  auto put = [&](int cell, const std::string& piece) {
    for (std::size_t i = 0; i < piece.size(); ++i) {
      int at = cell + static_cast<int>(i);
      if (at >= 1 && at <= cells) h[(at - 1) * 2] = static_cast<uint8_t>(piece[i]);
    }
  };
  const std::string& shortTitle = console::Frame.ShortTitle;
  put(1, shortTitle);
  put(static_cast<int>(shortTitle.size()) + 3, Class.FileDateShort);
  // Written after the title and date, so it covers whatever of them reaches cell 24.
  put(24, text);
  put(Class.ViewAvgColumn, " Tot |");
  for (int cell = Class.ViewAvgColumn + 6; cell <= cells; ++cell) h[(cell - 1) * 2 + 1] = c.PlainAttr;
}

bool LoadClass() {
  if (!Run.FirstLoadDone) {
    if (Screens.FirstLoad) Screens.FirstLoad();
    Run.FirstLoadDone = true;
  }
  if (Screens.Begin) Screens.Begin();
  if (!ChooseClassFile()) return false;

  // Cleared only once a file is chosen; a cancelled choice keeps the previous counts.
  Class.ProtectedTests.reset();
  Class.TestCount = Class.StudentCount = Class.CommentCount = 0;
  ReadBuffer rb;
  OpenReadBuffer(rb, ChosenFile, ReaderRules::Grading());
  std::unique_ptr<ClassLint> lint;
  if (LoadFindings) lint = std::make_unique<ClassLint>(rb);
  Status("Counting Scores");
  // Must come first: it finds the test count and the optional columns by which ReadingPass sizes
  // the table and splits each student's fields.
  CountingPass(rb, Class);
  Status("Reading Data");
  ReadingPass(rb, Class, lint.get());
  console::Frame.ShortTitle = MakeShortTitle(Class.ClassTitle, Class.ClassFileName);
  if (rb.CommentsFollow) {
    Status("Getting Comments");
    // Goes on from where ReadingPass stopped, at the field holding "***".
    CommentsPass(rb, Class, lint.get());
  } else {
    Status("No Comments");
  }
  if (lint) *LoadFindings = lint->Finish(Class, rb.Text);
  // Gives the block back before the label nodes are taken from the same heap.
  CloseReadBuffer(rb);
  BuildCommentRows();

  Status("Getting Date.");
  console::DateTimeRec stamp;
  console::ReadFileTime(ChosenFile, stamp);
  Class.FileDate = Cut(console::LongDate(stamp.Month, stamp.Day, stamp.Year), 14);
  Class.FileDateShort = Cut(console::ShortDate(stamp.Month, stamp.Day, stamp.Year), 14);
  console::Frame.FileStamp =
      Cut(console::TimeText(stamp.Hour, stamp.Minute, stamp.Second) + ", " + Class.FileDate, 80);

  Status("Setting up");
  BuildHeadingTemplate();
  ResetRunSettingsForLoad(Class.TestCount);
  Run.ViewContent = 0;
  RecomputeTable(Class.RawTable, false);
  // The print layout, the view buffer and the reports' headings of this class.
  if (Screens.PrepareReports) Screens.PrepareReports();
  BuildStudentLabels();
  return true;
}

void ResetLoaderState() {
  FreeLabelNodes();
  CommandLine.clear();
}

}  // namespace grading
