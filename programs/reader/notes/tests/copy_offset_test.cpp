// The stored form of places in content files the spine lists more than once.
#include "reader_notes/copy_offset.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

TEST(CopyOffset, LaterCopiesCountOnPastEveryOffsetAndTheFirstKeepsItsNumbers) {
  const struct {
    CopyOffset place;
    int32_t stored;
    CopyOffset readBack;
  } cases[] = {
      {{0, Utf8Offset{0}}, 0, {0, Utf8Offset{0}}},
      {{0, Utf8Offset{4567}}, 4567, {0, Utf8Offset{4567}}},
      {{1, Utf8Offset{0}}, kCopyStride, {1, Utf8Offset{0}}},
      {{2, Utf8Offset{4567}}, 2 * kCopyStride + 4567, {2, Utf8Offset{4567}}},
      {{kLastStoredCopy, Utf8Offset{kCopyStride - 1}}, INT32_MAX, {kLastStoredCopy, Utf8Offset{kCopyStride - 1}}},
      // Past what the table's integers hold: stored as the first copy.
      {{kLastStoredCopy + 1, Utf8Offset{10}}, 10, {0, Utf8Offset{10}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StoredCopyOffset(c.place), c.stored) << c.place.copy << " " << c.place.offset.value;
    EXPECT_EQ(ReadCopyOffset(c.stored), c.readBack) << c.stored;
  }
}

TEST(CopyOffset, NumbersStoredBeforeCopiesWereToldApartReadAsTheFirstCopy) {
  for (int32_t stored : {0, 1, 30, 16 << 20, kCopyStride - 1, -1, -300, INT32_MIN})
    EXPECT_EQ(ReadCopyOffset(stored), (CopyOffset{0, Utf8Offset{stored}})) << stored;
}

}  // namespace
}  // namespace Qorin
