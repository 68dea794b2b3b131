// The configuration block that every executable of the suite carries: the five
// screen attributes and the nine printer control strings it starts with.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// A printer control string: a length (0 to 8) and the bytes; unused bytes are 255.
struct PrinterCode {
  uint8_t length;
  uint8_t bytes[8];
};

// The 93 bytes of the block, in file order.
struct ConfigRecord {
  uint8_t Marker[7];  // "CORNER=", no length byte, no terminator
  uint8_t PlainAttr;
  uint8_t EmphAttr;
  uint8_t ReverseAttr;
  uint8_t FrameAttr;
  uint8_t BlinkAttr;
  PrinterCode SupScrStart;
  PrinterCode SupScrStop;
  PrinterCode CondStart;
  PrinterCode CondStop;
  PrinterCode EliteStart;
  PrinterCode EliteStop;
  PrinterCode EightLpi;
  PrinterCode SixLpi;
  PrinterCode FormFeed;
};
static_assert(sizeof(ConfigRecord) == 93, "the block is 93 bytes in every executable");

constexpr int kConfigBlockSize = 93;
constexpr int kMarkerSize = 7;

// The block itself, in initialised data: its bytes stand verbatim in the executable,
// so a patched file starts with the patched values.
extern ConfigRecord ConfigBlock;
// The block as it was at start, before anything changed it.
extern ConfigRecord LoadedConfig;

// Stores the monochrome set into the five attributes of ConfigBlock.
void SetMonoAttributes();

// The bytes a code sends. A length above 8, which the installer never stores, is
// taken as 8.
std::string CodeText(const PrinterCode& code);

// The block as it is shipped (for tests and for the installer's comparisons).
ConfigRecord ShippedConfig();

}  // namespace console
