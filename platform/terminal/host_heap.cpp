#include "platform/terminal/host_heap.h"

#include <algorithm>
#include <cstdlib>

namespace platform::terminal {

void* HostHeap::Allocate(std::size_t bytes) {
  void* block = std::malloc(bytes ? bytes : 1);
  if (block) {
    if (blocks_.empty()) blocks_.reserve(64);
    blocks_.push_back(block);
    used_ += bytes;
  }
  return block;
}

void HostHeap::Release(void* block, std::size_t bytes) {
  // From the newest: blocks are mostly given back in the reverse of their order (the
  // labels of a class of thousands of students), and each is then found at once.
  auto it = std::find(blocks_.rbegin(), blocks_.rend(), block);
  if (!block || it == blocks_.rend()) return;
  *it = blocks_.back();
  blocks_.pop_back();
  std::free(block);
  used_ -= bytes <= used_ ? bytes : used_;
}

std::size_t HostHeap::FreeMemory() const {
  constexpr std::size_t kHeap = std::size_t(1) << 30;
  return used_ < kHeap ? kHeap - used_ : 0;
}

void HostHeap::ReleaseAll() {
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
  used_ = 0;
}

}  // namespace platform::terminal
