// The font is read in place from a mapping of its file. fontconfig is loaded only when
// the file is not where the packages put it: linked, its library and its configuration
// would be read on every job.
#include "print/font_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "print/pdf_pages.h"

namespace brprint {

namespace {

constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",    // Debian, Ubuntu
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",  // Fedora
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",             // older Fedora, openSUSE
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",                // Arch
    "/usr/local/share/fonts/DejaVuSansMono.ttf",
};

struct Opened {
  bool tried = false;
  bool found = false;
  TrueTypeFont font;
  void* mapping = nullptr;
  size_t mapped = 0;
  void* fontconfig = nullptr;  // the library, once loaded
};
Opened opened;

bool OpenFile(const char* path, int index) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  void* map = MAP_FAILED;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  }
  close(fd);
  if (map == MAP_FAILED) return false;
  size_t size = static_cast<size_t>(st.st_size);
  // A face that maps no Unicode character could draw nothing of the stream.
  if (!ReadTrueType(static_cast<const unsigned char*>(map), size, index, opened.font) ||
      opened.font.cmapFormat == 0) {
    munmap(map, size);
    return false;
  }
  opened.mapping = map;
  opened.mapped = size;
  return true;
}

// fontconfig's own functions, looked up by name in its library. Patterns and the
// configuration are opaque to brprint.
struct Fontconfig {
  void* (*nameParse)(const unsigned char*);
  int (*configSubstitute)(void*, void*, int);
  void (*defaultSubstitute)(void*);
  void* (*fontMatch)(void*, void*, int*);
  int (*getString)(void*, const char*, int, unsigned char**);
  int (*getInteger)(void*, const char*, int, int*);
  void (*destroy)(void*);
};
constexpr int kMatchPattern = 0;  // FcMatchPattern
constexpr int kResultMatch = 0;   // FcResultMatch

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

bool OpenThroughFontconfig() {
  opened.fontconfig = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
  void* lib = opened.fontconfig;
  if (lib == nullptr) return false;
  Fontconfig fc{};
  if (!Find(lib, "FcNameParse", fc.nameParse) || !Find(lib, "FcConfigSubstitute", fc.configSubstitute) ||
      !Find(lib, "FcDefaultSubstitute", fc.defaultSubstitute) || !Find(lib, "FcFontMatch", fc.fontMatch) ||
      !Find(lib, "FcPatternGetString", fc.getString) || !Find(lib, "FcPatternGetInteger", fc.getInteger) ||
      !Find(lib, "FcPatternDestroy", fc.destroy)) {
    return false;
  }
  void* pattern = fc.nameParse(reinterpret_cast<const unsigned char*>(kFontFamily));
  if (pattern == nullptr) return false;
  fc.configSubstitute(nullptr, pattern, kMatchPattern);
  fc.defaultSubstitute(pattern);
  int result = 1;
  void* match = fc.fontMatch(nullptr, pattern, &result);
  fc.destroy(pattern);
  if (match == nullptr) return false;
  unsigned char* file = nullptr;
  int index = 0;
  bool ok = false;
  if (fc.getString(match, "file", 0, &file) == kResultMatch && file != nullptr) {
    if (fc.getInteger(match, "index", 0, &index) != kResultMatch) index = 0;
    ok = OpenFile(reinterpret_cast<const char*>(file), index & 0xFFFF);  // the high bits name a variable instance
  }
  fc.destroy(match);
  return ok;
}

}  // namespace

const TrueTypeFont* TheFontFile() {
  if (!opened.tried) {
    opened.tried = true;
    for (const char* file : kFontFiles) {
      if ((opened.found = OpenFile(file, 0))) break;
    }
    if (!opened.found) opened.found = OpenThroughFontconfig();
  }
  return opened.found ? &opened.font : nullptr;
}

void ReleaseFontFile() {
  if (opened.mapping != nullptr) munmap(opened.mapping, opened.mapped);
  if (opened.fontconfig != nullptr) {
    void (*fini)() = nullptr;
    if (Find(opened.fontconfig, "FcFini", fini)) fini();
    dlclose(opened.fontconfig);
  }
  opened = Opened{};
}

}  // namespace brprint
