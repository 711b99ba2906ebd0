// An allocator for very large arrays that are filled once, front to back
// (the object list of a long book).  Blocks of 4 MB and more are aligned to
// 2 MB and offered to the kernel for transparent huge pages, so filling
// them takes one page fault per 2 MB instead of one per 4 KB; smaller
// blocks come from the ordinary heap.  Where huge pages are off, the advice
// is ignored and the block behaves as any other.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace lumeno {

template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
    if (bytes < kHugeThreshold) return static_cast<T*>(::operator new(bytes));
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (!block) throw std::bad_alloc();
    madvise(block, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(block);
  }

  void deallocate(T* block, size_t count) {
    if (count * sizeof(T) < kHugeThreshold)
      ::operator delete(block);
    else
      std::free(block);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr size_t kHugePage = size_t(2) << 20;
  static constexpr size_t kHugeThreshold = size_t(4) << 20;
};

}  // namespace lumeno
