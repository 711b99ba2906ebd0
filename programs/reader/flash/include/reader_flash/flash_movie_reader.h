// What the player needs to know of a Flash movie before its player shows
// it: whether it is a movie at all, its frame count and rate (the player
// tells no frame numbers, so the frame is counted from these), and the
// frames whose actions stop the movie, so that a movie that stops itself is
// seen to stop.  Movies come from books, so every length in them is checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Qorin {

struct FlashMovieFacts {
  int32_t totalFrames = 0;
  double framesPerSecond = 0;
  // Frames (from 1, ascending) of the main timeline whose actions stop the
  // movie whenever they run; a stop that hangs on a condition, a jump or a
  // function is not counted, as only playing can tell whether it runs.
  std::vector<int32_t> stoppingFrames{};
};

// The facts of a plain ("FWS", its length the size of the bytes), zlib
// ("CWS") or LZMA ("ZWS") movie; nothing when the bytes are no movie or its
// header cannot be read.  A packed movie whose data ends early is read as
// far as it goes, as players do.
std::optional<FlashMovieFacts> ReadFlashMovie(std::string_view bytes);

}  // namespace Qorin
