// Whether a picture can be read and drawn within a book's picture budget
// (its ImageCache's bytes), weighed before it is read: a hostile book of a
// few hundred kilobytes may hold a drawing that inflates to a hundred
// megabytes and parses into gigabytes, or a drawing of a few kilobytes
// holding a picture of gigapixels.  Every picture a book draws, from an
// `img`, an `object` or an SVG page, is weighed here first; one over the
// budget is not read, and stands as a picture that cannot be shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumeno {

// Whether reading the picture takes at most `budget` bytes: its file
// (`fileBytes` long), and for an SVG drawing the tree the drawing library
// builds from it, the drawing's raster and the pictures the drawing holds
// as data: URLs, each of which that library decodes whole.  `bytes` is the
// whole file, or its first bytes (16 KiB, or all of a shorter file) when it
// is weighed before it is read: the format shows there, and the count of a
// drawing's elements and the pictures it holds, which the file's length
// cannot tell, are weighed once the file is read.  A held picture whose
// size cannot be read from its data (a format only the drawing library
// knows, or data it may read otherwise) does not fit.
bool fitsPictureBudget(std::span<const uint8_t> bytes, size_t fileBytes, size_t budget);

// The longest drawing whose reading can fit `budget`: no longer one is
// worth making.
size_t longestDrawingWithin(size_t budget);

// How much of an unread file fitsPictureBudget needs to tell its format.
inline constexpr size_t kPictureHeadBytes = 16384;

}  // namespace lumeno
