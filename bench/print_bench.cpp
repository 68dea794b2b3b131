// brprint on a 20-page stream: the interpreter alone, interpreter and PDF in one
// process, and the whole program as a spooler would start it, beside `cat` copying
// the same stream.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "print/pdf_pages.h"
#include "print/printer_stream.h"
#include "report_streams.h"

namespace {

// 5 score tables with a comments page each (10 pages), 5 histogram pages and a
// roster of 130 students (5 pages).
const std::string& TwentyPages() {
  static const std::string stream = [] {
    std::string s;
    for (int i = 0; i < 5; ++i) s += streams::ScoreTable(25, 9, true);
    for (int i = 0; i < 5; ++i) s += streams::HistogramPage();
    s += streams::Roster(130);
    return s;
  }();
  return stream;
}

const std::string& StreamFile() {
  static const std::string path = [] {
    auto p = std::filesystem::temp_directory_path() / "brprint-bench-20pages.prn";
    std::ofstream(p, std::ios::binary) << TwentyPages();
    return p.string();
  }();
  return path;
}

const brprint::PageGeometry kLetter = brprint::GeometryFor(brprint::Paper::Letter);

void BM_Interpret20Pages(benchmark::State& state) {
  for (auto _ : state) {
    auto pages = brprint::InterpretStream(TwentyPages(), kLetter);
    if (pages.size() != 20) state.SkipWithError("not 20 pages");
    benchmark::DoNotOptimize(pages);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TwentyPages().size()));
}
BENCHMARK(BM_Interpret20Pages)->Unit(benchmark::kMillisecond);

void BM_InterpretAndRenderPdf20Pages(benchmark::State& state) {
  for (auto _ : state) {
    auto pages = brprint::InterpretStream(TwentyPages(), kLetter);
    std::string pdf, error;
    if (!brprint::RenderPdf(pages, kLetter, pdf, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pdf);
  }
}
BENCHMARK(BM_InterpretAndRenderPdf20Pages)->Unit(benchmark::kMillisecond);

// Whole processes, each through the shell: the same start-up cost on both sides.
void RunProcess(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
  }
}

void BM_ProcessBrprint20Pages(benchmark::State& state) {
  RunProcess(state, std::string(BRAX_BIN_DIR) + "/brprint " + StreamFile() + " > /dev/null");
}
BENCHMARK(BM_ProcessBrprint20Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProcessCat20Pages(benchmark::State& state) {
  RunProcess(state, "cat " + StreamFile() + " > /dev/null");
}
BENCHMARK(BM_ProcessCat20Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
