// The reading pass over a class file of 10 MB (50 students with long remark lines
// between them) beside a plain memchr scan of the same buffer for its line feeds.
// The reader must reach at least a quarter of memchr's throughput; the last benchmark
// measures both in the same run and fails when it does not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/frame.h"
#include "grading/class_reader.h"
#include "platform/fake_platform.h"

namespace {

const std::string& ClassText() {
  static const std::string text = [] {
    std::string t = "*  A class of ten megabytes\r\n";
    const std::string remark = "@ " + std::string(2000, 'r') + "\r\n";
    for (int s = 1; s <= 50; ++s) {
      t += "\"Student, " + std::to_string(s) + "\", First, 9" + std::to_string(s % 10) +
           ", MATH, B+, W1, 81, 72.5, X, 9!, 100\r\n";
      while (t.size() < static_cast<std::size_t>(s) * 10 * 1024 * 1024 / 50) t += remark;
    }
    t += "***\r\nThe end.\r\n";
    return t;
  }();
  return text;
}

struct Setup {
  platform::FakePlatform fake;
  std::unique_ptr<grading::ClassData> cls = std::make_unique<grading::ClassData>();
  Setup() {
    platform::SetCurrent(&fake);
    console::ResetConsoleState();
  }
};

// One reading pass (the block buffer set up and the column layout counted first, outside
// the timing where the benchmark library allows).
int64_t ReadingPassOnce(Setup& s) {
  // The text starts on a page, as a file's data do, and so does the block (the fake
  // heap gives large blocks on a page): the copies into the block then do not depend
  // on how the heap happens to place it.
  static const uint8_t* const text = [] {
    const std::string& t = ClassText();
    auto* copy = static_cast<uint8_t*>(std::aligned_alloc(4096, (t.size() + 4095) / 4096 * 4096));
    std::memcpy(copy, t.data(), t.size());
    return copy;
  }();
  grading::ReadBuffer rb;
  grading::OpenReadBufferMemory(rb, text, ClassText().size(), "BIG",
                                grading::ReaderRules::Grading());
  grading::CountingPass(rb, *s.cls);
  grading::ReadingPass(rb, *s.cls);
  return s.cls->StudentCount;
}

int64_t MemchrOnce() {
  const std::string& text = ClassText();
  const char* p = text.data();
  const char* end = p + text.size();
  int64_t lines = 0;
  while (p < end) {
    const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!lf) break;
    ++lines;
    p = static_cast<const char*>(lf) + 1;
  }
  return lines;
}

void BM_ReadingPass(benchmark::State& state) {
  Setup s;
  ClassText();
  for (auto _ : state) benchmark::DoNotOptimize(ReadingPassOnce(s));
  if (s.cls->StudentCount != 50) state.SkipWithError("the class did not read as 50 students");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ClassText().size()));
}
BENCHMARK(BM_ReadingPass)->Unit(benchmark::kMillisecond);

void BM_MemchrScan(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MemchrOnce());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(ClassText().size()));
}
BENCHMARK(BM_MemchrScan)->Unit(benchmark::kMillisecond);

// Both, alternately, in one run: the reader's share of memchr's throughput.
void BM_ReaderShareOfMemchr(benchmark::State& state) {
  Setup s;
  ClassText();  // made before the timing starts
  using Clock = std::chrono::steady_clock;
  double reader = 0, scan = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(ReadingPassOnce(s));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(MemchrOnce());
    auto t2 = Clock::now();
    reader += std::chrono::duration<double>(t1 - t0).count();
    scan += std::chrono::duration<double>(t2 - t1).count();
  }
  double mb = static_cast<double>(ClassText().size()) / 1e6 * static_cast<double>(state.iterations());
  state.counters["reader_MBps"] = mb / reader;
  state.counters["memchr_MBps"] = mb / scan;
  state.counters["share"] = scan / reader;
  std::fprintf(stderr, "class text %zu bytes: reader %.0f MB/s, memchr %.0f MB/s, share %.2f\n", ClassText().size(), mb / reader, mb / scan, scan / reader);
  if (scan / reader < 0.25) state.SkipWithError("the reader is below a quarter of memchr's throughput");
}
BENCHMARK(BM_ReaderShareOfMemchr)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
