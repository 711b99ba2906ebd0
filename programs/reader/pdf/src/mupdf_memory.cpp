// MuPDF's memory; see mupdf_memory.h.
//
// MuPDF calls these from C with its own error handling around them: they
// never throw, and a failure is a null result, after which MuPDF frees what
// it can and asks again.
#include "mupdf_memory.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/huge_pages.h"

namespace Qorin {

MuPDFMemory::~MuPDFMemory() {
  for (const Block& block : blocks_) lumeno::unmapHugePageBlock(block.start, block.bytes);
}

std::vector<MuPDFMemory::Block>::iterator MuPDFMemory::find(void* start) {
  return std::find_if(blocks_.begin(), blocks_.end(), [start](const Block& block) { return block.start == start; });
}

void* MuPDFMemory::mapBlock(size_t bytes) {
  void* start = lumeno::mapHugePageBlock(bytes);
  if (!start) return nullptr;
  try {
    blocks_.push_back({start, bytes});
  } catch (...) {
    lumeno::unmapHugePageBlock(start, bytes);
    return nullptr;
  }
  return start;
}

void* MuPDFMemory::allocate(void* self, size_t bytes) {
  if (bytes < lumeno::kHugePageBytes) return std::malloc(bytes);
  MuPDFMemory& memory = *static_cast<MuPDFMemory*>(self);
  std::lock_guard lock(memory.mutex_);
  return memory.mapBlock(bytes);
}

void* MuPDFMemory::reallocate(void* self, void* old, size_t bytes) {
  if (!old) return allocate(self, bytes);
  MuPDFMemory& memory = *static_cast<MuPDFMemory*>(self);
  std::lock_guard lock(memory.mutex_);
  const auto large = memory.find(old);
  if (large == memory.blocks_.end() && bytes < lumeno::kHugePageBytes) return std::realloc(old, bytes);
  // A large block keeps its mapping when it shrinks or still fits.
  if (large != memory.blocks_.end() && bytes <= large->bytes) return old;
  const size_t oldBytes = large != memory.blocks_.end() ? large->bytes : malloc_usable_size(old);
  void* moved = memory.mapBlock(bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, old, std::min(oldBytes, bytes));
  // The new entry may have moved the list: look the old block up again.
  if (const auto stale = memory.find(old); stale != memory.blocks_.end()) {
    lumeno::unmapHugePageBlock(stale->start, stale->bytes);
    memory.blocks_.erase(stale);
  } else {
    std::free(old);
  }
  return moved;
}

void MuPDFMemory::release(void* self, void* block) {
  if (!block) return;
  MuPDFMemory& memory = *static_cast<MuPDFMemory*>(self);
  std::lock_guard lock(memory.mutex_);
  if (const auto large = memory.find(block); large != memory.blocks_.end()) {
    lumeno::unmapHugePageBlock(large->start, large->bytes);
    memory.blocks_.erase(large);
    return;
  }
  std::free(block);
}

}  // namespace Qorin
