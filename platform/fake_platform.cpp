/*
 * Simulates the machine in memory so that a run is repeatable and a test can inspect its effects.
 * Screen cells, keys, printed bytes and heap use are plain member state, set up by the test before
 * the program runs and read back afterwards. One virtual millisecond counter drives both clock
 * readings and tone times; it moves only when the time is read or a delay is asked for. Running
 * out of keys and ending the program leave by exception, so control returns to the test.
 */
#include "platform/fake_platform.h"

#include <cstdlib>
#include <cstring>

namespace platform {

FakePlatform::FakePlatform() {
  // Each cell is a character byte followed by its attribute byte, hence the step of two.
  for (int i = 0; i < kScreenBytes; i += 2) {
    text_[i] = ' ';
    text_[i + 1] = 7;
  }
  SetClock(Clock{2026, 9, 14, 1, 10, 30, 0, 0});
}

void FakePlatform::TypeText(const std::string& text) {
  for (char c : text) keys_.push_back(Key{false, static_cast<uint8_t>(c)});
}

void FakePlatform::SetClock(const Clock& start) {
  startDate_ = start;
  // Midnight-based milliseconds: 10:30:00.00 gives 37,800,000. Zeroing the counter below also
  // restarts the elapsed time.
  startMs_ = ((start.hour * 60ull + start.minute) * 60ull + start.second) * 1000ull +
             start.hundredths * 10ull;
  nowMs_ = 0;
}

void FakePlatform::ScriptPrinterStatus(std::vector<uint8_t> statuses) {
  statusScript_ = std::move(statuses);
  statusPos_ = 0;
}

// Rows and columns count from 1 and a row takes 160 bytes: row 2, column 3 is at offset 164.
uint8_t FakePlatform::CharAt(int row, int col) const { return text_[(row - 1) * 160 + (col - 1) * 2]; }
uint8_t FakePlatform::AttrAt(int row, int col) const {
  return text_[(row - 1) * 160 + (col - 1) * 2 + 1];
}

std::string FakePlatform::RowText(int row) const {
  std::string s;
  for (int col = 1; col <= kScreenCols; ++col) s += static_cast<char>(CharAt(row, col));
  return s;
}

std::string FakePlatform::ScreenText() const {
  std::string s;
  for (int row = 1; row <= kScreenRows; ++row) s += RowText(row) + "\n";
  return s;
}

void FakePlatform::SetCursor(int row, int col) {
  cursorRow_ = row;
  cursorCol_ = col;
}

void FakePlatform::GetCursor(int& row, int& col) {
  row = cursorRow_;
  col = cursorCol_;
}

void FakePlatform::SetCursorShape(int startLine, int endLine) {
  cursorStart_ = startLine;
  cursorEnd_ = endLine;
}

Key FakePlatform::ReadKey() {
  if (keys_.empty()) throw KeysExhausted();
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

Clock FakePlatform::Now() {
  nowMs_ += 10;
  uint64_t ms = startMs_ + nowMs_;
  // Only the time of day wraps at midnight; the date stays the one set.
  Clock c = startDate_;
  uint64_t dayMs = ms % 86400000ull;
  c.hour = static_cast<uint16_t>(dayMs / 3600000);
  c.minute = static_cast<uint16_t>(dayMs / 60000 % 60);
  c.second = static_cast<uint16_t>(dayMs / 1000 % 60);
  c.hundredths = static_cast<uint16_t>(dayMs / 10 % 100);
  return c;
}

uint32_t FakePlatform::TimeOfDay() {
  nowMs_ += 10;  // a read takes a hundredth, so a busy wait always ends
  return static_cast<uint32_t>((startMs_ + nowMs_) % 86400000ull / 10);
}

void FakePlatform::Sound(unsigned hertz) {
  // A tone that replaces a sounding one ends it at this moment and rings no bell.
  if (sounding_)
    tones_.back().endMs = nowMs_;
  else
    ++bells_;
  tones_.push_back(Tone{hertz, nowMs_, nowMs_});
  sounding_ = true;
}

void FakePlatform::NoSound() {
  if (sounding_) tones_.back().endMs = nowMs_;
  sounding_ = false;
}

uint8_t FakePlatform::NextStatus() {
  // Spent paper outranks the script; the initial -1 means no limit.
  if (paperLeft_ == 0) return kPrinterSelected | kPrinterOutOfPaper | kPrinterNotBusy;
  if (statusScript_.empty()) return kPrinterSelected | kPrinterNotBusy;
  uint8_t s = statusScript_[statusPos_];
  if (statusPos_ + 1 < statusScript_.size()) ++statusPos_;
  return s;
}

uint8_t FakePlatform::PrinterStatus() { return NextStatus(); }

uint8_t FakePlatform::PrinterWrite(uint8_t byte) {
  uint8_t status = NextStatus();
  // A refused byte is neither recorded nor charged to the paper. With paper for 3 bytes, the
  // fourth write fails.
  if (status & (kPrinterIoError | kPrinterOutOfPaper)) return status | kPrinterTimeOut;
  printed_ += static_cast<char>(byte);
  if (paperLeft_ > 0) --paperLeft_;
  return status;
}

void* FakePlatform::Allocate(std::size_t bytes) {
  // Comparing with the remainder avoids overflow in a sum for a huge request.
  if (bytes > heapLimit_ - heapUsed_) return nullptr;
  // Large blocks start on a page, so that copies into them run at one speed whatever
  // the heap's history (benchmarks compare the reader with a plain scan).
  void* block = nullptr;
  if (bytes >= 4096) {
    // aligned_alloc wants a multiple of the alignment: 5000 becomes 8192. Only the requested size
    // is charged to the heap.
    std::size_t rounded = (bytes + 4095) / 4096 * 4096;
    block = std::aligned_alloc(4096, rounded);
    if (block) std::memset(block, 0, rounded);
  } else {
    // A request for zero bytes still gets a real block, so null means failure.
    block = std::calloc(1, bytes ? bytes : 1);
  }
  if (block) heapUsed_ += bytes;
  return block;
}

void FakePlatform::Release(void* block, std::size_t bytes) {
  if (!block) return;
  std::free(block);
  // The caller must pass the size it allocated, or the count drifts.
  heapUsed_ -= bytes;
}

std::size_t FakePlatform::FreeMemory() { return heapLimit_ - heapUsed_; }

bool FakePlatform::RunChild(const std::string& program, const std::vector<std::string>& env) {
  children_.push_back(ChildCall{program, env});
  return childStarts_;
}

void FakePlatform::Exit(int code) { throw ProgramEnded{code}; }

}  // namespace platform
