// Large blocks on huge-page boundaries, and buffers readied for writing.
#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/huge_page_allocator.h"

namespace lumeno {
namespace {

TEST(HugePages, BlocksAreZeroedAlignedAndWritableToTheirLastByte) {
  // One byte, one byte short of a huge page, exactly one, and a size that ends partway into the
  // second.
  for (size_t bytes : {size_t(1), kHugePageBytes - 1, kHugePageBytes, 3 * kHugePageBytes / 2 + 5}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(mapHugePageBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(uintptr_t(block) % kHugePageBytes, 0u);
    EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; }));
    std::fill(block, block + bytes, 0xA5);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    // Takes the same size that was given when the block was mapped.
    unmapHugePageBlock(block, bytes);
  }
  EXPECT_EQ(mapHugePageBlock(0), nullptr);
  // Rounding this size up to whole pages would wrap around, so it has to be refused.
  EXPECT_EQ(mapHugePageBlock(SIZE_MAX), nullptr);
}

TEST(HugePages, ReadyingABufferForWritingKeepsWhatItAndItsNeighboursHold) {
  // A buffer that does not start or end on a page, between bytes that
  // belong to somebody else.
  std::vector<unsigned char> memory(3 * kHugePageBytes);
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<unsigned char>(i * 7);
  const std::vector<unsigned char> before = memory;
  // Leaves 1234 bytes in front and 3766 behind the buffer. Comparing the whole vector covers these
  // neighbours as well as the buffer itself.
  prepareForWriting(memory.data() + 1234, memory.size() - 5000);
  EXPECT_EQ(memory, before);
  prepareForWriting(memory.data(), 0);
  EXPECT_EQ(memory, before);
}

TEST(HugePages, LargeSurfacesAndListsLiveOnTheirOwnBlocks) {
  // 1024 * 755 pixels of 4 bytes are about 2.9 MB, more than one 2 MB huge page. The 16x16 surface
  // below is checked only for its zeroed content.
  auto surface = Bitmap::create(1024, 755);
  ASSERT_TRUE(surface);
  EXPECT_EQ(uintptr_t(surface->bits()) % kHugePageBytes, 0u);
  EXPECT_EQ(surface->pixel(1023, 754), 0u);
  surface->fill(0xFFFFFFFF);
  EXPECT_EQ(surface->pixel(1023, 754), 0xFFFFFFFFu);
  auto small = Bitmap::create(16, 16);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixel(15, 15), 0u);

  std::vector<uint64_t, HugePageAllocator<uint64_t>> list;
  // The constant serves as an element count here: 2 Mi elements of 8 bytes.
  list.resize(kHugePageBytes);  // 16 MB
  EXPECT_EQ(uintptr_t(list.data()) % kHugePageBytes, 0u);
  list.back() = 7;
  // Shrinking the size alone keeps the capacity; shrink_to_fit then asks for a smaller block,
  // which can send the large one back through the allocator.
  list.resize(10);
  list.shrink_to_fit();
  EXPECT_EQ(list.size(), 10u);
}

}  // namespace
}  // namespace lumeno
