// The memory one MuPDF context allocates from.  A page's first drawing
// unpacks its fonts and pictures into buffers of several megabytes that are
// written once, front to back (an embedded Korean font is 4-8 MB); fresh
// memory costs a page fault per 4 KB, so blocks of a huge page and more are
// mapped on huge pages (platform/huge_pages.h), the rest comes from the heap.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

extern "C" {
#include <mupdf/fitz.h>
}

namespace Qorin {

class MuPDFMemory {
 public:
  MuPDFMemory() = default;
  MuPDFMemory(const MuPDFMemory&) = delete;
  MuPDFMemory& operator=(const MuPDFMemory&) = delete;
  // Releases the large blocks the context left (a context frees its own;
  // this covers one dropped without freeing).
  ~MuPDFMemory();

  // The allocator to make the context with; valid while this object lives,
  // which must be longer than the context's.
  const fz_alloc_context* allocator() const { return &allocator_; }

 private:
  struct Block {
    void* start;
    size_t bytes;
  };

  static void* allocate(void* self, size_t bytes);
  static void* reallocate(void* self, void* old, size_t bytes);
  static void release(void* self, void* block);

  void* mapBlock(size_t bytes);
  // The block's entry when `start` is one of the large blocks.
  std::vector<Block>::iterator find(void* start);

  std::mutex mutex_;
  std::vector<Block> blocks_;
  fz_alloc_context allocator_{this, &MuPDFMemory::allocate, &MuPDFMemory::reallocate, &MuPDFMemory::release};
};

}  // namespace Qorin
