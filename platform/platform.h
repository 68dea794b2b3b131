// The host layer: everything of the PC that the suite touches, as one small interface.
//
// The programs and the Console library see only this interface. Two implementations
// exist: the real one for a terminal (terminal_platform.h) and a fake one for tests
// (fake_platform.h). Nothing above this layer includes a POSIX header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenBytes = kScreenRows * kScreenCols * 2;  // 4000

// A key as the PC's keyboard service gives it: an ordinary key is its code page 437
// character, an extended key (cursor keys, function keys ...) its BIOS scan code.
struct Key {
  bool extended = false;
  uint8_t code = 0;
  bool operator==(const Key&) const = default;
};

// The local date and time of day, as DOS gives them.
struct Clock {
  uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;  // dayOfWeek 0 = Sunday
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Printer status bits, as the BIOS printer service returns them.
constexpr uint8_t kPrinterTimeOut = 0x01;
constexpr uint8_t kPrinterIoError = 0x08;
constexpr uint8_t kPrinterSelected = 0x10;
constexpr uint8_t kPrinterOutOfPaper = 0x20;
constexpr uint8_t kPrinterNotBusy = 0x80;

// The longest any wait for a printer, a spooler command or an output device lasts
// without progress.
constexpr int kPrinterWaitMs = 3000;

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Text screen -------------------------------------------------------------
  // The 80 x 25 text memory: 4000 bytes, row by row, character then attribute.
  // Writing it is writing the screen; the real backend mirrors it to the terminal
  // before every key read, every wait and every exit (and on Flush).
  virtual uint8_t* TextMemory() = 0;
  // 0 monochrome, 1 colour without EGA (CGA), 2 EGA or better.
  virtual int VideoKind() = 0;
  // The hardware cursor in zero-based BIOS coordinates; row 25 (or more) hides it.
  virtual void SetCursor(int row, int col) = 0;
  virtual void GetCursor(int& row, int& col) = 0;
  // The BIOS cursor shape: first and last scan line of the cursor cell.
  virtual void SetCursorShape(int startLine, int endLine) = 0;
  // Sends what changed in the text memory to the terminal now.
  virtual void Flush() = 0;

  // --- Keyboard ------------------------------------------------------------------
  virtual Key ReadKey() = 0;      // waits for one key
  virtual bool KeyPressed() = 0;  // a key is waiting

  // --- Clock and sound -----------------------------------------------------------
  virtual Clock Now() = 0;
  // Hundredths of a second since midnight.
  virtual uint32_t TimeOfDay() = 0;
  virtual void Delay(unsigned milliseconds) = 0;
  // A tone of the given frequency sounds until NoSound. The terminal rings its bell
  // once each time a tone starts after silence.
  virtual void Sound(unsigned hertz) = 0;
  virtual void NoSound() = 0;

  // --- Printer port (LPT1) ---------------------------------------------------------
  virtual uint8_t PrinterStatus() = 0;
  // Prints one byte; the result is the status after the attempt (time-out bit set
  // when the byte did not go out).
  virtual uint8_t PrinterWrite(uint8_t byte) = 0;
  // A printer that can never refuse a byte (a stream kept in memory) takes the whole
  // block at once and says true; every real port says false, and the bytes then go
  // one by one, each after its status.
  virtual bool PrinterTakeAll(const uint8_t* /*bytes*/, std::size_t /*count*/) { return false; }
  // A report has ended: a spooler backend hands the job over, a device is flushed.
  virtual void PrinterEndJob() = 0;
  // A printed report begins: a printer that is found only when first needed (the
  // spooler's default destination) is found now.
  virtual void PrinterStartReport() {}
  // After PrinterEndJob: 0 when the jobs so far went out, else the status to show
  // (a spooler command that failed). PrinterEndJob after a key sends a failed job
  // again. With waitForRunning the commands still at work are waited for (bounded).
  virtual uint8_t PrinterJobStatus(bool /*waitForRunning*/) { return 0; }
  // The user gave up on the report in trouble: the printer drops what it kept of it.
  virtual void PrinterGiveUp() {}

  // --- Memory --------------------------------------------------------------------
  // The heap of the DOS program: nullptr when the request cannot be met.
  virtual void* Allocate(std::size_t bytes) = 0;
  virtual void Release(void* block, std::size_t bytes) = 0;
  // Bytes still free on the heap (the programs' "memory left" checks).
  virtual std::size_t FreeMemory() = 0;

  // --- Environment and child programs ----------------------------------------------
  // The program's own environment, "NAME=value" strings in their order.
  virtual std::vector<std::string> Environment() = 0;
  // The value of the first entry "NAME=value", or "" when there is none.
  virtual std::string EnvironmentValue(const std::string& name);
  // Runs a command interpreter (a DOS name such as "\COMMAND.COM", or a host
  // program) with the given environment, the terminal in its normal mode meanwhile.
  // False when it could not be started.
  virtual bool RunChild(const std::string& program, const std::vector<std::string>& env) = 0;

  // --- Ending ------------------------------------------------------------------------
  // Gives the terminal back as it was found and ends the program.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// The platform the running program uses. Set once by main (or by a test).
Platform& Current();
void SetCurrent(Platform* platform);

// The local date and time of a moment given in seconds since 1970 (hundredths 0).
Clock LocalClock(long long secondsSinceEpoch);

// Value of an environment variable of the program's own environment ("" if unset).
std::string GetEnv(const std::string& name);
// The value of the first entry "NAME=value" of `env`, or "" when there is none.
std::string EnvironmentValueIn(const std::vector<std::string>& env, const std::string& name);

}  // namespace platform
