#include "platform/terminal/host_heap.h"

#include <gtest/gtest.h>

namespace platform::terminal {
namespace {

// What the program holds is counted; a block given back twice, or one the heap never
// handed out, is left alone and counts nothing; at the end everything goes back.
TEST(HostHeapTest, CountsTheBlocksItHandedOut) {
  HostHeap heap;
  const std::size_t all = heap.FreeMemory();
  std::vector<void*> labels;
  for (int i = 0; i < 100; ++i) labels.push_back(heap.Allocate(41));
  void* view = heap.Allocate(37000);
  EXPECT_EQ(heap.FreeMemory(), all - 100 * 41 - 37000);

  for (void* label : labels) heap.Release(label, 41);  // in the order they came
  EXPECT_EQ(heap.FreeMemory(), all - 37000);
  heap.Release(labels[7], 41);  // again
  int stranger = 0;
  heap.Release(&stranger, 41);
  heap.Release(nullptr, 41);
  EXPECT_EQ(heap.FreeMemory(), all - 37000);

  heap.Release(view, 37000);
  EXPECT_EQ(heap.FreeMemory(), all);
  EXPECT_NE(heap.Allocate(0), nullptr);  // an empty block is still a block
  heap.Allocate(500);
  heap.ReleaseAll();
  EXPECT_EQ(heap.FreeMemory(), all);
}

}  // namespace
}  // namespace platform::terminal
