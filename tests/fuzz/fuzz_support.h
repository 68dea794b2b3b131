// What the fuzz targets share: a check that stops the run with a crash libFuzzer
// keeps, a scratch folder of the process's own, and the cutting of an input into
// pieces as a pipe or a terminal hands them on.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Made at the first call, in memory where the host has /dev/shm, and removed when the
// process ends (the path is never destroyed, so that the removal still has it).
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path* const folder = [] {
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    auto* dir = new std::filesystem::path(base / ("brax-fuzz-" + std::to_string(std::random_device{}())));
    std::filesystem::create_directories(*dir);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchFolder(), ec);
    });
    return dir;
  }();
  return *folder;
}

// The first four bytes of an input as a seed; they are taken off the input.
inline uint32_t TakeSeed(const uint8_t*& data, std::size_t& size) {
  uint32_t seed = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) seed = seed << 8 | *data;
  return seed;
}

// `bytes` cut where the seed says: mostly short pieces (so that a sequence is cut at
// every place), now and then a long one, and now and then an empty one.
inline std::vector<std::string_view> Pieces(std::string_view bytes, uint32_t seed) {
  std::minstd_rand random(seed | 1);
  std::vector<std::string_view> pieces;
  while (!bytes.empty()) {
    uint32_t pick = static_cast<uint32_t>(random());
    std::size_t n = pick % 8 == 0 ? pick % 512 : pick % 5;
    n = std::min(n, bytes.size());
    pieces.push_back(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return pieces;
}

}  // namespace fuzz
