#include "platform/fatal_screen.h"

#include <string_view>

#include "platform/cp437.h"

namespace platform {

namespace {

// A row of the text memory inside the backdrop's frame (columns 10-70), without the
// blanks around it, in UTF-8.
std::string FrameRow(const uint8_t* text, int row) {
  std::string cp437;
  for (int col = 9; col < 70; ++col) cp437 += static_cast<char>(text[((row - 1) * 80 + col) * 2]);
  constexpr std::string_view kBlank(" \0", 2);  // a cell never written holds 0
  std::size_t from = cp437.find_first_not_of(kBlank), to = cp437.find_last_not_of(kBlank);
  std::string out;
  if (from == std::string::npos) return out;
  for (char c : cp437.substr(from, to - from + 1)) AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out;
}

}  // namespace

std::vector<std::string> FatalScreenLines(const uint8_t* text) {
  if (FrameRow(text, 9) != "Can't continue.") return {};
  std::vector<std::string> lines = {FrameRow(text, 11)};
  if (std::string second = FrameRow(text, 12); !second.empty()) lines.push_back(second);
  return lines;
}

}  // namespace platform
