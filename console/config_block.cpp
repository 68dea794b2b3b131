#include "console/config_block.h"

#include <cstring>

namespace console {

// Everything of the shipped block behind the marker.
#define BRAX_SHIPPED_TAIL                                               \
  2, 7, 0x60, 6, 0x87,                                                  \
        {3, {27, 83, 0, 255, 255, 255, 255, 255}},                      \
        {2, {27, 84, 255, 255, 255, 255, 255, 255}},                    \
        {1, {15, 255, 255, 255, 255, 255, 255, 255}},                   \
        {1, {18, 255, 255, 255, 255, 255, 255, 255}},                   \
        {2, {27, 77, 255, 255, 255, 255, 255, 255}},                    \
        {2, {27, 80, 255, 255, 255, 255, 255, 255}},                    \
        {0, {255, 255, 255, 255, 255, 255, 255, 255}},                  \
        {0, {255, 255, 255, 255, 255, 255, 255, 255}},                  \
        {1, {12, 255, 255, 255, 255, 255, 255, 255}}

// The one copy of the marker text in the executable. It is written as separate
// characters so that no string literal repeats it; the block is non-const, so every
// read goes to memory and a patched executable starts with the patched values.
ConfigRecord ConfigBlock = {{'C', 'O', 'R', 'N', 'E', 'R', '='}, BRAX_SHIPPED_TAIL};

ConfigRecord LoadedConfig{};

void SetMonoAttributes() {
  ConfigBlock.PlainAttr = 7;
  ConfigBlock.EmphAttr = 15;
  ConfigBlock.ReverseAttr = 0x70;
  ConfigBlock.FrameAttr = 7;
  ConfigBlock.BlinkAttr = 0x87;
}

std::string CodeText(const PrinterCode& code) {
  int n = code.length > 8 ? 8 : code.length;
  return std::string(reinterpret_cast<const char*>(code.bytes), static_cast<std::size_t>(n));
}

ConfigRecord ShippedConfig() {
  // Built from the block's own tail so that the marker stays the only copy.
  ConfigRecord shipped = {{0, 0, 0, 0, 0, 0, 0}, BRAX_SHIPPED_TAIL};
  std::memcpy(shipped.Marker, ConfigBlock.Marker, kMarkerSize);
  return shipped;
}

}  // namespace console
