// The printer port (LPT1) of the PC, served by the backend that BRAX_PRINTER names:
//
//   unset or empty    no printer: the status says not selected and busy, and every
//                     byte fails at once, so nothing ever waits for it
//   |COMMAND          a spooler command, run through /bin/sh, that gets each report's
//                     bytes on its standard input ("|lp -d office"); a report is one job
//   a character device (for example /dev/usb/lp0 or /dev/lp0), or any path under /dev/:
//                     the bytes go to the device, whose status the driver reports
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
};

std::unique_ptr<PrinterPort> MakePrinterPort(const std::string& setting);

// The BIOS status byte for the status byte of the Linux printer drivers (LPGETSTATUS:
// the parallel port's status lines, error and acknowledge active low).
uint8_t BiosStatusFromLp(int lpStatus);

}  // namespace platform::terminal
