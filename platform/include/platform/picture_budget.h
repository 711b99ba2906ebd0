// Whether a picture can be read and drawn within a book's picture budget
// (its ImageCache's bytes), weighed before it is read: a hostile book of a
// few hundred kilobytes may hold a drawing that inflates to a hundred
// megabytes and parses into gigabytes.  Every picture a book draws, from
// an `img`, an `object` or an SVG page, is weighed here first; one over the
// budget is not read, and stands as a picture that cannot be shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumeno {

// About what reading the picture takes at its most: its file (`fileBytes`
// long), and for an SVG drawing the tree the drawing library builds from it
// and the drawing's raster.  `bytes` is the whole file, or its first bytes
// (16 KiB, or all of a shorter file) when it is weighed before it is read:
// the format shows there, and the count of a drawing's elements, which the
// file's length cannot tell, is weighed once the file is read.
size_t pictureReadingCost(std::span<const uint8_t> bytes, size_t fileBytes);

inline bool fitsPictureBudget(std::span<const uint8_t> bytes, size_t fileBytes, size_t budget) {
  return pictureReadingCost(bytes, fileBytes) <= budget;
}

// How much of an unread file pictureReadingCost needs to tell its format.
inline constexpr size_t kPictureHeadBytes = 16384;

}  // namespace lumeno
