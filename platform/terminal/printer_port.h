// The printer port (LPT1) of the PC, served by the backend that BRAX_PRINTER names:
//
//   empty             no printer: the status says not selected and busy, and every
//                     byte fails at once, so nothing ever waits for it
//   unset             the spooler's default destination (lpstat -d), asked when the
//                     first report starts, through brprint --lp; none: no printer
//   |COMMAND          a spooler command, run through /bin/sh, that gets each report's
//                     bytes on its standard input ("|lp -d office"); a report is one job,
//                     and a job whose command fails (non-zero status, a signal) is
//                     printer trouble and can be sent again whole
//   a character device (for example /dev/usb/lp0 or /dev/lp0), a FIFO, or any path
//                     under /dev/: the bytes go to the device, whose status the driver
//                     reports; it is opened without blocking
//   any other path    a plain file that collects the bytes (appended, created if missing)
//
// A printer that does not take the bytes never holds the program for long: every
// wait for it is bounded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::terminal {

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The BIOS status byte.
  virtual uint8_t Status() = 0;
  // Prints one byte; the status after the attempt, with the time-out bit when the byte
  // was not taken.
  virtual uint8_t Write(uint8_t byte) = 0;
  // A report has ended: the job goes to the spooler, buffered bytes go out.
  virtual void EndJob() {}
  // The program ends (the waits are short here: a missing printer costs no time).
  virtual void Close() { EndJob(); }
  // The user pressed a key: a failure reported so far has been seen, the next attempt
  // starts afresh.
  virtual void KeyRead() {}

  // A printed report begins: a port that finds its printer when first needed (the
  // spooler's default destination) finds it now.
  virtual void StartReport() {}
  // After EndJob: 0 when every job so far went out (or is still with its command,
  // within the bounded wait), else the status to show the user. A key (KeyRead) and
  // EndJob again send a failed job again, whole. With waitForRunning, the commands
  // still running are waited for first, for at most the printer's bounded wait.
  virtual uint8_t JobStatus(bool /*waitForRunning*/) { return 0; }
  // The user gave up on the report that is in trouble: its bytes are dropped.
  virtual void GiveUp() {}
  // After Close: true when some output never reached the printer (a job that failed
  // and was not sent again, bytes a device never took).
  virtual bool LostOutput() const { return false; }
};

// The port for a BRAX_PRINTER setting ("" is no printer).
std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& setting);
// The port for BRAX_PRINTER as the environment holds it: unset is the spooler's
// default destination, found when the first report starts.
std::unique_ptr<PrinterPort> MakePrinterPortFromEnvironment();

// Asks the spooler for its default destination (lpstat -d, bounded); "" for none.
std::string SpoolerDefaultDestination();
// The command that prints a report on a spooler destination: brprint beside the
// program's own executable, else brprint along PATH, with --lp=DESTINATION.
std::string DefaultSpoolerCommand(const std::string& destination);

// The BIOS status byte for the status byte of the Linux printer drivers (LPGETSTATUS:
// the parallel port's status lines, error and acknowledge active low).
uint8_t BiosStatusFromLp(int lpStatus);

}  // namespace platform::terminal
