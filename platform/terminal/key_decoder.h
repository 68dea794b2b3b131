// The key decoder: the bytes a terminal sends for keys, turned into the PC's keys.
//
// A pure state machine, fed with whatever bytes arrive; it keeps a partial sequence
// until the rest comes. An ordinary key is its code page 437 character (UTF-8 letters
// that the code page has are mapped to it); an extended key is its BIOS scan code.
//
// Understood: the xterm forms (CSI and SS3, with the modifier parameter m, where m - 1
// has 1 for Shift, 2 for Alt, 4 for Ctrl, 8 for Meta taken as Alt), the VT220 forms
// `CSI n ~`, the rxvt forms (`CSI n ^` Ctrl, `CSI n $` Shift, `CSI n @` Ctrl-Shift,
// `ESC O a`-`d` Ctrl-arrows, `CSI a`-`d` Shift-arrows, `CSI 25~`-`34~` Shift-F3..F10),
// the Linux console's `CSI [ A`-`E` (F1-F5), modifyOtherKeys (`CSI 27 ; m ; code ~`)
// and CSI-u (`CSI code ; m u`, with the keypad keys of the kitty protocol). A sequence
// the decoder does not know is swallowed whole.
//
// Alt with a letter, digit or punctuation key arrives as ESC and the key; it becomes
// the PC's Alt key (the extended key with the BIOS scan code, Alt-X is 45). ESC with a
// control code, another ESC or a non-ASCII character is an Esc key followed by that key.
// When the modifiers of a key are combined, Alt wins over Ctrl, Ctrl over Shift, as in
// the BIOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::terminal {

class KeyDecoder {
 public:
  enum class Pending {
    kNone,      // nothing half-read
    kEscape,    // an ESC alone: the Esc key, unless more bytes follow at once
    kSequence,  // inside a sequence or a UTF-8 character
  };

  // Decodes the bytes; the keys they complete are appended to `out`.
  void Feed(std::string_view bytes, std::vector<Key>& out);
  // What waits for more bytes.
  Pending pending() const;
  // No further byte came in time: an ESC alone is the Esc key, "ESC [" and "ESC O"
  // are Alt-[ and Alt-O, anything longer that broke off is dropped.
  void Expire(std::vector<Key>& out);
  void Reset();

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kUtf8 };
  void Byte(uint8_t b, std::vector<Key>& out);
  void Ground(uint8_t b, std::vector<Key>& out);
  void FinishCsi(uint8_t final, std::vector<Key>& out);
  void FinishSs3(uint8_t final, std::vector<Key>& out);

  State state_ = State::kGround;
  std::string seq_;        // parameter and intermediate bytes of the sequence so far
  bool linuxF_ = false;    // "CSI [": the next byte names F1-F5
  char32_t utf8_ = 0;      // the character being assembled
  int utf8Left_ = 0;       // continuation bytes still expected
};

// The BIOS scan code of Alt with this ASCII key, or 0 when the PC has none.
uint8_t AltScanCode(uint8_t ascii);

}  // namespace platform::terminal
