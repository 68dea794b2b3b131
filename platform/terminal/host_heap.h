// The program's heap on the host: the blocks it holds, and how much.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::terminal {

// As on DOS, whatever a program still holds when it ends goes back with it; a block
// given back twice, or never handed out, is left alone.
class HostHeap {
 public:
  void* Allocate(std::size_t bytes);
  void Release(void* block, std::size_t bytes);
  // The host's heap has no small limit: a large fixed figure less what is in use.
  std::size_t FreeMemory() const;
  void ReleaseAll();

 private:
  // A program holds a block for each student's label, the view and the read buffer: a
  // list searched from its end is quicker than a hash table, and needs no node per
  // block.
  std::vector<void*> blocks_;
  std::size_t used_ = 0;
};

}  // namespace platform::terminal
