// The installer's patch of a 64 MB executable beside copying the same file.
//
// The configuration block stands near the end of the file, so the search from the
// middle passes the whole second half chunk by chunk while the patched copy is
// written beside the file; the copy is then synced and renamed over the original.
// The copies are a plain read-and-write loop of the same file, without and with the
// sync that the patch does.
//
// The figure: the median, over runs that alternate, of the patch's time over the time
// of the synced copy that follows it, so that a busy machine weighs on both alike.
#include <cmath>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/frame.h"
#include "installer/installer.h"
#include "platform/fake_platform.h"

namespace {

constexpr std::size_t kFileSize = 64u << 20;

struct Files {
  std::filesystem::path dir, exe, copy;
  std::string marker, replacement;
  Files() {
    dir = std::filesystem::temp_directory_path() / ("patch-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    exe = dir / "brax";
    copy = dir / "brax.copy";
    marker.assign(reinterpret_cast<const char*>(console::ConfigBlock.Marker), console::kMarkerSize);
    console::ConfigRecord block = console::ShippedConfig();
    block.PlainAttr = 0x1E;
    replacement.assign(reinterpret_cast<const char*>(&block) + console::kMarkerSize,
                       console::kConfigBlockSize - console::kMarkerSize);
    std::vector<char> bytes(kFileSize);
    std::mt19937 gen(7);
    for (auto& b : bytes) b = static_cast<char>(gen() % 200);  // no marker by chance
    std::memcpy(&bytes[kFileSize - 4096], &console::ConfigBlock, console::kConfigBlockSize);
    std::ofstream(exe, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
  static Files files;
  return files;
}

void BM_InstallerPatch64MB(benchmark::State& state) {
  Files& f = TheFiles();
  platform::FakePlatform fake;  // the heap the installer's chunks come from
  platform::SetCurrent(&fake);
  console::ResetConsoleState();
  int32_t size = installer::FileSizeOf(f.exe.string());
  for (auto _ : state) {
    if (!installer::PatchFile(f.exe.string(), size / 2, f.marker, f.replacement))
      state.SkipWithError("the marker was not found");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
  platform::SetCurrent(nullptr);
}

// The copy's buffer stands at the start of a page, as the patch's own does: the kernel
// copies file bytes to a buffer that merely is 16-byte aligned (where the heap puts a
// vector) about half as fast, which would weigh on one side only.
void Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool sync) {
  constexpr std::size_t kBuffer = 1 << 16;
  alignas(4096) static char buffer[kBuffer];
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
  for (ssize_t n; (n = ::read(in, buffer, kBuffer)) > 0;)
    if (::write(out, buffer, static_cast<std::size_t>(n)) != n) break;
  if (sync) ::fsync(out);
  ::close(out);
  ::close(in);
}

void BM_PlainCopy64MB(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) Copy(f.exe, f.copy, state.range(0) != 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

double Median(std::vector<double> runs) {
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

double patchOverCopy = -1;

void BM_PatchOverCopy(benchmark::State& state) {
  Files& f = TheFiles();
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  console::ResetConsoleState();
  int32_t size = installer::FileSizeOf(f.exe.string());
  auto seconds = [](auto&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state) {
    std::vector<double> patch, synced, plain;
    // An unsynced copy leaves its bytes for the next sync to write: it runs apart.
    ::sync();
    // One pair first that is not counted: the first patch finds the file just written.
    installer::PatchFile(f.exe.string(), size / 2, f.marker, f.replacement);
    Copy(f.exe, f.copy, true);
    std::vector<double> ratios;
    for (int i = 0; i < 15; ++i) {
      patch.push_back(seconds([&] {
        if (!installer::PatchFile(f.exe.string(), size / 2, f.marker, f.replacement))
          state.SkipWithError("the marker was not found");
      }));
      synced.push_back(seconds([&] { Copy(f.exe, f.copy, true); }));
      ratios.push_back(patch.back() / synced.back());
    }
    for (int i = 0; i < 5; ++i) plain.push_back(seconds([&] { Copy(f.exe, f.copy, false); }));
    double p = Median(patch), s = Median(synced), c = Median(plain);
    state.counters["patch_ms"] = p * 1000;
    state.counters["copy_ms"] = c * 1000;
    state.counters["synced_copy_ms"] = s * 1000;
    // Each patch beside the copy that follows it: a slow moment of the disk weighs on
    // the two of a pair alike.
    patchOverCopy = Median(ratios);
    state.counters["patch_over_synced_copy"] = patchOverCopy;
    std::fprintf(stderr,
                 "64 MB file: patch %.1f ms, copy %.1f ms, copy with sync %.1f ms (medians of 15); "
                 "median of the 15 ratios %.2f\n",
                 p * 1000, c * 1000, s * 1000, patchOverCopy);
  }
  platform::SetCurrent(nullptr);
}

}  // namespace

// The figure first: the unsynced copies leave the disk work to do for a while after.
BENCHMARK(BM_PatchOverCopy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InstallerPatch64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy64MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (patchOverCopy >= 0) {
    constexpr double kBound = 1.1;
    // Judged as shown, so that the figure and its verdict always agree.
    bool pass = std::round(patchOverCopy * 100) / 100 <= kBound;
    std::printf("figure: brinst patch 64 MB / synced copy = %.2f (bound <= %.1f) %s\n", patchOverCopy,
                kBound, pass ? "PASS" : "FAIL");
    if (!pass) return 1;
  }
  return 0;
}
