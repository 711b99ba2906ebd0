// A writer of tiny Flash movies for the reader's tests and sample books:
// every frame fills the whole stage with one solid colour, so a picture of
// the playing movie tells which frame shows.  The movie is an uncompressed
// SWF file: a header (stage size, frame rate, frame count), then per frame a
// rectangle shape of that frame's colour placed on one depth, replacing the
// previous frame's, and the frame's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::swf {

struct ColourMoviePlan {
  int32_t width = 160;   // stage size in pixels
  int32_t height = 120;
  int32_t framesPerSecond = 2;
  // One colour per frame, 0xRRGGBB; the frame count is their number.
  std::vector<uint32_t> frameColours{0xff0000, 0x00c000, 0x0000ff, 0xffc000};
};

// The bytes of the movie.
std::string WriteColourMovie(const ColourMoviePlan& plan);

}  // namespace lumeno::swf
