// The screen mirror's output for a full-screen change and for one changed word: the
// bytes the encoder sends beside the least that could do it (the changed cells'
// characters in UTF-8, one cursor move per run of changed cells, one colour change per
// change of attribute). The ratio must stay at or below 1.25.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/terminal/screen_encoder.h"

using namespace platform::terminal;

namespace {

struct Image {
  uint8_t bytes[platform::kScreenBytes];
  explicit Image(uint8_t attr) {
    for (int i = 0; i < 2000; ++i) {
      bytes[i * 2] = ' ';
      bytes[i * 2 + 1] = attr;
    }
  }
  void Write(int row, int col, const std::string& text, uint8_t attr) {  // 1-based
    for (std::size_t i = 0; i < text.size(); ++i) {
      int cell = (row - 1) * 80 + (col - 1) + static_cast<int>(i);
      bytes[cell * 2] = static_cast<uint8_t>(text[i]);
      bytes[cell * 2 + 1] = attr;
    }
  }
};

// The backdrop as shipped: green on black, the frame and title in brown.
Image Backdrop() {
  Image s(2);
  s.Write(3, 9, "\xDA" + std::string(61, '\xC4') + "\xBF", 6);
  s.Write(23, 9, "\xC0" + std::string(61, '\xC4') + "\xD9", 6);
  for (int r = 4; r <= 22; ++r) {
    s.Write(r, 9, "\xB3", 6);
    s.Write(r, 71, "\xB3", 6);
  }
  s.Write(2, 34, " BRAX 3.16 ", 6);
  s.Write(21, 32, "<Esc> gets you out", 2);
  s.Write(24, 15, "Grades, reports and rosters from a plain class file", 6);
  return s;
}

// A full page of the screen viewer: a score table in every cell, a reversed bar.
Image ViewerPage() {
  Image s(2);
  for (int r = 1; r <= 25; ++r) {
    std::string line;
    for (int c = 0; line.size() < 80; ++c)
      line += "Student" + std::to_string(r * 7 + c) + " 87.5 92.0 \xB3 ";
    s.Write(r, 1, line.substr(0, 80), r == 1 ? 0x60 : (r % 2 ? 2 : 7));
  }
  return s;
}

void Run(benchmark::State& state, const Image& before, const Image& after, ColorMode mode) {
  ShownScreen start;
  start.Cleared();
  WantedScreen want;
  want.cells = before.bytes;
  std::string out;
  EncodeScreen(start, want, mode, out);
  std::size_t least = LeastBytes(start, after.bytes, mode);
  std::size_t sent = 0;
  want.cells = after.bytes;
  for (auto _ : state) {
    ShownScreen shown = start;
    out.clear();
    EncodeScreen(shown, want, mode, out);
    benchmark::DoNotOptimize(out.data());
    sent = out.size();
  }
  state.counters["bytes_sent"] = static_cast<double>(sent);
  state.counters["least_bytes"] = static_cast<double>(least);
  state.counters["ratio"] = static_cast<double>(sent) / static_cast<double>(least);
}

void FullScreen(benchmark::State& state, ColorMode mode) { Run(state, Backdrop(), ViewerPage(), mode); }

// Every one of the 2000 cells changes: the page again in other colours.
void EveryCell(benchmark::State& state, ColorMode mode) {
  Image after = ViewerPage();
  for (int i = 0; i < 2000; ++i) after.bytes[i * 2 + 1] = static_cast<uint8_t>(after.bytes[i * 2 + 1] == 2 ? 0x1F : 0x70);
  Run(state, ViewerPage(), after, mode);
}

void OneWord(benchmark::State& state, ColorMode mode) {
  Image word = Backdrop();
  word.Write(21, 37, "Patience", 0x87);  // the status word, blinking, over the help line
  Run(state, Backdrop(), word, mode);
}

}  // namespace

BENCHMARK_CAPTURE(FullScreen, ansi16, ColorMode::kAnsi16);
BENCHMARK_CAPTURE(FullScreen, truecolor, ColorMode::kTrueColor);
BENCHMARK_CAPTURE(EveryCell, ansi16, ColorMode::kAnsi16);
BENCHMARK_CAPTURE(EveryCell, truecolor, ColorMode::kTrueColor);
BENCHMARK_CAPTURE(OneWord, ansi16, ColorMode::kAnsi16);
BENCHMARK_CAPTURE(OneWord, truecolor, ColorMode::kTrueColor);

BENCHMARK_MAIN();
