// Fresh memory for large buffers that are written whole soon after they are
// made (page surfaces, long object lists).  Touching new memory costs one
// page fault per 4 KB, and a window-sized surface is some 750 of them; a
// block mapped on a 2 MB boundary and offered to the kernel for transparent
// huge pages takes one fault per 2 MB instead.  Where huge pages are off the
// advice is ignored and the block behaves as any other.
#pragma once

#include <cstddef>

namespace lumeno {

// The size from which a block is worth its own mapping: one huge page.
constexpr size_t kHugePageBytes = size_t(2) << 20;

// A zero-filled block of `bytes` starting on a 2 MB boundary; null when the
// mapping fails.  Released with `unmapHugePageBlock` and the same size.
void* mapHugePageBlock(size_t bytes);
void unmapHugePageBlock(void* block, size_t bytes);

// Readies an existing, not yet touched buffer (memory another library
// allocated) for being written whole: its whole huge pages are offered to
// the kernel and all its pages are made present in one call rather than one
// fault each.
void prepareForWriting(void* start, size_t bytes);

}  // namespace lumeno
