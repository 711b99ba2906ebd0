// A writer of tiny Flash movies for the reader's tests and sample books:
// every frame fills the whole stage with one solid colour, so a picture of
// the playing movie tells which frame shows.  The movie is an uncompressed
// SWF file: a header (stage size, frame rate, frame count), then per frame a
// rectangle shape of that frame's colour placed on one depth, replacing the
// previous frame's, and the frame's end.  A frame may also carry the
// actions a movie uses to stop itself or to load another movie in its place,
// and the movie may be packed as Flash packs movies (zlib or LZMA).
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
  // Frames (from 1) whose actions stop the movie, as a movie's own stop().
  std::vector<int32_t> stoppingFrames{};
  // A movie the first frame loads in place of this one (loadMovieNum(url, 0)).
  std::string replacedBy{};
};

enum class Packing { kZlib, kLzma };

// The bytes of the movie.
std::string WriteColourMovie(const ColourMoviePlan& plan);

// `movie` (an uncompressed movie) packed: "CWS" with zlib, "ZWS" with LZMA.
std::string PackMovie(const std::string& movie, Packing packing);

}  // namespace lumeno::swf
