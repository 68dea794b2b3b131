/*
 * Turns terminal bytes into Key values one byte at a time, with state_ choosing how the next byte
 * is read. Feed hands the bytes to Byte, which passes ordinary ones to Ground and gathers
 * parameters in seq_ until a final byte calls FinishCsi or FinishSs3. These split the parameters
 * with Params and go on to PushSpecial for named keys or PushCodedKey for keys given by number.
 * State lasts between calls of Feed, so a sequence may arrive in pieces; Expire settles one whose
 * rest does not come.
 */
#include "platform/terminal/key_decoder.h"

#include "platform/cp437.h"

namespace platform::terminal {

namespace {

constexpr std::size_t kMaxSequence = 64;

// The special keys and their scan codes plain, with Shift, with Ctrl and with Alt.
enum Special {
  // The order matters: each value is the row of its key in kCodes, and F1 to F5 must stay adjacent
  // because the Linux console form counts up from kF1. kNoSpecial has no row.
  kUp, kDown, kRight, kLeft, kHome, kEnd, kPgUp, kPgDn, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kNoSpecial,
};

struct Codes {
  uint8_t plain, shift, ctrl, alt;
};

// Rows follow the order of Special; the F1 row {59, 84, 94, 104} makes Ctrl-F1 scan code 94.
constexpr Codes kCodes[] = {
    {72, 72, 141, 152},  {80, 80, 145, 160},  {77, 77, 116, 157},  {75, 75, 115, 155},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},  {59, 84, 94, 104},   {60, 85, 95, 105},
    {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},   {64, 89, 99, 109},
    {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The modifier bits of an xterm parameter m (m - 1: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// A missing or zero parameter means no modifiers; 5 gives 4, Ctrl alone, and 6 gives 5, Ctrl with
// Shift.
int ModsOf(int m) { return m >= 1 ? m - 1 : 0; }

Key Ext(uint8_t code) { return Key{true, code}; }
Key Plain(uint8_t code) { return Key{false, code}; }

void PushSpecial(Special s, int mods, std::vector<Key>& out) {
  // Must come before the lookup, since kNoSpecial would index past the last row of kCodes.
  if (s == kNoSpecial) return;
  const Codes& c = kCodes[s];
  if (mods & (kAlt | kMeta))
    out.push_back(Ext(c.alt));
  else if (mods & kCtrl)
    out.push_back(Ext(c.ctrl));
  else if (mods & kShift)
    out.push_back(Ext(c.shift));
  else
    out.push_back(Ext(c.plain));
}

// The key of `CSI n ~` (and of rxvt's `^`, `$`, `@` endings); rxvt's Shift-F3..F10
// bring their own Shift.
Special TildeKey(int n, int& mods) {
  switch (n) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: return kF1;
    case 12: return kF2;
    case 13: return kF3;
    case 14: return kF4;
    case 15: return kF5;
    case 17: return kF6;
    case 18: return kF7;
    case 19: return kF8;
    case 20: return kF9;
    case 21: return kF10;
    case 23: return kF11;
    case 24: return kF12;
    default: break;
  }
  // These numbers already mean a shifted key, so Shift is added to the caller's mods: 25 becomes
  // F3 with Shift, scan code 86.
  static const struct {
    int n;
    Special key;
  } kRxvtShifted[] = {{25, kF3}, {26, kF4}, {28, kF5}, {29, kF6},
                      {31, kF7}, {32, kF8}, {33, kF9}, {34, kF10}};
  for (const auto& e : kRxvtShifted)
    if (e.n == n) {
      mods |= kShift;
      return e.key;
    }
  return kNoSpecial;
}

Special LetterKey(uint8_t final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF2;
    case 'R': return kF3;
    case 'S': return kF4;
    default: return kNoSpecial;
  }
}

// A key given by its character and modifiers (CSI-u and modifyOtherKeys).
void PushCodedKey(long code, int mods, std::vector<Key>& out) {
  bool alt = mods & (kAlt | kMeta), ctrl = mods & kCtrl, shift = mods & kShift;
  // The keypad keys of the kitty keyboard protocol.
  if (code >= 57399 && code <= 57408) return out.push_back(Plain(static_cast<uint8_t>('0' + code - 57399)));
  switch (code) {
    case 57409: return out.push_back(Plain('.'));
    case 57410: return out.push_back(Plain('/'));
    case 57411: return out.push_back(Plain('*'));
    case 57412: return out.push_back(Plain('-'));
    case 57413: return out.push_back(Plain('+'));
    // Keypad Enter goes on to the next switch as code 13 instead of returning, so Ctrl still turns
    // it into 10.
    case 57414: code = 13; break;
    case 57415: return out.push_back(Plain('='));
    case 57416: return out.push_back(Plain(','));
    case 57417: return PushSpecial(kLeft, mods, out);
    case 57418: return PushSpecial(kRight, mods, out);
    case 57419: return PushSpecial(kUp, mods, out);
    case 57420: return PushSpecial(kDown, mods, out);
    case 57421: return PushSpecial(kPgUp, mods, out);
    case 57422: return PushSpecial(kPgDn, mods, out);
    case 57423: return PushSpecial(kHome, mods, out);
    case 57424: return PushSpecial(kEnd, mods, out);
    case 57425: return PushSpecial(kIns, mods, out);
    case 57426: return PushSpecial(kDel, mods, out);
    default: break;
  }
  switch (code) {
    case 13: return out.push_back(Plain(ctrl ? 10 : 13));  // Ctrl-Enter is 10
    case 10: return out.push_back(Plain(10));
    case 9:
      if (shift) return out.push_back(Ext(15));
      if (ctrl) return out.push_back(Ext(148));
      if (alt) return out.push_back(Ext(165));
      return out.push_back(Plain(9));
    case 27: return out.push_back(Plain(27));
    case 8: case 127: return out.push_back(Plain(8));
    default: break;
  }
  if (code >= 0x20 && code < 0x7F) {
    uint8_t c = static_cast<uint8_t>(code);
    // With Alt the function ends here even when there is no scan code: the key is dropped, not
    // typed as its plain character.
    if (alt) {
      if (uint8_t scan = AltScanCode(c)) out.push_back(Ext(scan));
      return;
    }
    if (ctrl) {
      if (c >= 'a' && c <= 'z') return out.push_back(Plain(static_cast<uint8_t>(c - 'a' + 1)));
      // Keeps the low five bits, as a terminal does for Ctrl: 'C' (43h) becomes 3 and '[' (5Bh)
      // becomes 27.
      if (c >= '@' && c <= '_') return out.push_back(Plain(static_cast<uint8_t>(c & 0x1F)));
      if (c == ' ') return out.push_back(Plain(' '));
      if (c == '2') return out.push_back(Ext(3));
      if (c == '6') return out.push_back(Plain(30));
      if (c == '-') return out.push_back(Plain(31));
      return;  // the PC has no Ctrl form of this key
    }
    if (shift && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    return out.push_back(Plain(c));
  }
  if (code >= 0x80 && code <= 0x10FFFF) {
    // A negative result means that the code page lacks the character, and the key is dropped.
    int cp = UnicodeToCp437(static_cast<char32_t>(code));
    if (cp >= 0) out.push_back(Plain(static_cast<uint8_t>(cp)));
  }
}

// The numbers of a sequence's parameters: "1;5" gives 1 and 5; an empty one is 0;
// a sub-parameter after ':' is left out.
std::vector<long> Params(const std::string& seq) {
  std::vector<long> params;
  long value = 0;
  bool sub = false;
  for (char ch : seq) {
    if (ch >= '0' && ch <= '9') {
      // Digits are ignored once the value has eight of them, so it stays at or below 99999999 and
      // fits the callers' casts to int.
      if (!sub && value < 10000000) value = value * 10 + (ch - '0');
    } else if (ch == ';') {
      params.push_back(value);
      value = 0;
      sub = false;
    } else if (ch == ':') {
      sub = true;
    }
  }
  // Pushed even for an empty string, so the result has at least one element and callers can read
  // p[0] without a test.
  params.push_back(value);
  return params;
}

}  // namespace

uint8_t AltScanCode(uint8_t ascii) {
  // Letters in a keyboard row have consecutive scan codes, so a row's first code plus the position
  // gives the answer: 'x' is at position 1 of the third row, 44 + 1 = 45.
  static const char kRows[][14] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const uint8_t kFirst[] = {16, 30, 44};
  uint8_t c = ascii;
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r)
    for (int i = 0; kRows[r][i]; ++i)
      if (kRows[r][i] == c) return static_cast<uint8_t>(kFirst[r] + i);
  // The digit row, plain and shifted: Alt-1 .. Alt-0 are 120-129, Alt-- 130, Alt-= 131.
  static const char kDigits[] = "1234567890-=";
  static const char kShiftedDigits[] = "!@#$%^&*()_+";
  // Both strings share one index, so the two characters of a key must stay at the same position:
  // '2' and '@' are both at 1 and give 121.
  for (int i = 0; kDigits[i]; ++i)
    if (kDigits[i] == c || kShiftedDigits[i] == c) return static_cast<uint8_t>(120 + i);
  static const struct {
    char plain, shifted;
    uint8_t scan;
  } kPunct[] = {{'[', '{', 26}, {']', '}', 27}, {';', ':', 39}, {'\'', '"', 40},
                {'`', '~', 41}, {'\\', '|', 43}, {',', '<', 51}, {'.', '>', 52}, {'/', '?', 53}};
  for (const auto& p : kPunct)
    if (p.plain == c || p.shifted == c) return p.scan;
  return 0;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  seq_.clear();
  linuxF_ = false;
  // utf8_ may keep its old value, because Ground overwrites it at the next lead byte.
  utf8Left_ = 0;
}

KeyDecoder::Pending KeyDecoder::pending() const {
  switch (state_) {
    case State::kGround: return Pending::kNone;
    case State::kEsc: return Pending::kEscape;
    // This includes "ESC [" and "ESC O" with nothing after them, which Expire still turns into
    // keys.
    default: return Pending::kSequence;
  }
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<Key>& out) {
  for (char ch : bytes) Byte(static_cast<uint8_t>(ch), out);
}

void KeyDecoder::Expire(std::vector<Key>& out) {
  switch (state_) {
    case State::kEsc: out.push_back(Plain(27)); break;
    case State::kCsi:
      // Only a bare "ESC [" counts as Alt-[ (scan code 26); once a parameter or a second '[' has
      // come, the Reset below drops it all.
      if (seq_.empty() && !linuxF_) out.push_back(Ext(AltScanCode('[')));
      break;
    case State::kSs3:
      if (seq_.empty()) out.push_back(Ext(AltScanCode('o')));
      break;
    default: break;
  }
  Reset();
}

// Handles a byte outside any sequence. It sets state_ only when the byte starts something longer,
// so callers must have put the state back to kGround first.
void KeyDecoder::Ground(uint8_t b, std::vector<Key>& out) {
  if (b == 0x1B) {
    state_ = State::kEsc;
  } else if (b == 0x7F || b == 0x08) {
    out.push_back(Plain(8));
  } else if (b == 0x00) {
    out.push_back(Ext(3));  // Ctrl-@ (Ctrl-2 on the PC)
  } else if (b < 0x80) {
    out.push_back(Plain(b));  // Ctrl-C, Ctrl-Z and the rest are plain keys
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    // The lead byte tells how many bytes follow and how many of its own bits count: C3h leaves 1
    // to come and gives 3, and a following A9h makes (3 << 6) | 29h = E9h.
    utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    utf8_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
  }
  // Other bytes above 127 cannot start a UTF-8 character: dropped.
}

void KeyDecoder::Byte(uint8_t b, std::vector<Key>& out) {
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      return;

    case State::kEsc:
      // '[' and 'O' open sequences, so Alt with either can't be told yet and is left to Expire; a
      // lower-case 'o' becomes its Alt key at once.
      if (b == '[') {
        state_ = State::kCsi;
        seq_.clear();
        // Needed here because the branch that reads the F1-F5 letter returns with the flag still
        // set; otherwise the next CSI would be taken for that form.
        linuxF_ = false;
      } else if (b == 'O') {
        state_ = State::kSs3;
        seq_.clear();
      } else if (b == 0x1B) {
        // The state stays kEsc, so ESC ESC [ A gives Esc and then Up.
        out.push_back(Plain(27));  // the second ESC starts anew
      } else if (b >= 0x20 && b < 0x7F) {
        state_ = State::kGround;
        if (uint8_t scan = AltScanCode(b)) out.push_back(Ext(scan));
      } else {
        state_ = State::kGround;
        out.push_back(Plain(27));
        Ground(b, out);
      }
      return;

    case State::kCsi:
      if (linuxF_) {
        state_ = State::kGround;
        // 'B' gives kF1 + 1, which is F2; a byte outside A-E is swallowed.
        if (b >= 'A' && b <= 'E') PushSpecial(static_cast<Special>(kF1 + (b - 'A')), 0, out);
        return;
      }
      // Must be tested before the final bytes, since '[' lies in their range and would end the
      // sequence.
      if (seq_.empty() && b == '[') {
        linuxF_ = true;
        return;
      }
      if ((b >= 0x30 && b <= 0x3F) || (b >= 0x20 && b <= 0x2F && b != '$')) {
        // Past the limit the bytes are still consumed but not stored, so a long sequence cannot
        // grow seq_ or spill over as typed keys.
        if (seq_.size() < kMaxSequence) seq_ += static_cast<char>(b);
        return;
      }
      // '$' counts as a final byte here, and is kept out of the range above, because rxvt ends its
      // Shift forms with it.
      if ((b >= 0x40 && b <= 0x7E) || b == '$') {
        state_ = State::kGround;
        FinishCsi(b, out);
        // Cleared only afterwards, because FinishCsi reads the parameters from seq_.
        seq_.clear();
        return;
      }
      // A control code or a high byte inside a sequence breaks it off; the sequence is
      // dropped and the byte counts on its own.
      Reset();
      Ground(b, out);
      return;

    case State::kSs3:
      if ((b >= '0' && b <= '9') || b == ';') {
        if (seq_.size() < kMaxSequence) seq_ += static_cast<char>(b);
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        state_ = State::kGround;
        FinishSs3(b, out);
        seq_.clear();
        return;
      }
      Reset();
      Ground(b, out);
      return;

    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        Reset();  // a broken character is dropped
        Ground(b, out);
        return;
      }
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) {
        state_ = State::kGround;
        int cp = UnicodeToCp437(utf8_);
        if (cp >= 0) out.push_back(Plain(static_cast<uint8_t>(cp)));
      }
      return;
  }
}

void KeyDecoder::FinishCsi(uint8_t final, std::vector<Key>& out) {
  // Replies and reports with a private marker ("CSI ? ...") are no keys.
  if (!seq_.empty() && (seq_[0] == '<' || seq_[0] == '=' || seq_[0] == '>' || seq_[0] == '?'))
    return;
  for (char ch : seq_)
    if (ch >= 0x20 && ch <= 0x2F) return;  // intermediate bytes: not a key
  std::vector<long> p = Params(seq_);
  // The second parameter holds the modifiers: "CSI 1;5A" gives 4, Ctrl, and so Ctrl-Up, 141.
  int mods = p.size() >= 2 ? ModsOf(static_cast<int>(p[1])) : 0;
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
    case 'P': case 'Q': case 'R': case 'S':
      return PushSpecial(LetterKey(final), mods, out);
    case 'a': return PushSpecial(kUp, kShift, out);  // rxvt's Shift-arrows
    case 'b': return PushSpecial(kDown, kShift, out);
    case 'c': return PushSpecial(kRight, kShift, out);
    case 'd': return PushSpecial(kLeft, kShift, out);
    case 'Z': return out.push_back(Ext(15));  // Shift-Tab
    case 'u': return PushCodedKey(p[0], mods, out);
    case '~':
      // Here the key's code is the third parameter: "CSI 27;5;13~" is Ctrl-Enter and gives 10.
      if (p[0] == 27 && p.size() >= 3) return PushCodedKey(p[2], mods, out);
      break;
    case '^': mods |= kCtrl; break;
    case '$': mods |= kShift; break;
    case '@': mods |= kCtrl | kShift; break;
    default: return;
  }
  // Kept apart from the push because TildeKey may add Shift to mods, which must happen before mods
  // is passed on.
  Special s = TildeKey(static_cast<int>(p[0]), mods);
  PushSpecial(s, mods, out);
}

void KeyDecoder::FinishSs3(uint8_t final, std::vector<Key>& out) {
  std::vector<long> p = Params(seq_);
  // Takes the last parameter, so "ESC O 5 P" and "ESC O 1;5 P" both mean Ctrl-F1.
  int mods = seq_.empty() ? 0 : ModsOf(static_cast<int>(p.back()));
  switch (final) {
    case 'a': return PushSpecial(kUp, kCtrl, out);  // rxvt's Ctrl-arrows
    case 'b': return PushSpecial(kDown, kCtrl, out);
    case 'c': return PushSpecial(kRight, kCtrl, out);
    case 'd': return PushSpecial(kLeft, kCtrl, out);
    case 'M': return out.push_back(Plain((mods & kCtrl) ? 10 : 13));  // keypad Enter
    case 'j': return out.push_back(Plain('*'));
    case 'k': return out.push_back(Plain('+'));
    case 'l': return out.push_back(Plain(','));
    case 'm': return out.push_back(Plain('-'));
    case 'n': return out.push_back(Plain('.'));
    case 'o': return out.push_back(Plain('/'));
    case 'X': return out.push_back(Plain('='));
    default: break;
  }
  // The keypad digits run from 'p' for 0 to 'y' for 9, so 's' gives '3'.
  if (final >= 'p' && final <= 'y') return out.push_back(Plain(static_cast<uint8_t>('0' + final - 'p')));
  PushSpecial(LetterKey(final), mods, out);
}

}  // namespace platform::terminal
