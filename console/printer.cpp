#include "console/printer.h"

#include <algorithm>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "platform/platform.h"

namespace console {

OutputState Output;

namespace {

// A printer that says busy without any error bit is asked again for at most this
// long before the byte counts as timed out, so a printer that never answers cannot
// hold the program.
constexpr uint32_t kBusyLimitHundredths = platform::kPrinterWaitMs / 10;

// The bits PrinterOk looks at. A printer is ready only if selected and not-busy are both set and
// the time-out, I/O error and paper bits are all clear; other bits are ignored.
constexpr uint8_t kReadyMask = platform::kPrinterTimeOut | platform::kPrinterIoError |
                               platform::kPrinterSelected | platform::kPrinterOutOfPaper |
                               platform::kPrinterNotBusy;
constexpr uint8_t kReadyBits = platform::kPrinterSelected | platform::kPrinterNotBusy;

}  // namespace

std::string NotMadeLine(const std::string& name, const std::string& reason) {
  return FitName("Can't make ", name, reason.empty() ? std::string() : ": " + reason);
}

bool CreateOutputFile(const std::string& name, const std::string& shown) {
  if (Output.OutputFile.Create(name) == platform::kIoOk) return true;
  Output.NotMade = NotMadeLine(shown, Output.OutputFile.Reason());
  Output.OutputFile.Close();
  return false;
}

void ResetOutput() {
  Output.OutputFile.Close();
  Output.OutputToPrinter = true;
  Output.OutputFileName.clear();
  Output.NotMade.clear();
  Output.PrinterReset.clear();
  Output.PrinterSetup.clear();
  Output.EightLpiPending = false;
  Output.GaveUp = false;
}

// The port number plays no part: the status comes from the platform's one printer.
uint8_t PrinterStatus(uint8_t) { return platform::Current().PrinterStatus(); }

bool PrinterOk(uint8_t& status) {
  status = PrinterStatus(status);
  return (status & kReadyMask) == kReadyBits;
}

// Selected and not-busy are reported when their bits are missing, the others when set. Every piece
// ends in two filler characters, which the resize cuts off: status 0 gives "not selected, busy".
std::string PrinterStatusText(uint8_t status) {
  std::string text;
  if (status & platform::kPrinterTimeOut) text += "time ran out, ";
  if (status & platform::kPrinterIoError) text += "I/O err, ";
  if (!(status & platform::kPrinterSelected)) text += "not selected, ";
  if (status & platform::kPrinterOutOfPaper) text += "out of paper, ";
  if (!(status & platform::kPrinterNotBusy)) text += "busy  ";
  if (text.empty()) text = "ready  ";
  text.resize(text.size() - 2);
  return text;
}

void PrinterSend(int, const uint8_t* buffer, uint16_t& count, bool& ok) {
  platform::Platform& p = platform::Current();
  uint16_t n = count;
  ok = true;
  // The platform may take the whole buffer at once, and count then stays as it was. Otherwise the
  // bytes go one by one and count is built up from zero, so that after a failure the caller knows
  // where to resume.
  if (p.PrinterTakeAll(buffer, n)) return;
  count = 0;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t status = p.PrinterStatus();
    // Only a printer that is on line is waited for; an absent one answers at once. The
    // clock is read only once the printer says busy: a ready printer costs no clock.
    bool waiting = false;
    uint32_t since = 0;
    while (!(status & platform::kPrinterNotBusy) && (status & platform::kPrinterSelected) &&
           !(status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper))) {
      if (!waiting) {
        since = p.TimeOfDay();
        waiting = true;
      }
      uint32_t now = p.TimeOfDay();
      // A clock that has gone back, as at midnight, ends the wait too; the unsigned difference
      // would otherwise be meaningless.
      if (now < since || now - since > kBusyLimitHundredths) break;
      p.Delay(10);
      status = p.PrinterStatus();
    }
    // The wait loop also ends on an error, so the cause is sorted out here: an error bit or a
    // printer still busy stops before this byte is written, and count leaves it out.
    if (status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper)) {
      ok = false;
      return;
    }
    if (!(status & platform::kPrinterNotBusy) && (status & platform::kPrinterSelected)) {
      ok = false;  // still busy after the bounded wait: a time-out
      return;
    }
    status = p.PrinterWrite(buffer[i]);
    if (status & platform::kPrinterTimeOut) {
      ok = false;
      return;
    }
    ++count;
  }
}

// Output to a file needs no check. For the printer, it repeats the message until the status is
// good or Esc is pressed; false means cancelled, and the caller must not print.
bool PrinterReady() {
  if (!Output.OutputToPrinter) return true;
  platform::Current().PrinterStartReport();
  uint8_t status = 0;
  bool ready = PrinterOk(status);
  while (!ready) {
    AlertStart();
    // The visible screen is saved over whatever Frame.WorkImage held and put back after the key,
    // so an image composed there but not yet shown is lost.
    SaveScreen(Frame.WorkImage);
    WriteCentred("Printer says " + PrinterStatusText(status), 21, ConfigBlock.BlinkAttr, 60);
    WriteCentred("Fix it & press any key, or press <Esc> to cancel.", 22, ConfigBlock.BlinkAttr,
                 60);
    AlertFinish();
    // Any key tries again, an extended one too; only Esc cancels.
    bool extended;
    uint8_t key = ReadKeyExt(extended);
    bool cancelled = !extended && key == kEsc;
    if (!cancelled) {
      status = 0;
      ready = PrinterOk(status);
    }
    PutScreen(Frame.WorkImage);
    if (cancelled) break;
  }
  // The codes go out once, before the first text of a report. The flag is cleared only after
  // PrintText has returned, that is, once they have all been sent.
  if (ready && Output.EightLpiPending) {
    PrintText(Output.PrinterReset + Output.PrinterSetup);
    Output.EightLpiPending = false;
  }
  return ready;
}

namespace {

// PrintText of those bytes: at most 255, sent from the text itself.
void PrintBytes(const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  std::size_t position = 0;
  std::size_t remaining = std::min<std::size_t>(size, 255);
  if (Output.OutputToPrinter) {
    for (;;) {
      uint16_t sent = static_cast<uint16_t>(remaining);
      bool ok;
      PrinterSend(0, bytes + position, sent, ok);
      if (ok && sent == remaining) return;
      OutputTrouble(0);
      position += sent;
      remaining -= sent;
    }
  }
  // To the file: after a failed write only the bytes not yet written go again, so
  // nothing reaches the file twice.
  for (;;) {
    std::size_t written = 0;
    int code = Output.OutputFile.Write(bytes + position, remaining, written);
    position += written;
    remaining -= written;
    if (code == platform::kIoOk && remaining == 0) return;
    OutputTrouble(static_cast<uint8_t>(code == 0 ? platform::kIoDiskWrite : code));
  }
}

}  // namespace

void PrintText(const std::string& text) { PrintBytes(text.data(), text.size()); }

void PrintLine(std::string_view text, int times) {
  // Made on the stack: a large class prints a line for each of its students.
  char line[255];
  std::size_t size = std::min<std::size_t>(text.size(), sizeof line);
  std::copy_n(text.data(), size, line);
  for (char end : {'\r', '\n'})
    if (size < sizeof line) line[size++] = end;
  for (int i = 0; i < times; ++i) PrintBytes(line, size);
}

void OutputTrouble(uint8_t status) {
  AlertStart();
  WriteCentred("", 12, ConfigBlock.PlainAttr, 60);
  std::string message;
  if (Output.OutputToPrinter) {
    if (status == 0) status = PrinterStatus(0);
    message = "Printer " + PrinterStatusText(status) + "  Fix & press a key.";
  } else {
    message = FitName("Can't write to ", Output.OutputFileName, ".  Fix & press a key.");
  }
  WriteCentred(message, 20, ConfigBlock.BlinkAttr, 60);
  WriteCentred("Or press <Esc> to quit.", 21, ConfigBlock.PlainAttr, 60);
  AlertFinish();
  bool extended;
  uint8_t key = ReadKeyExt(extended);
  if (!extended && key == kEsc) {
    Output.GaveUp = true;
    if (Output.OutputToPrinter) platform::Current().PrinterGiveUp();
    ConfirmQuit(false);
  }
}

void EndReport() {
  if (!Output.OutputToPrinter) return;
  platform::Platform& p = platform::Current();
  for (;;) {
    // Ending the job stands inside the loop, so each retry hands the job over again before its
    // status is asked.
    p.PrinterEndJob();
    uint8_t status = p.PrinterJobStatus(false);
    if (status == 0) return;
    OutputTrouble(status);
  }
}

void FinishPrinting() {
  if (Output.GaveUp || !Output.OutputToPrinter) return;
  platform::Platform& p = platform::Current();
  for (;;) {
    // Here the job has already been handed over, so the status comes first and the job is ended
    // again only after trouble.
    uint8_t status = p.PrinterJobStatus(true);
    if (status == 0) return;
    OutputTrouble(status);
    p.PrinterEndJob();
  }
}

}  // namespace console
