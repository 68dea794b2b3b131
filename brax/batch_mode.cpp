#include "brax/batch_mode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "brax/batch_options.h"
#include "brax/csv_table.h"
#include "brax/load_screens.h"
#include "brax/report_choice.h"
#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/printer.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/class_loader.h"
#include "grading/processing.h"
#include "grading/run_settings.h"
#include "platform/child_program.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/fatal_screen.h"
#include "platform/output_files.h"
#include "platform/platform.h"
#include "reports/cover_sheet.h"
#include "reports/graph.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/score_print.h"
#include "reports/view_buffer.h"

namespace grading {

namespace {

using platform::Cp437AsUtf8;

struct BatchState {
  BatchOptions options;
  // The files the run writes, put in place together only when everything has gone
  // well, so that a failed run leaves nothing half-made behind.
  std::unique_ptr<platform::OutputSet> files;
  bool reportsToFile = false;  // -o names a file (or a device) that takes the reports
  bool csvToFile = false;
  bool xlsxToFile = false;  // --xlsx names a file (or a device) that takes the workbook
  // The printed reports bound for a file: the printer stream kept in memory and
  // written in one piece when everything has been printed.
  bool capturing = false;
  bool printing = false;  // a report is being printed: a key asked for is printer trouble
  std::string captured;  // for a file: what was not yet written ahead
  std::string csvText;
  bool csvTaken = false;
  bool ending = false;  // the run's own end: the exit is not a failure to report
};
BatchState Batch;

void Say(const std::string& message) {
  std::string line = "brax: " + message + "\n";
  std::fputs(line.c_str(), stderr);
}

// A row of the text memory inside the backdrop's frame (columns 10-70), without the
// blanks around it.
std::string ScreenRow(int row) {
  const uint8_t* text = platform::Current().TextMemory();
  std::string s;
  for (int col = 9; col < 70; ++col) s += static_cast<char>(text[((row - 1) * 80 + col) * 2]);
  return console::TrimChars(s, console::CharSet());
}

void RemoveTemps() {
  if (Batch.files) Batch.files->Abandon();
}

[[noreturn]] void EndRun(int code) {
  Batch.ending = true;
  console::EndProgram(code);
  std::abort();
}

[[noreturn]] void Fail(int code, const std::string& message) {
  Say(message);
  RemoveTemps();
  EndRun(code);
}

// The printed reports bound for a file go there a piece at a time as they are printed
// (under the file's temporary name), so that a class of 9999 students is not held in
// memory whole; a run that fails later still leaves the old file as it was.
constexpr std::size_t kWriteAheadBytes = std::size_t(1) << 18;
// The reports' file is the first of the files (ClaimOutputs adds it first).
constexpr std::size_t kReportsOutput = 0;

void WriteAheadWhenFull() {
  if (Batch.captured.size() < kWriteAheadBytes || !Batch.reportsToFile ||
      !Batch.files->TakesAhead(kReportsOutput))
    return;
  std::string error;
  if (!Batch.files->WriteAhead(kReportsOutput, Batch.captured, error)) Fail(kBatchNotPrinted, error);
  Batch.captured.clear();
}

// What the printer check or the recovery from printer trouble says on the screen
// (rows 20-22), without the advice to press a key.
std::string TroubleText() {
  std::string text;
  for (int row = 20; row <= 22; ++row) {
    std::string line = ScreenRow(row);
    for (const char* advice : {"Fix it & press any key, or press <Esc> to cancel.",
                               "Fix & press a key.", "Or press <Esc> to quit."}) {
      std::size_t at = line.find(advice);
      if (at != std::string::npos) line.erase(at);
    }
    line = console::TrimChars(line, console::CharSet());
    if (line.empty()) continue;
    if (!text.empty()) text += "; ";
    text += Cp437AsUtf8(line);
  }
  return text.empty() ? std::string("printer trouble") : text;
}

// The platform of the run, as the batch mode sees it: a key is never read. Where the
// printer check or the recovery from printer trouble would wait for one, the report
// cannot be printed: the reason on the screen becomes the message.
class BatchGuard : public platform::Platform {
 public:
  BatchGuard() : inner_(platform::Current()) { platform::SetCurrent(this); }
  ~BatchGuard() override { platform::SetCurrent(&inner_); }

  uint8_t* TextMemory() override { return inner_.TextMemory(); }
  int VideoKind() override { return inner_.VideoKind(); }
  void SetCursor(int row, int col) override { inner_.SetCursor(row, col); }
  void GetCursor(int& row, int& col) override { inner_.GetCursor(row, col); }
  void SetCursorShape(int a, int b) override { inner_.SetCursorShape(a, b); }
  void Flush() override { inner_.Flush(); }
  platform::Key ReadKey() override {
    if (!Batch.printing) Fail(70, "a key was asked for in a run without a terminal");
    Fail(kBatchNotPrinted, "the report could not be printed: " + TroubleText());
  }
  bool KeyPressed() override { return false; }
  platform::Clock Now() override { return inner_.Now(); }
  // While the stream goes to memory nothing ever waits for the printer, and the clock
  // that the printer check reads before every byte stands still between the
  // program's own waits (a delay moves it on).
  uint32_t TimeOfDay() override {
    if (!Batch.capturing) return inner_.TimeOfDay();
    if (!clockHeld_) {
      heldTime_ = inner_.TimeOfDay();
      clockHeld_ = true;
    }
    return heldTime_;
  }
  void Delay(unsigned ms) override {
    clockHeld_ = false;
    inner_.Delay(ms);
  }
  void Sound(unsigned hertz) override { inner_.Sound(hertz); }
  void NoSound() override { inner_.NoSound(); }
  // While the reports go to a file, the stream is kept: always ready, every byte taken.
  uint8_t PrinterStatus() override {
    return Batch.capturing ? kReady : inner_.PrinterStatus();
  }
  uint8_t PrinterWrite(uint8_t byte) override {
    if (!Batch.capturing) return inner_.PrinterWrite(byte);
    Batch.captured += static_cast<char>(byte);
    WriteAheadWhenFull();
    return kReady;
  }
  bool PrinterTakeAll(const uint8_t* bytes, std::size_t count) override {
    if (!Batch.capturing) return inner_.PrinterTakeAll(bytes, count);
    Batch.captured.append(reinterpret_cast<const char*>(bytes), count);
    WriteAheadWhenFull();
    return true;
  }
  void PrinterEndJob() override {
    if (!Batch.capturing) inner_.PrinterEndJob();
  }
  void PrinterStartReport() override {
    if (!Batch.capturing) inner_.PrinterStartReport();
  }
  uint8_t PrinterJobStatus(bool waitForRunning) override {
    return Batch.capturing ? 0 : inner_.PrinterJobStatus(waitForRunning);
  }
  void PrinterGiveUp() override {
    if (!Batch.capturing) inner_.PrinterGiveUp();
  }
  void* Allocate(std::size_t bytes) override { return inner_.Allocate(bytes); }
  void Release(void* block, std::size_t bytes) override { inner_.Release(block, bytes); }
  std::size_t FreeMemory() override { return inner_.FreeMemory(); }
  std::vector<std::string> Environment() override { return inner_.Environment(); }
  bool RunChild(const std::string&, const std::vector<std::string>&) override { return false; }
  [[noreturn]] void Exit(int code) override {
    if (!Batch.ending) {
      // The program stopped on its own: the fatal-error screen says why (the platform
      // tells its lines).
      Batch.ending = true;
      if (platform::FatalScreenLines(TextMemory()).empty()) {
        if (Batch.printing) {
          // The printer's own way out of trouble: the report was not printed.
          Say("the report could not be printed: " + TroubleText());
          code = kBatchNotPrinted;
        } else {
          Say("the program stopped (exit code " + std::to_string(code) + ")");
        }
      }
      RemoveTemps();
      if (code == 0) code = kBatchNoClass;
    }
    inner_.Exit(code);
    std::abort();  // Exit does not come back
  }

 private:
  static constexpr uint8_t kReady = platform::kPrinterSelected | platform::kPrinterNotBusy;
  platform::Platform& inner_;
  bool clockHeld_ = false;
  uint32_t heldTime_ = 0;
};

void CannotFind(const std::string&) { Fail(kBatchNoClass, "Can't find " + Batch.options.classFile); }

void CannotRead(const std::string&, const std::string& why) {
  Fail(kBatchNoClass, "Can't read " + Batch.options.classFile + ": " + why);
}

// The class file in the DOS form the command line gives it.
std::string DosName(const std::string& hostName) {
  std::string program = "brax";
  std::string arg = hostName;
  char* argv[] = {program.data(), arg.data(), nullptr};
  std::vector<std::string> dos = platform::DosArguments(2, argv);
  return dos.empty() ? hostName : dos[0];
}

std::string HostName(const std::string& given) { return platform::HostPath(DosName(given)); }

// An output that the run writes as a file (or a device that takes the bytes): "-" is
// standard output, PRN and LPT1 the printer, NUL takes nothing.
bool WrittenOutput(const std::string& given) {
  return given != "-" && platform::DeviceOf(DosName(given)) == platform::DosDevice::kNone;
}

// The outputs' own refusals: a drive letter, which would be lost on the host, and two
// outputs that are one file, where the second would overwrite the first.
std::string OutputRefusal(const BatchOptions& o) {
  std::string refusal = o.outputNamed ? platform::DriveLetterRefusal("-o", o.output) : "";
  if (refusal.empty() && o.csvNamed) refusal = platform::DriveLetterRefusal("--csv", o.csv);
  if (refusal.empty() && o.xlsxNamed) refusal = platform::DriveLetterRefusal("--xlsx", o.xlsx);
  if (!refusal.empty()) return refusal;
  if (o.outputNamed && o.csvNamed && !o.reports.empty() && WrittenOutput(o.output) &&
      WrittenOutput(o.csv) && platform::SameOutput(HostName(o.output), HostName(o.csv)))
    return "-o and --csv name the same file, " + o.csv;
  if (o.xlsxNamed && WrittenOutput(o.xlsx)) {
    if (o.outputNamed && !o.reports.empty() && WrittenOutput(o.output) &&
        platform::SameOutput(HostName(o.output), HostName(o.xlsx)))
      return "-o and --xlsx name the same file, " + o.xlsx;
    if (o.csvNamed && WrittenOutput(o.csv) && platform::SameOutput(HostName(o.csv), HostName(o.xlsx)))
      return "--csv and --xlsx name the same file, " + o.xlsx;
  }
  return "";
}

// Locks the files the run will write, so that another program writing one is seen
// before any work is done.
void ClaimOutputs(const BatchOptions& o) {
  Batch.files = std::make_unique<platform::OutputSet>("brax");
  std::string error;
  Batch.reportsToFile = !o.reports.empty() && o.outputNamed && WrittenOutput(o.output);
  Batch.csvToFile = o.csvNamed && WrittenOutput(o.csv);
  // The reports' file first: kReportsOutput.
  if (Batch.reportsToFile && !Batch.files->Add(HostName(o.output), o.output, error))
    Fail(kBatchNotPrinted, error);
  if (Batch.csvToFile && !Batch.files->Add(HostName(o.csv), o.csv, error))
    Fail(kBatchNotPrinted, error);
  Batch.xlsxToFile = o.xlsxNamed && WrittenOutput(o.xlsx);
  if (Batch.xlsxToFile && !Batch.files->Add(HostName(o.xlsx), o.xlsx, error))
    Fail(kBatchNotPrinted, error);
}

bool WriteStandardOutput(const std::string& bytes) {
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  return std::fflush(stdout) == 0 && ok;
}

bool IsTableReport(BatchReportKind kind) {
  return kind == BatchReportKind::kUnweighted || kind == BatchReportKind::kProcessed ||
         kind == BatchReportKind::kRawProcessed || kind == BatchReportKind::kWeightedAverages ||
         kind == BatchReportKind::kSat;
}

bool NeedsScores(const BatchOptions& o) {
  if (o.averages || MakesWeighting(o)) return true;
  for (const BatchReport& r : o.reports)
    if (r.kind == BatchReportKind::kSat || r.kind == BatchReportKind::kHistograms ||
        r.kind == BatchReportKind::kGraph)
      return true;
  return false;
}

// The checks that need the class: as the menus and dialogs refuse the same choices.
std::string ClassRefusal(const BatchOptions& o) {
  if (Class.TestCount == 0 && NeedsScores(o)) return "No scores to process";
  for (const BatchWeight& w : o.weightList)
    if (w.test > Class.TestCount)
      return "--weight " + std::to_string(w.test) + "=...: the class has " +
             std::to_string(Class.TestCount) + " tests";
  int omittable = std::min(Class.DroppableTests, kMaxOmitted);
  if (o.omitGiven && o.omit > omittable)
    return "--omit " + std::to_string(o.omit) + ": You can omit up to " + std::to_string(omittable) +
           " of everyone's lowest scores.";
  for (const BatchReport& r : o.reports)
    if (r.kind == BatchReportKind::kGraph && reports::GraphChoice(r.graphChoice) != kAvgColumn &&
        r.graphChoice > Class.TestCount)
      return "graph:" + std::to_string(r.graphChoice) + ": the class has " +
             std::to_string(Class.TestCount) + " tests";
  std::string className = Class.ClassFileName;
  if (o.outputNamed && o.output != "-" && console::OutputIsClassFile(DosName(o.output), className))
    return "-o names the class file itself";
  if (o.csvNamed && o.csv != "-" && console::OutputIsClassFile(DosName(o.csv), className))
    return "--csv names the class file itself";
  if (o.xlsxNamed && console::OutputIsClassFile(DosName(o.xlsx), className))
    return "--xlsx names the class file itself";
  return "";
}

// Lint's warnings on the class file, as its load found them, before any report; with
// --strict a warning ends the run before anything is written.
void TellWarnings(const std::vector<Finding>& findings) {
  int warnings = 0;
  for (const Finding& f : findings) {
    if (!f.Warning) continue;
    ++warnings;
    std::fputs((FindingLine(Batch.options.classFile, f) + "\n").c_str(), stderr);
  }
  if (warnings > 0 && Batch.options.strict)
    Fail(kBatchNoClass, "--strict: " + std::to_string(warnings) +
                            (warnings == 1 ? " warning" : " warnings") + " about " +
                            Batch.options.classFile + ", so nothing is printed");
}

// The assign-weights flow with the choices of the options in place of the grid and
// the dialogs.
void MakeWeighting(const BatchOptions& o) {
  bool first = Run.AveragesMode && Run.WeightScheme == 0;
  Run.WeightScheme = static_cast<uint8_t>(Run.AveragesMode ? 4 : o.weights);
  for (const BatchWeight& w : o.weightList) Run.TestWeights[w.test] = w.weight;
  if (o.missingGiven) Run.MissingValue = o.missing;
  if (o.omitGiven) Run.OmitCount = static_cast<uint8_t>(o.omit);
  WeighScores();
  if (Run.ScoreMode == 1) Run.ScoreMode = first ? 3 : 2;
  Run.ViewContent = 0;
}

// A score table as the P key at "Printer or Screen?" prints it.
void PrintTable(const ScoreTable& scores, const ScoreColumn& averages, bool csvSource) {
  reports::PrintOfferedTable(scores, averages);
  if (csvSource) {
    Batch.csvText = CsvTable(scores, averages);
    Batch.csvTaken = true;
  }
}

void PrintReport(const BatchReport& r, bool weighted, bool csvSource) {
  // The weights menu's graph, histograms and conversion show processed scores, or the
  // raw ones as after its R.
  const uint8_t weightedScores = Batch.options.rawScores ? 3 : 2;
  switch (r.kind) {
    case BatchReportKind::kUnweighted:
      ChooseReport(ReportItem::kUnweighted);
      PrintTable(Class.RawTable, Class.RawTable[kAvgColumn], csvSource);
      break;
    case BatchReportKind::kProcessed:
      ChooseReport(ReportItem::kProcessed);
      PrintTable(Class.ProcessedTable, Class.ProcessedTable[kAvgColumn], csvSource);
      break;
    case BatchReportKind::kRawProcessed:
      ChooseReport(ReportItem::kRawProcessed);
      PrintTable(Class.RawTable, Class.ProcessedTable[kAvgColumn], csvSource);
      break;
    case BatchReportKind::kWeightedAverages:
      ChooseReport(ReportItem::kWeightedAverages);
      PrintTable(Class.ProcessedTable, Class.ProcessedTable[kAvgColumn], csvSource);
      break;
    case BatchReportKind::kSat:
      ChooseReport(weighted ? ReportItem::kWeightedConversion : ReportItem::kConversion, weightedScores);
      ConvertTable();
      PrintTable(Class.ConvertedTable, Class.ConvertedTable[kAvgColumn], csvSource);
      break;
    case BatchReportKind::kHistograms:
      ChooseReport(weighted ? ReportItem::kWeightedHistograms : ReportItem::kHistograms, weightedScores);
      reports::PrintHistograms();
      if (reports::TooLarge)
        Fail(kBatchNotPrinted, "histograms: Either scores or weights are too large to handle.");
      break;
    case BatchReportKind::kGraph:
      ChooseReport(weighted ? ReportItem::kWeightedGraph : ReportItem::kGraph, weightedScores);
      reports::TooLarge = false;
      reports::Graph.ShowNames = Batch.options.names;
      reports::BuildGraph(reports::GraphColumn(reports::GraphChoice(r.graphChoice)),
                          reports::GraphChoice(r.graphChoice));
      Run.ViewContent = 0;
      if (reports::TooLarge)
        Fail(kBatchNotPrinted, "graph: Either scores or weights are too large to handle.");
      reports::PrintGraph();
      break;
    case BatchReportKind::kCover:
      ChooseReport(ReportItem::kCover);
      reports::PrintCoverSheet();
      break;
  }
}

void StartOutput(const BatchOptions& o) {
  console::OutputState& out = console::Output;
  out.OutputFile.Close();
  out.OutputFileName.clear();
  out.OutputToPrinter = true;
  if (o.reports.empty() || !o.outputNamed) return;
  // PRN and LPT1 are the printer itself.
  if (o.output != "-" && platform::DeviceOf(DosName(o.output)) == platform::DosDevice::kPrinter)
    return;
  // The stream is kept as a file receives it: a file takes no printer reset and
  // set-up before the first report.
  Batch.capturing = true;
  // Room for every report of the largest class bound for standard output or a device
  // (the tables of 9999 students and 99 tests take some 8 MB each; a file takes them
  // as they come): set aside, not touched, so a small class pays nothing.
  Batch.captured.reserve(std::size_t(1) << 26);
  out.EightLpiPending = false;
}

// What brimport --xlsx reads: the CSV table, then, when the class has comments, a
// line of only a form feed and the comment lines.
std::string WorkbookInput() {
  std::string input = Batch.csvText;
  if (Class.CommentCount < 2) return input;  // line 1 is the blank the "***" line gives
  input += "\f\n";
  for (std::size_t k = 2; k <= static_cast<std::size_t>(Class.CommentCount); ++k)
    input += (Class.CommentsUtf8[k].empty() ? Cp437AsUtf8(Class.Comments[k]) : Class.CommentsUtf8[k]) + "\n";
  return input;
}

// The workbook's bytes, made by brimport from the table in a folder of its own. False
// (with the reason) when that failed.
bool MakeWorkbook(std::string& workbook, std::string& error) {
  const std::string brimport = platform::FindHostProgram("brimport");
  if (brimport.empty()) {
    error = "--xlsx needs brimport, which is neither beside brax nor on PATH";
    return false;
  }
  platform::ChildResult child =
      platform::RunHostProgramForFile({brimport, "--xlsx", "-o"}, "workbook.xlsx", WorkbookInput(), workbook);
  if (child.Started && child.ExitCode == 0) return true;
  error = child.Errors.substr(0, child.Errors.find('\n'));
  if (!child.Started)
    error = "brimport could not be started";
  else if (error.empty())
    error = "brimport ended with exit code " + std::to_string(child.ExitCode);
  return false;
}

// The end of a run that printed everything: the files put in place, the printer's
// reset string when the reports went to the printer.
[[noreturn]] void Finish() {
  console::OutputState& out = console::Output;
  const BatchOptions& o = Batch.options;
  std::string error;
  // A script's CSV stays plain unless the mark is asked for.
  const std::string csvFile = (o.csvMark ? kUtf8Mark : "") + Batch.csvText;
  std::vector<std::string> bytes;
  // Reports that go to a file never go to standard output too: they move.
  if (Batch.reportsToFile) bytes.push_back(std::move(Batch.captured));
  if (Batch.csvToFile) bytes.push_back(csvFile);
  if (Batch.xlsxToFile) {
    bytes.emplace_back();
    if (!MakeWorkbook(bytes.back(), error)) Fail(kBatchNotPrinted, "can't make " + o.xlsx + ": " + error);
  }
  if (!Batch.files->WriteAll(bytes, error)) Fail(kBatchNotPrinted, error);
  // Standard output gets the printed reports first, then the CSV.
  if (Batch.capturing && o.output == "-" && !WriteStandardOutput(Batch.captured))
    Fail(kBatchNotPrinted, "can't write to standard output");
  if (o.csvNamed && o.csv == "-" && !WriteStandardOutput(csvFile))
    Fail(kBatchNotPrinted, "can't write to standard output");
  Batch.capturing = false;
  if (!o.reports.empty() && !o.outputNamed) {
    Batch.printing = true;
    uint16_t count = static_cast<uint16_t>(out.PrinterReset.size());
    bool ok;
    console::PrinterSend(0, reinterpret_cast<const uint8_t*>(out.PrinterReset.data()), count, ok);
    platform::Current().PrinterEndJob();
    // Every spooler job is told apart before the run ends: one that failed is a
    // report that was not printed.
    console::FinishPrinting();
  }
  EndRun(kBatchPrinted);
}

}  // namespace

void RunBatch(const std::vector<std::string>& hostArgs) {
  BatchGuard guard;
  Batch = BatchState{};
  BatchOptions& o = Batch.options;
  std::string refusal = ReadBatchOptions(hostArgs, o);
  if (!refusal.empty()) Fail(kBatchRefused, refusal + " (see brax --help)");
  refusal = OutputRefusal(o);
  if (!refusal.empty()) Fail(kBatchRefused, refusal);
  ClaimOutputs(o);

  console::InitFrame();
  console::Frame.ProgramTitle = "BRAX Grading Program 3.16";
  reports::ReleaseViewBuffer();
  LoadScreens screens;
  screens.FirstLoad = FirstLoadSetUp;
  screens.CannotFind = CannotFind;
  screens.CannotRead = CannotRead;
  screens.PrepareReports = PrepareReports;
  SetLoadScreens(screens);
  SetCommandLine({DosName(o.classFile)});
  std::vector<Finding> findings;
  SetLoadFindings(&findings);
  if (!LoadClass()) Fail(kBatchNoClass, "Can't find " + o.classFile);
  SetLoadFindings(nullptr);
  TellWarnings(findings);
  // Nobody sees the status words of the calculations.
  SetStatusHook(nullptr);

  refusal = ClassRefusal(o);
  if (!refusal.empty()) Fail(kBatchRefused, refusal);

  StartOutput(o);
  if (o.averages) SetAveragesMode(true);
  bool weighted = MakesWeighting(o);
  if (weighted) MakeWeighting(o);

  // The CSV (and the workbook) hold the last table report named, else the unweighted
  // table.
  const bool tableWanted = o.csvNamed || o.xlsxNamed;
  int csvSource = -1;
  for (std::size_t i = 0; i < o.reports.size(); ++i)
    if (IsTableReport(o.reports[i].kind)) csvSource = static_cast<int>(i);
  Batch.printing = true;
  for (std::size_t i = 0; i < o.reports.size(); ++i)
    PrintReport(o.reports[i], weighted, tableWanted && static_cast<int>(i) == csvSource);
  Batch.printing = false;
  if (tableWanted && !Batch.csvTaken) {
    Run.ScoreMode = 1;
    Batch.csvText = CsvTable(Class.RawTable, Class.RawTable[kAvgColumn]);
  }
  Finish();
}

}  // namespace grading
