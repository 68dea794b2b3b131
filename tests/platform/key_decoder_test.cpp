/*
 * Feeds terminal byte sequences to the key decoder and compares the keys that come out. A key is
 * either a character code or an extended code, and both are turned into text so that a mismatch
 * can be read. Bytes may arrive cut anywhere, so the decoder keeps an unfinished sequence between
 * calls of Feed. Expire is the caller's word that nothing more is coming, and it settles what is
 * still pending.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Key;
using platform::terminal::KeyDecoder;

namespace {

// Expected extended key, such as E(72) for the up arrow.
Key E(uint8_t code) { return Key{true, code}; }
// Expected character key, its code taken from code page 437.
Key C(uint8_t code) { return Key{false, code}; }

// Gives for example "E72 C97 ", so two key lists can be compared as strings and a failure shows
// both.
std::string Show(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys) s += (k.extended ? "E" : "C") + std::to_string(k.code) + " ";
  return s;
}

// Decodes the bytes in one piece and byte by byte; both must give the same keys.
std::vector<Key> Decode(const std::string& bytes) {
  KeyDecoder whole;
  std::vector<Key> keys;
  whole.Feed(bytes, keys);
  KeyDecoder pieces;
  std::vector<Key> keys2;
  // One decoder takes all the single bytes, as its state between the calls is what is being
  // tested.
  for (char ch : bytes) pieces.Feed(std::string(1, ch), keys2);
  EXPECT_EQ(Show(keys), Show(keys2)) << "split into single bytes";
  // Each table entry must be complete in itself; a lone ESC would stay pending and fail here.
  EXPECT_EQ(whole.pending(), KeyDecoder::Pending::kNone) << "left half-read";
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

}  // namespace

TEST(KeyDecoder, TerminalSequences) {
  // The modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So "1;5D" is
  // Ctrl-Left, E(115); "1;7A" is Alt and Ctrl with Up, where Alt wins and gives E(152); and "1;9D"
  // counts Meta as Alt. Some literals are split, as in "\x80" "a", because a hex escape would
  // otherwise swallow the hex digits after it. The NUL needs the std::string constructor, since a
  // plain literal would end there.
  const Case cases[] = {
      // Ordinary keys; Backspace is 8 from 127 or 8; Enter 13; Ctrl-J is Ctrl-Enter 10.
      {"letters", "aZ1 ", {C('a'), C('Z'), C('1'), C(' ')}},
      {"backspace", "\x7f\x08", {C(8), C(8)}},
      {"enter, ctrl-j", "\r\n", {C(13), C(10)}},
      {"ctrl-c, ctrl-z, tab", "\x03\x1a\t", {C(3), C(26), C(9)}},
      {"ctrl-@", std::string(1, '\0'), {E(3)}},
      {"utf-8 letters", "\xc3\xa9\xc3\x9f\xe2\x94\x80", {C(0x82), C(0xE1), C(0xC4)}},
      {"utf-8 outside the code page", "\xe2\x82\xac" "a", {C('a')}},
      {"stray high byte", "\x80" "a", {C('a')}},
      // xterm cursor keys, normal and application mode, with modifiers.
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {E(72), E(80), E(77), E(75)}},
      {"ss3 arrows", "\x1bOA\x1bOD", {E(72), E(75)}},
      {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {E(71), E(79), E(71), E(79)}},
      {"shift arrow is the arrow", "\x1b[1;2A", {E(72)}},
      {"ctrl arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5A\x1b[1;5B", {E(115), E(116), E(141), E(145)}},
      {"alt arrows", "\x1b[1;3A\x1b[1;9D", {E(152), E(155)}},
      {"ctrl home end", "\x1b[1;5H\x1b[1;5F", {E(119), E(117)}},
      {"alt beats ctrl", "\x1b[1;7A", {E(152)}},
      // VT220 forms.
      {"vt220 keys", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
       {E(71), E(82), E(83), E(79), E(73), E(81), E(71), E(79)}},
      {"ctrl page keys", "\x1b[5;5~\x1b[6;5~", {E(132), E(118)}},
      {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {E(59), E(60), E(61), E(62)}},
      {"f1-f4 csi with modifiers", "\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[1;5S", {E(84), E(95), E(106), E(97)}},
      {"f1-f5 vt220", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~", {E(59), E(60), E(61), E(62), E(63)}},
      {"f6-f10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {E(64), E(65), E(66), E(67), E(68)}},
      {"f11 f12", "\x1b[23~\x1b[24~", {E(133), E(134)}},
      {"shift ctrl alt f-keys", "\x1b[15;2~\x1b[21;5~\x1b[17;3~\x1b[24;5~", {E(88), E(103), E(109), E(138)}},
      {"ss3 with modifier", "\x1bO5P\x1bO2S\x1bO3Q", {E(94), E(87), E(105)}},
      // rxvt.
      {"rxvt ctrl", "\x1b[11^\x1b[5^\x1b[7^\x1b[8^", {E(94), E(132), E(119), E(117)}},
      {"rxvt shift", "\x1b[2$\x1b[11$", {E(82), E(84)}},
      {"rxvt shift f3-f10", "\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       {E(86), E(87), E(88), E(89), E(90), E(91), E(92), E(93)}},
      {"rxvt ctrl shift f3", "\x1b[25^", {E(96)}},
      {"rxvt ctrl arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", {E(141), E(145), E(116), E(115)}},
      {"rxvt shift arrows", "\x1b[a\x1b[d", {E(72), E(75)}},
      // The Linux console.
      {"linux f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {E(59), E(60), E(61), E(62), E(63)}},
      // modifyOtherKeys and CSI-u: Ctrl-Enter is 10.
      {"modifyOtherKeys ctrl-enter", "\x1b[27;5;13~", {C(10)}},
      {"modifyOtherKeys shift-enter, ctrl-tab", "\x1b[27;2;13~\x1b[27;5;9~", {C(13), E(148)}},
      {"csi-u ctrl-enter", "\x1b[13;5u", {C(10)}},
      {"csi-u enter, esc, backspace, tab", "\x1b[13u\x1b[27u\x1b[127u\x1b[9;2u", {C(13), C(27), C(8), E(15)}},
      {"csi-u ctrl and alt letters", "\x1b[99;5u\x1b[120;3u\x1b[97;2u", {C(3), E(45), C('A')}},
      {"csi-u keypad", "\x1b[57399u\x1b[57414;5u\x1b[57419u", {C('0'), C(10), E(72)}},
      {"csi-u unicode", "\x1b[233u", {C(0x82)}},
      {"shift-tab", "\x1b[Z", {E(15)}},
      // Alt as ESC and a key.
      {"alt letters and digits", "\x1bx\x1bQ\x1b" "1\x1b" "0", {E(45), E(16), E(120), E(129)}},
      {"esc esc", "\x1b\x1b[A", {C(27), E(72)}},
      {"esc then a control key", "\x1b\r", {C(27), C(13)}},
      {"keypad enter", "\x1bOM", {C(13)}},
      // Unknown sequences are swallowed whole, never typed.
      {"unknown csi", "\x1b[99~a", {C('a')}},
      {"private reply", "\x1b[?1;2ca", {C('a')}},
      {"focus and paste marks", "\x1b[I\x1b[200~b", {C('b')}},
      {"intermediate bytes", "\x1b[2 qc", {C('c')}},
      {"unknown ss3", "\x1bOzd", {C('d')}},
      {"broken off by a control code", "\x1b[1;\x03", {C(3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Decode(c.bytes)), Show(c.keys)) << c.name;
}

TEST(KeyDecoder, LoneEscIsDecidedWhenNothingFollows) {
  KeyDecoder d;
  std::vector<Key> keys;
  // ESC alone may be the Esc key or the start of a sequence, so no key comes out until more bytes
  // or Expire decide it.
  d.Feed("\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::kEscape);
  d.Expire(keys);
  EXPECT_EQ(Show(keys), Show({C(27)}));
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::kNone);

  // A sequence split over two reads is one key.
  keys.clear();
  // The list is cleared before this because the comparison covers everything in it, not only the
  // newest key.
  d.Feed("\x1b[1;", keys);
  EXPECT_EQ(d.pending(), KeyDecoder::Pending::kSequence);
  // Completes "ESC [ 1 ; 5 A", Ctrl-Up.
  d.Feed("5A", keys);
  EXPECT_EQ(Show(keys), Show({E(141)}));

  // A sequence that broke off for good is dropped; "ESC [" alone is Alt-[.
  keys.clear();
  d.Feed("\x1b[1;", keys);
  d.Expire(keys);
  EXPECT_TRUE(keys.empty());
  // The list is still empty from the check above. This also shows that Expire took the decoder
  // back to its start, or the new ESC would join the old remains.
  d.Feed("\x1b[", keys);
  d.Expire(keys);
  EXPECT_EQ(Show(keys), Show({E(26)}));
}

TEST(KeyDecoder, OverlongSequenceIsSwallowed) {
  std::vector<Key> keys;
  KeyDecoder d;
  // The 500 digits are neither typed nor cut short: the sequence still ends at its "~", and the x
  // after it is an ordinary key.
  d.Feed("\x1b[" + std::string(500, '1') + "~x", keys);
  EXPECT_EQ(Show(keys), Show({C('x')}));
}
