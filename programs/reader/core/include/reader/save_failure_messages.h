// The reader's messages for a change of the person's reading data that the
// disk did not take; the earlier copy is then still whole.
#pragma once

#include <cstdint>

namespace Qorin {

inline constexpr int32_t kMessagePositionNotSaved = 70;
inline constexpr int32_t kMessageMemoNotSaved = 71;
inline constexpr int32_t kMessageBookmarksNotSaved = 72;
inline constexpr int32_t kMessageHighlightNotSaved = 73;

}  // namespace Qorin
