// Large blocks on huge-page boundaries.
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace lumeno {

namespace {

constexpr size_t kPageBytes = 4096;

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* mapHugePageBlock(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePageBytes) return nullptr;
  const size_t length = roundUp(bytes, kPageBytes);
  // Mapped with a huge page's worth of slack, then trimmed to the boundary:
  // the kernel only backs an aligned 2 MB range with a huge page.
  const size_t mapped = length + kHugePageBytes;
  void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  const uintptr_t start = uintptr_t(area);
  const uintptr_t aligned = roundUp(start, kHugePageBytes);
  if (aligned > start) munmap(area, aligned - start);
  const size_t tail = (start + mapped) - (aligned + length);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void unmapHugePageBlock(void* block, size_t bytes) {
  if (block) munmap(block, roundUp(bytes, kPageBytes));
}

void prepareForWriting(void* start, size_t bytes) {
  const uintptr_t begin = uintptr_t(start);
  const uintptr_t hugeFirst = roundUp(begin, kHugePageBytes);
  const uintptr_t hugeEnd = (begin + bytes) / kHugePageBytes * kHugePageBytes;
  if (hugeEnd > hugeFirst) madvise(reinterpret_cast<void*>(hugeFirst), hugeEnd - hugeFirst, MADV_HUGEPAGE);
  // Linux 5.14 and later; an older kernel refuses the advice and the pages
  // fault in as they are written.
  const uintptr_t first = roundUp(begin, kPageBytes);
  const uintptr_t end = (begin + bytes) / kPageBytes * kPageBytes;
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace lumeno
