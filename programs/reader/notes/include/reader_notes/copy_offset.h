// The stored form of a place in a content file that the spine lists more
// than once.  The library and the store keep a note as the content file's
// name and a UTF-8 offset in its text; the name stays the real file name,
// and the copy travels in the offset: copy k at offset o is stored as
// k * kCopyStride + o.  Every offset a content file can have lies below the
// stride (a document the engine accepts is at most 16 MiB, and its text's
// UTF-8 at most one and a half times that), so each record stored before
// copies were told apart reads as the first copy, as it always did, and a
// book without repeated content files stores the very same numbers.  A
// fixed stride, rather than one from the file's own text length, keeps the
// copy readable when a later engine counts a file's text differently.
#pragma once

#include <cstdint>

#include "reader/reading_units.h"

namespace Qorin {

struct CopyOffset {
  int32_t copy = 0;
  Utf8Offset offset;
  bool operator==(const CopyOffset&) const = default;
};

inline constexpr int32_t kCopyStride = 1 << 26;
// The last copy whose stored offsets fit the table's 32-bit integers; later
// copies are stored as the first, as they were before copies were told apart.
inline constexpr int32_t kLastStoredCopy = INT32_MAX / kCopyStride;

// The stored integer of a place.
int32_t StoredCopyOffset(CopyOffset place);
// The place of a stored integer; anything below the stride (negative
// numbers from a store included) is an offset in the first copy.
CopyOffset ReadCopyOffset(int32_t stored);

}  // namespace Qorin
