// The installer's patch of a 64 MB executable beside copying the same file.
//
// The configuration block stands near the end of the file, so the search from the
// middle reads the whole second half chunk by chunk; the patch then writes the
// patched copy beside the file, syncs it and renames it over the original. The copies
// are a plain read-and-write loop of the same file, without and with the sync that
// the patch does.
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

void Copy(const std::filesystem::path& from, const std::filesystem::path& to, bool sync) {
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
  static std::vector<char> buffer(1 << 16);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) break;
  if (sync) ::fsync(out);
  ::close(out);
  ::close(in);
}

void BM_PlainCopy64MB(benchmark::State& state) {
  Files& f = TheFiles();
  for (auto _ : state) Copy(f.exe, f.copy, state.range(0) != 0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}

// One figure: the patch's time over the synced copy's, medians of a few runs each.
void BM_PatchOverCopy(benchmark::State& state) {
  Files& f = TheFiles();
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  console::ResetConsoleState();
  int32_t size = installer::FileSizeOf(f.exe.string());
  auto time = [](auto&& work) {
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
      auto start = std::chrono::steady_clock::now();
      work();
      runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[2];
  };
  for (auto _ : state) {
    double patch = time([&] { installer::PatchFile(f.exe.string(), size / 2, f.marker, f.replacement); });
    double synced = time([&] { Copy(f.exe, f.copy, true); });
    double plain = time([&] { Copy(f.exe, f.copy, false); });
    state.counters["patch_ms"] = patch * 1000;
    state.counters["copy_ms"] = plain * 1000;
    state.counters["synced_copy_ms"] = synced * 1000;
    state.counters["patch_over_synced_copy"] = patch / synced;
    std::fprintf(stderr, "64 MB file: patch %.1f ms, copy %.1f ms, copy with sync %.1f ms; patch / synced copy %.2f\n",
                 patch * 1000, plain * 1000, synced * 1000, patch / synced);
  }
  platform::SetCurrent(nullptr);
}

}  // namespace

BENCHMARK(BM_InstallerPatch64MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy64MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatchOverCopy)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
