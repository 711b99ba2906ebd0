// An allocator for very large arrays that are filled once, front to back
// (the object list of a long book).  Blocks of 4 MB and more come on huge
// pages (platform/huge_pages.h); smaller blocks from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

#include "platform/huge_pages.h"

namespace lumeno {

template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t count) {
    if (count > size_t(-1) / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = count * sizeof(T);
    if (bytes < kHugeThreshold) return static_cast<T*>(::operator new(bytes));
    void* block = mapHugePageBlock(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* block, size_t count) {
    if (count * sizeof(T) < kHugeThreshold)
      ::operator delete(block);
    else
      unmapHugePageBlock(block, count * sizeof(T));
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }

 private:
  static constexpr size_t kHugeThreshold = 2 * kHugePageBytes;
};

}  // namespace lumeno
