// The one path by which report lines leave a program: the printer on LPT1 or the
// output file, with the "Printer says" check and the recovery from trouble.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace console {

struct OutputState {
  bool OutputToPrinter = true;
  std::string OutputFileName;  // shown in the file-error message; empty for the printer
  platform::DosFile OutputFile;
  std::string PrinterReset;    // codes that return the printer to its normal settings
  std::string PrinterSetup;
  bool EightLpiPending = false;
  // The user gave up at the printer-trouble message: the run ends as a failure.
  bool GaveUp = false;
  // Why the output file named in the DOS form could not be made, for the start screen
  // ("" when it was made or none was named).
  std::string NotMade;
};
extern OutputState Output;

// The start screen's line for an output file that could not be made: its name (cut
// in the middle when long) and the host's reason.
std::string NotMadeLine(const std::string& name, const std::string& reason);
// Makes Output.OutputFile under the name in the DOS form (it stays open, and locked,
// until the output is in it); when it cannot be made, the file is closed and NotMade
// tells why under the name `shown`. True when it was made.
bool CreateOutputFile(const std::string& name, const std::string& shown);

// Clears the output state (closing an open output file quietly).
void ResetOutput();

uint8_t PrinterStatus(uint8_t port);
bool PrinterOk(uint8_t& status);
std::string PrinterStatusText(uint8_t status);
// Sends count bytes; count becomes the number sent, ok tells whether all went out.
void PrinterSend(int port, const uint8_t* buffer, uint16_t& count, bool& ok);
bool PrinterReady();
void PrintText(const std::string& text);
void PrintLine(std::string_view text, int times);
void OutputTrouble(uint8_t status);
// A printed report has ended: the printer backend hands the job over, and a job that
// failed (a spooler command that ended badly) is printer trouble, sent again whole
// after the user's key.
void EndReport();
// Before the program ends: jobs still at work are waited for (bounded), and one that
// failed is told as printer trouble. Nothing once the user has given up.
void FinishPrinting();

}  // namespace console
