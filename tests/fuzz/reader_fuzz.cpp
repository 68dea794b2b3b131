// Fuzzes the class file reader: any bytes, under either program's rules and with
// blocks of many sizes, must read without a crash, without a read outside the block,
// and within the limits (or end through the fatal-error screen).
//
// Build: cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DBRAX_FUZZ=ON
//        cmake --build build-fuzz --target reader_fuzz
// Run:   build-fuzz/tests/fuzz/reader_fuzz -max_total_time=300 tests/fuzz/corpus
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "console/frame.h"
#include "grading/class_reader.h"
#include "platform/fake_platform.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // A fresh platform for each input, so nothing it records piles up across runs.
  auto fake = std::make_unique<platform::FakePlatform>();
  static grading::ClassData* cls = new grading::ClassData();
  platform::SetCurrent(fake.get());
  console::ResetConsoleState();
  if (size < 1) return 0;
  // The first byte picks the rules and the block size (the smallest block, 128 bytes,
  // up to the largest).
  uint8_t control = data[0];
  ++data;
  --size;
  bool checker = control & 1;
  static const std::size_t kBlocks[] = {128, 129, 131, 200, 256, 1000, 4096, grading::kMaxBlockSize};
  fake->SetHeapLimit(kBlocks[(control >> 1) % 8] + grading::kBlockSlack);
  grading::ReaderRules rules = checker ? grading::ReaderRules::Checker() : grading::ReaderRules::Grading();

  struct Events : grading::ReadEvents {
    void Field(grading::FieldKind, const std::string& f) override { Check(f.size() <= 80); }
    void CommentLine(int n, const std::string& l) override { Check(n >= 2 && n <= 60 && l.size() <= 80); }
  } events;
  try {
    grading::ReadBuffer rb;
    grading::OpenReadBufferMemory(rb, data, size, "FUZZ", rules);
    grading::CountingPass(rb, *cls);
    Check(cls->TestCount >= 0 && cls->TestCount <= grading::kMaxTests);
    Check(cls->ClassTitle.size() <= 80);
    grading::ReadingPass(rb, *cls, &events);
    Check(checker || cls->StudentCount <= grading::kMaxStudents);
    for (int s = 1; s <= std::min(cls->StudentCount, grading::kMaxStudents); ++s) {
      const auto& r = cls->Students[static_cast<std::size_t>(s)];
      Check(r.LastName.size() <= 13 && r.FirstName.size() <= 13 && r.Class.size() == 2 &&
            r.Major.size() == 4);
    }
    if (rb.CommentsFollow) {
      grading::CommentsPass(rb, *cls, &events);
      Check(cls->CommentCount >= 1 && cls->CommentCount <= grading::kMaxComments);
    }
  } catch (const platform::ProgramEnded& e) {
    Check(e.code == 1);  // a limit or the memory: the fatal-error screen
  }
  Check(fake->HeapInUse() == 0);
  platform::SetCurrent(nullptr);
  return 0;
}
