// The platform for tests: scripted keys, a virtual clock, readable text memory and
// cursor, a printer that records bytes and plays scripted status bytes, a heap with
// a settable limit, and program ends that come back to the test as a value.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Thrown by FakePlatform::Exit: the program ended with this exit code.
struct ProgramEnded {
  int code;
};

// Thrown when the program asks for a key and the script has none left.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the program asked for a key after the last scripted one") {}
};

class FakePlatform : public Platform {
 public:
  FakePlatform();

  // --- What the test sets up ---------------------------------------------------------
  void SetVideoKind(int kind) { videoKind_ = kind; }
  // Ordinary keys: each byte of the text is a key ("\r" Enter, "\x1b" Esc).
  void TypeText(const std::string& text);
  void PressKey(Key key) { keys_.push_back(key); }
  void PressExtended(uint8_t scanCode) { keys_.push_back(Key{true, scanCode}); }
  std::size_t KeysLeft() const { return keys_.size(); }
  // The clock starts at this date and time and moves only when read or waited on.
  void SetClock(const Clock& start);
  // Status bytes the printer gives, one per status query or byte written; the last
  // one stays. Without a script the printer is ready (90h).
  void ScriptPrinterStatus(std::vector<uint8_t> statuses);
  // Ready, then out of paper after `okBytes` bytes went out.
  void PrinterOutOfPaperAfter(std::size_t okBytes) { paperLeft_ = static_cast<long>(okBytes); }
  // The next `count` jobs fail when they end (a spooler command that ends badly).
  void FailPrinterJobs(int count) { jobFailures_ = count; }
  void SetHeapLimit(std::size_t bytes) { heapLimit_ = bytes; }
  void SetEnvironment(std::vector<std::string> env) { env_ = std::move(env); }
  // RunChild answers this (and records the call).
  void SetChildResult(bool started) { childStarts_ = started; }

  // --- What the test reads -------------------------------------------------------------
  uint8_t CharAt(int row, int col) const;  // 1-based, as the programs count
  uint8_t AttrAt(int row, int col) const;
  std::string RowText(int row) const;       // the 80 characters of a row
  std::string ScreenText() const;           // 25 rows, each ended by '\n'
  int CursorRow() const { return cursorRow_; }  // zero-based BIOS coordinates
  int CursorCol() const { return cursorCol_; }
  int CursorStart() const { return cursorStart_; }
  int CursorEnd() const { return cursorEnd_; }
  const std::string& Printed() const { return printed_; }
  // Each tone that started: its frequency and the virtual time (ms) it started.
  struct Tone {
    unsigned hertz;
    uint64_t startMs;
    uint64_t endMs;
  };
  const std::vector<Tone>& Tones() const { return tones_; }
  // The terminal's bell rings when a tone starts after silence.
  std::size_t BellCount() const { return bells_; }
  uint64_t ElapsedMs() const { return nowMs_; }
  std::size_t PrinterJobs() const { return jobs_; }
  std::size_t PrinterReportsStarted() const { return reportsStarted_; }
  std::size_t PrinterGiveUps() const { return giveUps_; }
  struct ChildCall {
    std::string program;
    std::vector<std::string> env;
  };
  const std::vector<ChildCall>& ChildCalls() const { return children_; }
  std::size_t HeapInUse() const { return heapUsed_; }

  // --- Platform --------------------------------------------------------------------------
  uint8_t* TextMemory() override { return text_; }
  int VideoKind() override { return videoKind_; }
  void SetCursor(int row, int col) override;
  void GetCursor(int& row, int& col) override;
  void SetCursorShape(int startLine, int endLine) override;
  void Flush() override {}
  Key ReadKey() override;
  bool KeyPressed() override { return !keys_.empty(); }
  Clock Now() override;
  uint32_t TimeOfDay() override;
  void Delay(unsigned milliseconds) override { nowMs_ += milliseconds; }
  void Sound(unsigned hertz) override;
  void NoSound() override;
  uint8_t PrinterStatus() override;
  uint8_t PrinterWrite(uint8_t byte) override;
  void PrinterEndJob() override {
    ++jobs_;
    jobFailed_ = jobFailures_ > 0;
    if (jobFailed_) --jobFailures_;
  }
  void PrinterStartReport() override { ++reportsStarted_; }
  uint8_t PrinterJobStatus(bool) override { return jobFailed_ ? 0x98 : 0; }
  void PrinterGiveUp() override {
    ++giveUps_;
    jobFailed_ = false;
  }
  void* Allocate(std::size_t bytes) override;
  void Release(void* block, std::size_t bytes) override;
  std::size_t FreeMemory() override;
  std::vector<std::string> Environment() override { return env_; }
  bool RunChild(const std::string& program, const std::vector<std::string>& env) override;
  [[noreturn]] void Exit(int code) override;

 private:
  uint8_t NextStatus();

  uint8_t text_[kScreenBytes];
  int videoKind_ = 2;
  int cursorRow_ = 0, cursorCol_ = 0, cursorStart_ = 6, cursorEnd_ = 7;
  std::deque<Key> keys_;
  uint64_t startMs_ = 0;  // time of day at the start of the virtual clock
  uint64_t nowMs_ = 0;    // virtual time since the start
  Clock startDate_;
  bool sounding_ = false;
  std::size_t bells_ = 0;
  std::vector<Tone> tones_;
  std::vector<uint8_t> statusScript_;
  std::size_t statusPos_ = 0;
  long paperLeft_ = -1;
  std::string printed_;
  std::size_t jobs_ = 0;
  int jobFailures_ = 0;
  bool jobFailed_ = false;
  std::size_t reportsStarted_ = 0;
  std::size_t giveUps_ = 0;
  std::size_t heapLimit_ = std::size_t(1) << 30;
  std::size_t heapUsed_ = 0;
  std::vector<std::string> env_;
  bool childStarts_ = true;
  std::vector<ChildCall> children_;
};

}  // namespace platform
