// The roster maker's choice of the class file and of the output, and its own reader
// of the class file: a text file read character by character, which knows less
// than the grading program's reader and follows a few rules of its own.
#include <string>

#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "platform/class_source.h"
#include "platform/dos_names.h"
#include "platform/class_text.h"
#include "roster/roster.h"

namespace roster {
namespace {

constexpr char kCtrlZ = 26;

std::string Cut(const std::string& text, std::size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// Characters passed over before a field.
bool IsLeadSeparator(char ch) {
  return ch == '\n' || ch == '\r' || ch == ' ' || ch == ',' || ch == '/' || ch == ';' ||
         ch == '\\' || ch == '\t';
}

// A line ends at a carriage return, and also at a line feed that has none before it,
// as the host's own text files end their lines (the line feed of a carriage return is
// consumed with it).
bool EndsLine(char ch) { return ch == '\r' || ch == '\n'; }

// Characters that end a field outside quotes (a tab as a comma: a spreadsheet's export).
bool EndsField(char ch) {
  return EndsLine(ch) || ch == ',' || ch == '/' || ch == ';' || ch == '\\' || ch == '\t';
}

std::string Trimmed(const std::string& text) {
  return console::TrimChars(Cut(text, kMaxField), console::TrimSet());
}

// --- The class file as a text file ---------------------------------------------------

RosterText& Text() { return Roster.Text; }

// True at the end of the data: the end of the file, or a Ctrl-Z.
bool TextEof() {
  RosterText& t = Text();
  if (t.AtEnd || t.Pos >= t.Buffer.size()) return true;
  if (t.Buffer[t.Pos] == kCtrlZ) {
    t.AtEnd = true;
    return true;
  }
  return false;
}

// The next character; only called when TextEof() is false.
char TextGet() { return Text().Buffer[Text().Pos++]; }
char TextPeek() { return Text().Buffer[Text().Pos]; }

bool TextEoln() { return TextEof() || EndsLine(TextPeek()); }

// The rest of the line: up to its end, of which the first 80 characters are kept;
// the carriage returns and a line feed right after them are consumed.
std::string ReadRosterLine() {
  std::string line;
  while (!TextEof()) {
    char ch = TextGet();
    if (ch == '\n') break;
    if (ch == '\r') {
      while (!TextEof() && TextPeek() == '\r') TextGet();
      if (!TextEof() && TextPeek() == '\n') TextGet();
      break;
    }
    if (line.size() < kMaxField) line += ch;
  }
  return line;
}

// The name without its drive and folders.
std::string BareName(const std::string& name) {
  std::string bare = name;
  auto slash = bare.rfind('\\');
  if (slash != std::string::npos) bare = bare.substr(slash + 1);
  auto colon = bare.rfind(':');
  if (colon != std::string::npos) bare = bare.substr(colon + 1);
  return bare;
}

// --- The file choice -----------------------------------------------------------------

// A name written as a host path (from the root, with "/") in DOS form, as the
// arguments come: otherwise trimming would take its first slash away.
std::string DosForm(const std::string& name) {
  if (name.empty() || name[0] != '/') return name;
  std::string dos = "C:" + name;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  return dos;
}

// The class file and output file named on the command line. An argument holding a
// double quote names the output file (the text up to the next double quote; none
// when the quote is not closed); any other argument names the class file.
void TakeCommandLine(std::string& className, std::string& outputName) {
  for (const std::string& arg : Roster.CommandLine) {
    if (arg.find('"') == std::string::npos) {
      className = arg;
      continue;
    }
    outputName = DosForm(platform::QuotedName(arg));
  }
  outputName = Trimmed(outputName);
  // The class file itself is never emptied to take the roster.
  if (console::OutputIsClassFile(outputName, className)) outputName.clear();
  if (!outputName.empty()) {
    // See at once whether the file can be made; if not, the roster goes to the printer.
    // A file made stays open, and locked, until the roster is in it.
    if (!console::CreateOutputFile(outputName, console::UpperStr(outputName))) outputName.clear();
  }
}

std::string AskForName() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::WriteCentred("What file do you want?", 9, c.PlainAttr, 60);
  console::GotoXY(30, 12);
  std::string name = console::InputLine(40);
  console::HideCursor();
  return DosForm(console::TrimChars(name, console::CharSet()));
}

}  // namespace

bool RosterOpen(const std::string& name) {
  RosterClose();
  platform::ClassText text;
  int code = platform::ReadClassText(name, text);
  // A file that opened but could not be read is the text file's read error.
  if (code == platform::kIoDiskRead) console::RunTimeError(code);
  if (code != platform::kIoOk) return false;
  Text().Buffer = std::move(text.Bytes);
  RosterRewind();
  return true;
}

void RosterRewind() {
  RosterText& t = Text();
  t.Pos = 0;
  t.AtEnd = false;
}

void RosterClose() {
  RosterText& t = Text();
  t.Buffer.clear();
  t.Pos = 0;
  t.AtEnd = false;
}

bool ChooseRosterFile() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::DrawBackdrop();
  console::PutScreen(console::Frame.WorkImage);

  bool fromCommandLine = !Roster.CommandLine.empty();
  std::string outputName;
  bool opened = false;
  for (;;) {
    std::string name;
    if (fromCommandLine) {
      TakeCommandLine(name, outputName);
      fromCommandLine = false;
    } else {
      name = AskForName();
    }
    name = console::UpperStr(Trimmed(name));
    outputName = console::UpperStr(Trimmed(outputName));
    console::WriteCentred("", 9, c.PlainAttr, 60);
    console::WriteCentred("", 7, c.PlainAttr, 60);

    if (name == std::string(1, console::kEsc)) break;
    if (name.empty()) continue;

    std::string found;
    std::string message = console::ClassFileChoiceLine(name, found);
    if (message.empty()) {
      if (RosterOpen(found)) {
        Roster.ClassFileName = Cut(found, kMaxField);
        opened = true;
        break;
      }
      // Gone, or not to be opened, since it was found.
      message = console::FitName("Can't find ", name, "");
    }
    console::AlertStart();
    console::WriteCentred(message, 7, c.PlainAttr, 60);
    console::WriteCentred("", 12, c.PlainAttr, 60);
    console::AlertFinish();
  }

  console::OutputState& out = console::Output;
  if (!outputName.empty()) {
    out.OutputFileName = outputName;
    out.OutputToPrinter = false;
    Roster.OutputLine = Cut("Output will go to " + outputName, 60);
  } else {
    out.OutputFileName = "Prn";
    out.OutputToPrinter = true;
    Roster.OutputLine = "Output will go to printer";
  }
  console::WriteCentred("", 9, c.PlainAttr, 60);
  console::WriteCentred("", 19, c.PlainAttr, 60);
  if (opened) console::WriteCentred(console::FitName("Getting ", Roster.ClassFileName, ""), 12, c.BlinkAttr, 60);
  return opened;
}

// --- The reader ----------------------------------------------------------------------

std::string ReadRosterField() {
  std::string field;
  bool endedLine = false;
  if (!TextEof()) {
    char ch = 0;
    bool started = false;
    // Pass over separators and over remark lines: an at sign where a field would
    // begin, with more on its line, makes the rest of the line a remark.
    while (!TextEof()) {
      ch = TextGet();
      if (IsLeadSeparator(ch)) continue;
      if (ch == '@' && !TextEoln()) {
        ReadRosterLine();
        continue;
      }
      started = true;
      break;
    }
    if (started) {
      bool quoted = false;
      for (;;) {
        if (ch == '"') {
          if (quoted) break;
          quoted = true;
        } else if (!quoted && EndsField(ch)) {
          endedLine = EndsLine(ch);
          break;
        } else if (field.size() < kMaxField) {
          field += ch;
        }
        if (TextEof()) break;
        ch = TextGet();
      }
    }
    // The line feed of the line end goes with the carriage return.
    if (endedLine && ch == '\r' && !TextEof() && TextPeek() == '\n') TextGet();
  }
  Roster.FieldEndedLine = endedLine;
  if (TextEof()) Roster.MoreData = false;
  return field;
}

void ReadRosterHeader() {
  RosterRewind();
  std::string first = console::TrimChars(ReadRosterLine(), console::CharSet());
  Roster.HasTitleLine = !first.empty() && first[0] == '*';
  if (Roster.HasTitleLine) {
    Roster.RosterTitle = Cut("Class: " + first.substr(1), kMaxField);
  } else {
    Roster.RosterTitle = Cut("File: " + BareName(Roster.ClassFileName), kMaxField);
    RosterRewind();
  }

  for (int i = 0; i < 4; ++i) ReadRosterField();  // last name, first name, class, major
  Roster.HasGradeColumn = false;
  Roster.HasLWColumn = false;
  if (!Roster.FieldEndedLine) {
    std::string field = Trimmed(ReadRosterField());
    auto firstIs = [&](const std::string& set) {
      return !field.empty() && set.find(field[0]) != std::string::npos;
    };
    if (firstIs("ABCDF")) {
      Roster.HasGradeColumn = true;
      if (!Roster.FieldEndedLine) field = Trimmed(ReadRosterField());
    }
    if (firstIs("LWlw")) {
      Roster.HasLWColumn = true;
      if (!Roster.FieldEndedLine) field = Trimmed(ReadRosterField());
    }
    while (firstIs("!0123456789Xx")) {
      if (++Roster.TestCount > grading::MaxTests())
        console::FatalError(grading::TooManyScoresLine(), "Too Many.");
      field = Trimmed(ReadRosterField());
    }
  }
  RosterRewind();
}

void ReadRosterStudents() {
  RosterRewind();
  Roster.MoreData = !TextEof();
  if (Roster.HasTitleLine) {
    ReadRosterLine();
    // Remark lines right after the title go whole.
    while (!TextEof() && TextPeek() == '@') ReadRosterLine();
  }
  while (Roster.MoreData && !TextEof()) {
    std::string field = ReadRosterField();
    if (field.find("***") != std::string::npos) break;
    if (!Roster.MoreData) break;  // a field that ran to the end of the file is no student
    if (++Roster.StudentCount > grading::MaxStudents())
      console::FatalError(grading::TooManyStudentsLine(), "Too many.");
    StudentRecord s;
    s.LastName = Cut(Trimmed(field), 13);
    s.FirstName = Cut(Trimmed(ReadRosterField()), 13);
    s.Class = console::PadRight(Trimmed(ReadRosterField()), 2);
    s.Major = console::PadRight(Trimmed(ReadRosterField()), 4);
    if (Roster.HasGradeColumn) s.Grade = console::PadRight(Trimmed(ReadRosterField()), 2);
    if (Roster.HasLWColumn) {
      std::string lw = Trimmed(ReadRosterField());
      s.LWCode = lw.size() >= 2 ? lw[1] : 0;
    }
    for (int t = 0; t < Roster.TestCount; ++t) ReadRosterField();
    Roster.Students.push_back(s);
  }
}

}  // namespace roster
