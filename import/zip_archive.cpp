/*
 * Opens a zip archive through libzip, from a path or from memory, and inflates its entries in
 * pieces handed to a callback. Both ways of opening end in CheckDirectory, which sums the declared
 * sizes; Read later uses the packed total as the base of its ratio limit, so an open must come
 * first. The count of inflated bytes runs on over the object's life, so reading an entry twice
 * counts it twice.
 */
#include "import/zip_archive.h"

#include <zip.h>

#include <vector>

namespace brimport {

ZipArchive::~ZipArchive() {
  if (zip_) zip_discard(zip_);
}

bool ZipArchive::OpenFile(const std::string& path) {
  int code = 0;
  zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!zip_) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error_ = std::string("not a readable zip archive (") + zip_error_strerror(&e) + ")";
    zip_error_fini(&e);
    return false;
  }
  return CheckDirectory();
}

bool ZipArchive::OpenMemory(std::string_view bytes) {
  zip_error_t e;
  zip_error_init(&e);
  // The 0 tells libzip not to free the buffer, which remains the caller's.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &e);
  if (src) {
    zip_ = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (!zip_) zip_source_free(src);
  }
  if (!zip_) {
    error_ = std::string("not a readable zip archive (") + zip_error_strerror(&e) + ")";
    zip_error_fini(&e);
    return false;
  }
  zip_error_fini(&e);
  return CheckDirectory();
}

bool ZipArchive::CheckDirectory() {
  zip_int64_t count = zip_get_num_entries(zip_, 0);
  uint64_t unpacked = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE)) {
      error_ = "a damaged archive: an entry of its directory cannot be read";
      return false;
    }
    unpacked += st.size;
    packedTotal_ += st.comp_size;
    if (unpacked > kMaxUnpacked) {
      error_ = "the archive's entries unpack to more than 64 MB (a zip bomb?)";
      return false;
    }
  }
  // The added 1 keeps the limit above zero when nothing is packed: 0 packed bytes allow 200
  // unpacked, and 1000 allow 200200.
  if (unpacked > kMaxRatio * (packedTotal_ + 1)) {
    error_ = "the archive's entries unpack to more than 200 times their packed size (a zip bomb?)";
    return false;
  }
  return true;
}

bool ZipArchive::Has(const std::string& name) const {
  return zip_ && zip_name_locate(zip_, name.c_str(), 0) >= 0;
}

bool ZipArchive::Read(const std::string& name, const std::function<bool(std::string_view)>& piece) {
  zip_int64_t index = zip_ ? zip_name_locate(zip_, name.c_str(), 0) : -1;
  if (index < 0) {
    error_ = "the archive has no " + name;
    return false;
  }
  zip_stat_t st;
  zip_stat_index(zip_, static_cast<zip_uint64_t>(index), 0, &st);
  zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (!f) {
    error_ = "a damaged archive: " + name + " cannot be opened (" + zip_strerror(zip_) + ")";
    return false;
  }
  std::vector<char> buf(64 * 1024);
  uint64_t mine = 0;
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(f, buf.data(), buf.size());
    if (n < 0) {
      error_ = "a damaged archive: " + name + " cannot be unpacked (" + zip_file_strerror(f) + ")";
      ok = false;
      break;
    }
    if (n == 0) break;
    mine += static_cast<uint64_t>(n);
    inflated_ += static_cast<uint64_t>(n);
    // The directory's sizes were checked; what is inflated is counted too.
    if (mine > st.size || inflated_ > kMaxUnpacked || inflated_ > kMaxRatio * (packedTotal_ + 1)) {
      error_ = "a damaged archive or a zip bomb: " + name + " unpacks to more than its directory says";
      ok = false;
      break;
    }
    if (!piece(std::string_view(buf.data(), static_cast<std::size_t>(n)))) {
      // error_ is not set here, as the reason lies with the callback; ParseEntry therefore looks
      // at its own flags before it asks for Error().
      ok = false;
      break;
    }
  }
  zip_fclose(f);
  return ok;
}

}  // namespace brimport
