// brprint's speed. Google Benchmark times the interpreter alone and interpreter and
// PDF in one process on a 20-page stream. Then whole processes, as a spooler starts
// brprint once for every report: a one-page job beside `cat` copying the same stream,
// the two started alternately in the same run, and a 200-page job. Each is started
// directly (no shell), so the harness costs the same on both sides, and the median of
// many runs is taken. BRPRINT_COMPARE=PATH times another brprint build (an earlier
// one) in the same rounds.
#include <cmath>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "print/pdf_pages.h"
#include "print/printer_stream.h"
#include "report_streams.h"

extern char** environ;

namespace {

// 5 score tables with a comments page each (10 pages), 5 histogram pages and a
// roster of 130 students (5 pages).
std::string TwentyPages() {
  std::string s;
  for (int i = 0; i < 5; ++i) s += streams::ScoreTable(25, 9, true);
  for (int i = 0; i < 5; ++i) s += streams::HistogramPage();
  s += streams::Roster(130);
  return s;
}

const std::string& Twenty() {
  static const std::string stream = TwentyPages();
  return stream;
}

std::string StreamFile(const std::string& name, const std::string& stream) {
  auto p = std::filesystem::temp_directory_path() / ("brprint-bench-" + name + ".prn");
  std::ofstream(p, std::ios::binary) << stream;
  return p.string();
}

const brprint::PageGeometry kLetter = brprint::GeometryFor(brprint::Paper::Letter);

void BM_Interpret20Pages(benchmark::State& state) {
  for (auto _ : state) {
    auto pages = brprint::InterpretStream(Twenty(), kLetter);
    if (pages.size() != 20) state.SkipWithError("not 20 pages");
    benchmark::DoNotOptimize(pages);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Twenty().size()));
}
BENCHMARK(BM_Interpret20Pages)->Unit(benchmark::kMillisecond);

void BM_InterpretAndRenderPdf20Pages(benchmark::State& state) {
  for (auto _ : state) {
    auto pages = brprint::InterpretStream(Twenty(), kLetter);
    std::string pdf, error;
    if (!brprint::RenderPdf(pages, kLetter, pdf, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(pdf);
  }
}
BENCHMARK(BM_InterpretAndRenderPdf20Pages)->Unit(benchmark::kMillisecond);

// One run of a program with its standard output thrown away; seconds, or -1 when
// it failed.
double TimeProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Figure(const char* name, double value, const char* op, double bound) {
  value = std::round(value * 100) / 100;  // judged as shown
  bool pass = op[0] == '<' ? value <= bound : value >= bound;
  std::printf("figure: %s = %.2f (bound %s %g) %s\n", name, value, op, bound, pass ? "PASS" : "FAIL");
}

std::string Cat() { return std::filesystem::exists("/usr/bin/cat") ? "/usr/bin/cat" : "/bin/cat"; }

// Whole processes; false when one of them failed.
bool ProcessFigures() {
  const std::string brprint = std::string(BRAX_BIN_DIR) + "/brprint";
  const char* other = std::getenv("BRPRINT_COMPARE");
  std::string onePage = StreamFile("1page", streams::ScoreTable(10, 9));
  std::string twoHundred;
  for (int i = 0; i < 10; ++i) twoHundred += Twenty();
  std::string manyPages = StreamFile("200pages", twoHundred);

  // A warm-up each, then the programs in turn, round after round.
  std::vector<std::vector<std::string>> jobs = {{brprint, onePage}, {Cat(), onePage}};
  if (other != nullptr && *other != '\0') jobs.push_back({other, onePage});
  std::vector<std::vector<double>> times(jobs.size());
  for (const auto& job : jobs) {
    if (TimeProcess(job) < 0) {
      std::fprintf(stderr, "print_bench: %s failed\n", job[0].c_str());
      return false;
    }
  }
  for (int round = 0; round < 201; ++round) {
    for (size_t j = 0; j < jobs.size(); ++j) times[j].push_back(TimeProcess(jobs[j]));
  }
  double job = Median(times[0]), cat = Median(times[1]);
  std::printf("one-page job: brprint %.2f ms, cat %.2f ms", job * 1e3, cat * 1e3);
  if (jobs.size() > 2) std::printf(", %s %.2f ms", other, Median(times[2]) * 1e3);
  std::printf("\n");
  Figure("brprint one-page job / cat", job / cat, "<=", 3.75);
  if (jobs.size() > 2) Figure("brprint one-page job / the build compared", job / Median(times[2]), "<=", 0.5);

  std::vector<double> many;
  for (int round = 0; round < 15; ++round) many.push_back(TimeProcess({brprint, manyPages}));
  if (*std::min_element(many.begin(), many.end()) < 0) return false;
  Figure("brprint pages per second on 200 pages", 200 / Median(many), ">=", 1000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return ProcessFigures() ? 0 : 1;
}
