// The units a place in a book is counted in, each a type of its own so one
// cannot be passed where another is meant (a page where a reading position
// is wanted was an easy slip while both were plain integers).
//
//   PageIndex         a page of the current layout, from 0.  Made by a
//                     player's layout; it changes with the font, the margins,
//                     the window size and the two-page view, so it is never
//                     stored.
//   MarkablePosition  a reading position: the book-wide index of the first
//                     object of a page, as the engine wrapper answers it
//                     (`GetMarkablePosition`).  It survives a relayout, so
//                     bookmarks, links, search hits and the last-read place
//                     travel in it.  For a PDF book it equals the page.
#pragma once

#include <compare>
#include <cstdint>

namespace Qorin {

struct PageIndex {
  int32_t value = 0;
  auto operator<=>(const PageIndex&) const = default;
};

struct MarkablePosition {
  int32_t value = 0;
  auto operator<=>(const MarkablePosition&) const = default;
};

}  // namespace Qorin
