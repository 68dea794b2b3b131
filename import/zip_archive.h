// A zip archive (.xlsx, .ods) read with a guard against zip bombs: the entries may
// unpack to at most kMaxUnpacked bytes in all, and to at most kMaxRatio times their
// packed size. The central directory's sizes are checked when the archive opens, and
// the bytes are counted again while they are inflated, since a header can lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct zip;

namespace brimport {

constexpr uint64_t kMaxUnpacked = 64ull << 20;
constexpr uint64_t kMaxRatio = 200;

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // False with a reason in Error() when the file is no zip archive, is damaged, or
  // passes a limit.
  bool OpenFile(const std::string& path);
  // The same over bytes in memory, which must stay valid while the archive is open.
  bool OpenMemory(std::string_view bytes);

  bool Has(const std::string& name) const;
  // Inflates one entry in pieces, each given to `piece` (false from it stops the
  // read). False with a reason when the entry is missing, damaged, or unpacks past
  // a limit.
  bool Read(const std::string& name, const std::function<bool(std::string_view)>& piece);

  const std::string& Error() const { return error_; }

 private:
  bool CheckDirectory();
  zip* zip_ = nullptr;
  uint64_t packedTotal_ = 0;
  uint64_t inflated_ = 0;  // bytes unpacked so far, over every entry read
  std::string error_;
};

}  // namespace brimport
