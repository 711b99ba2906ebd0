// MuPDF's allocator for one context: blocks keep their bytes as they grow
// and shrink across the size from which they are mapped on huge pages.
#include "mupdf_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Qorin {
namespace {

uint8_t Pattern(size_t index, size_t step) { return uint8_t(index * 7 + step); }

// The first of the first `count` bytes that is not step's pattern; `count`
// when all are.
size_t FirstWrongByte(const uint8_t* bytes, size_t count, size_t step) {
  for (size_t i = 0; i < count; ++i)
    if (bytes[i] != Pattern(i, step)) return i;
  return count;
}

TEST(MuPDFMemory, BlocksKeepTheirBytesAcrossTheHugePageSize) {
  constexpr size_t kK = 1024;
  constexpr size_t kM = 1024 * kK;
  // Each row: the sizes one block is given in turn, from no block.
  const std::vector<std::vector<size_t>> rows = {
      {kK, 3 * kM, 5 * kM, kM, 64},  // from the heap to a mapping, larger, smaller
      {4 * kM, 100, 6 * kM},         // a mapping shrunk, then grown past it
      {100, 200, 2 * kM - 1},        // the heap only
  };
  MuPDFMemory memory;
  const fz_alloc_context* alloc = memory.allocator();
  for (const std::vector<size_t>& sizes : rows) {
    void* block = nullptr;
    size_t filled = 0;
    for (size_t step = 0; step < sizes.size(); ++step) {
      block = alloc->realloc(alloc->user, block, sizes[step]);
      ASSERT_NE(block, nullptr) << sizes[step];
      auto* bytes = static_cast<uint8_t*>(block);
      const size_t kept = std::min(filled, sizes[step]);
      if (step > 0) {
        EXPECT_EQ(FirstWrongByte(bytes, kept, step - 1), kept) << sizes[step];
      }
      for (size_t i = 0; i < sizes[step]; ++i) bytes[i] = Pattern(i, step);
      filled = sizes[step];
    }
    alloc->free(alloc->user, block);
  }
  alloc->free(alloc->user, nullptr);
  void* large = alloc->malloc(alloc->user, 3 * kM);
  ASSERT_NE(large, nullptr);
  static_cast<uint8_t*>(large)[3 * kM - 1] = 1;
  alloc->free(alloc->user, large);
}

}  // namespace
}  // namespace Qorin
