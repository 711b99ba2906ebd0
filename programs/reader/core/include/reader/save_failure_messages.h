// The reader's messages for a change of the person's reading data that the
// disk did not take; the earlier copy is then still whole.
#pragma once

#include <cstdint>
#include <filesystem>

namespace Qorin {

// A write that failed on its way: told as a full disk.
inline constexpr int32_t kMessagePositionNotSaved = 70;
inline constexpr int32_t kMessageMemoNotSaved = 71;
inline constexpr int32_t kMessageBookmarksNotSaved = 72;
inline constexpr int32_t kMessageHighlightNotSaved = 73;
// The same changes where the place cannot be written at all.
inline constexpr int32_t kMessagePositionNotWritable = 78;
inline constexpr int32_t kMessageMemoNotWritable = 79;
inline constexpr int32_t kMessageBookmarksNotWritable = 80;
inline constexpr int32_t kMessageHighlightNotWritable = 81;

// The message for a change (one of the kMessage…NotSaved) that did not reach
// `place`, the file it is written to: its …NotWritable twin when the place
// cannot be written at all (a read-only disk, a folder without write
// permission), else the change's own; the change's own for an empty place.
int32_t SaveFailureMessage(int32_t notSaved, const std::filesystem::path& place);

}  // namespace Qorin
