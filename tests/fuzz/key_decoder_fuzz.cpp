// Fuzzes the key decoder on split input: the bytes a terminal sends, fed whole and fed
// in pieces cut anywhere (inside a sequence, inside a UTF-8 character), give the same
// keys and leave the same thing half-read; when no further byte comes, both give the
// same last keys and nothing stays pending, so the next key reads as itself.
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

using platform::Key;
using platform::terminal::KeyDecoder;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint32_t seed = fuzz::TakeSeed(data, size);
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  KeyDecoder whole, split;
  std::vector<Key> wholeKeys, splitKeys;
  whole.Feed(bytes, wholeKeys);
  for (std::string_view piece : fuzz::Pieces(bytes, seed)) split.Feed(piece, splitKeys);
  fuzz::Check(wholeKeys == splitKeys);
  fuzz::Check(whole.pending() == split.pending());

  whole.Expire(wholeKeys);
  split.Expire(splitKeys);
  fuzz::Check(wholeKeys == splitKeys);
  fuzz::Check(whole.pending() == KeyDecoder::Pending::kNone);
  // Every key is a character or a scan code; an extended key is never 0.
  for (const Key& key : wholeKeys) fuzz::Check(!key.extended || key.code != 0);

  std::vector<Key> next;
  whole.Feed("a", next);
  fuzz::Check(next == std::vector<Key>{Key{false, 'a'}});
  return 0;
}
