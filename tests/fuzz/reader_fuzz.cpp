// Fuzzes the class file reader: any bytes, decoded as the class file's bytes are (each
// encoding setting) or taken raw, under either program's rules and with blocks of many
// sizes, must read without a crash, without a read outside the block, and within the
// limits (or end through the fatal-error screen). The decoding never grows the data,
// never makes a control code that the input did not hold, and leaves a file it does
// not decode byte for byte as it was.
//
// Build: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DBRAX_FUZZ=ON
//        cmake --build build-fuzz --target reader_fuzz
// Run:   build-fuzz/tests/fuzz/reader_fuzz -max_total_time=300 tests/fuzz/corpus
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/frame.h"
#include "fuzz_support.h"
#include "grading/class_reader.h"
#include "grading/class_spelling.h"
#include "platform/class_text.h"
#include "platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A fresh platform for each input, so nothing it records piles up across runs.
  auto fake = std::make_unique<platform::FakePlatform>();
  static grading::ClassData* cls = new grading::ClassData();
  platform::SetCurrent(fake.get());
  console::ResetConsoleState();
  if (size < 1) return 0;
  // The first byte picks the rules, the block size (the smallest block, 128 bytes, up
  // to the largest) and how the bytes are decoded.
  uint8_t control = data[0];
  ++data;
  --size;
  bool checker = control & 1;
  std::string raw(reinterpret_cast<const char*>(data), size);
  platform::ClassText text;
  int decoding = (control >> 4) % 5;  // 0: raw, else auto, cp437, utf-8, cp1252
  if (decoding > 0) {
    static const platform::Encoding kModes[] = {platform::Encoding::kAuto, platform::Encoding::kCp437,
                                                platform::Encoding::kUtf8, platform::Encoding::kCp1252};
    text = platform::DecodeClassText(raw, kModes[decoding - 1]);
    fuzz::Check(text.Bytes.size() <= raw.size());
    fuzz::Check(text.LostCount >= text.LostChars.size());
    for (std::size_t i = 1; i < text.RespelledChars.size(); ++i)
      fuzz::Check(text.RespelledChars[i - 1].Offset < text.RespelledChars[i].Offset);
    if (!text.ReadAsUtf8 && !text.ReadAsCp1252 && !text.ByteOrderMark && !text.LoneReturns)
      fuzz::Check(text.Bytes == raw);
    if (decoding == 2) fuzz::Check(!text.ReadAsUtf8 && !text.ByteOrderMark);
    std::size_t end = text.Bytes.find('\x1a');
    for (std::size_t i = 0; i < text.Bytes.size() && i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(text.Bytes[i]);
      if (c == '\n' && text.LoneReturns) continue;  // a lone run of carriage returns
      if (c < 0x20 || c == 0x7f) fuzz::Check(raw.find(static_cast<char>(c)) != std::string::npos);
    }
    data = reinterpret_cast<const uint8_t*>(text.Bytes.data());
    size = text.Bytes.size();
  }
  static const std::size_t kBlocks[] = {128, 129, 131, 200, 256, 1000, 4096, grading::kMaxBlockSize};
  fake->SetHeapLimit(kBlocks[(control >> 1) % 8] + grading::kBlockSlack);
  grading::ReaderRules rules = checker ? grading::ReaderRules::Checker() : grading::ReaderRules::Grading();

  struct Events : grading::ReadEvents {
    void Field(grading::FieldKind, const std::string& f) override { fuzz::Check(f.size() <= 80); }
    void CommentLine(int n, const std::string& l) override {
      fuzz::Check(n >= 2 && n <= 60 && l.size() <= 80);
    }
  } events;
  try {
    grading::ReadBuffer rb;
    grading::OpenReadBufferMemory(rb, data, size, "FUZZ", rules);
    if (decoding > 0) grading::UseRespelling(rb, text);  // the names' spellings too
    grading::CountingPass(rb, *cls);
    fuzz::Check(cls->TestCount >= 0 && cls->TestCount <= grading::MaxTests());
    fuzz::Check(cls->ClassTitle.size() <= 80);
    grading::ReadingPass(rb, *cls, &events);
    fuzz::Check(checker || cls->StudentCount <= grading::MaxStudents());
    for (int s = 1; s <= std::min(cls->StudentCount, grading::MaxStudents()); ++s) {
      const auto& r = cls->Students[static_cast<std::size_t>(s)];
      fuzz::Check(r.LastName.size() <= 13 && r.FirstName.size() <= 13 && r.Class.size() == 2 &&
            r.Major.size() == 4);
      fuzz::Check(r.LastNameUtf8.size() <= 13 * 4 && r.FirstNameUtf8.size() <= 13 * 4);
    }
    if (rb.CommentsFollow) {
      grading::CommentsPass(rb, *cls, &events);
      fuzz::Check(cls->CommentCount >= 1 && cls->CommentCount <= grading::kMaxComments);
    }
  } catch (const platform::ProgramEnded& e) {
    fuzz::Check(e.code == 1);  // a limit or the memory: the fatal-error screen
  }
  fuzz::Check(fake->HeapInUse() == 0);
  platform::SetCurrent(nullptr);
  return 0;
}
