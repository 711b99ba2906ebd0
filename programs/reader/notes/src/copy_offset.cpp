// The stored form of a place in a repeated content file (see copy_offset.h).
#include "reader_notes/copy_offset.h"

namespace Qorin {

int32_t StoredCopyOffset(CopyOffset place) {
  if (place.copy <= 0 || place.copy > kLastStoredCopy || place.offset.value < 0 ||
      place.offset.value >= kCopyStride)
    return place.offset.value;
  return place.copy * kCopyStride + place.offset.value;
}

CopyOffset ReadCopyOffset(int32_t stored) {
  if (stored < kCopyStride) return {0, Utf8Offset{stored}};
  return {stored / kCopyStride, Utf8Offset{stored % kCopyStride}};
}

}  // namespace Qorin
