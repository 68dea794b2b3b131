// The real platform: the program's text memory mirrored to the terminal it runs in,
// keys decoded from what the terminal sends, the local clock, the bell, the printer
// port of BRAX_PRINTER, the real heap and real child processes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/terminal/host_heap.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/printer_port.h"
#include "platform/terminal/screen_encoder.h"

namespace platform::terminal {

// What the environment says about the terminal's colours.
struct ColorChoice {
  int videoKind;  // 2 colour, 0 monochrome
  ColorMode mode;
};
// NO_COLOR (set and not empty), or a TERM without colours (unset, dumb, vt100, vt102,
// vt220, vt52, or a name ending in -m or -mono), gives monochrome; COLORTERM truecolor
// or 24bit gives the exact palette.
ColorChoice ChooseColors(const char* term, const char* colorTerm, const char* noColor);

class TerminalPlatform : public Platform {
 public:
  TerminalPlatform();
  ~TerminalPlatform() override;

  // Takes over the terminal on standard input and output: raw mode, the key modes,
  // the signal handlers; clears the screen. False (and nothing changed) when it cannot.
  bool Start(std::string& error);

  uint8_t* TextMemory() override { return text_; }
  int VideoKind() override { return colors_.videoKind; }
  void SetCursor(int row, int col) override;
  void GetCursor(int& row, int& col) override;
  void SetCursorShape(int startLine, int endLine) override;
  void Flush() override;
  Key ReadKey() override;
  bool KeyPressed() override;
  Clock Now() override;
  uint32_t TimeOfDay() override;
  void Delay(unsigned milliseconds) override;
  void Sound(unsigned hertz) override;
  void NoSound() override;
  uint8_t PrinterStatus() override;
  uint8_t PrinterWrite(uint8_t byte) override;
  void PrinterEndJob() override;
  void PrinterStartReport() override;
  uint8_t PrinterJobStatus(bool waitForRunning) override;
  void PrinterGiveUp() override;
  void* Allocate(std::size_t bytes) override;
  void Release(void* block, std::size_t bytes) override;
  std::size_t FreeMemory() override;
  std::vector<std::string> Environment() override;
  // Looked up where it stands, without a copy of the whole environment.
  std::string EnvironmentValue(const std::string& name) override;
  bool RunChild(const std::string& program, const std::vector<std::string>& env) override;
  [[noreturn]] void Exit(int code) override;

 private:
  void Write(const std::string& bytes);
  void HandleSignals();  // what the self-pipe brought: resize, continue
  void CheckSize();      // notice or full repaint
  void Repaint();
  void ReadInput(int timeoutMs);  // reads what is there (waits at most timeoutMs)
  void TakeTerminal();            // raw mode and key modes
  void GiveBackTerminal(bool programEnds);
  bool PopKey(Key& key);

  uint8_t text_[kScreenBytes];
  ShownScreen shown_;
  ColorChoice colors_{2, ColorMode::kAnsi16};
  bool scrollRegion_ = false;  // the terminal scrolls a band of rows
  int cursorRow_ = 25, cursorCol_ = 0;
  int shapeStart_ = -1, shapeEnd_ = -1;
  bool tooSmall_ = false;
  int width_ = 80, height_ = 25;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  long long lastByteMs_ = 0;
  bool sounding_ = false;
  std::unique_ptr<PrinterPort> printer_;
  HostHeap heap_;
  std::string out_;
  // What Start leaves to the program's first screen (or to the terminal's giving back,
  // whichever comes first): its bytes, held so that they reach the terminal with that
  // screen in one write, and the handlers of the signals that wait for it, blocked.
  void FinishStart();
  bool startPending_ = false;
  bool holding_ = false;
  std::string held_;
};

}  // namespace platform::terminal
