// The units a place in a book is counted in, each a type of its own so one
// cannot be passed where another is meant (a page where a reading position
// is wanted was an easy slip while both were plain integers).
//
//   PageIndex         a page of the current layout, from 0.  Made by a
//                     player's layout; it changes with the font, the margins,
//                     the window size and the two-page view, so it is never
//                     stored.
//   PageInFile        a page of the current layout counted within its
//                     content file, from 0: the page less the pages before
//                     the file (`GetTotalPageBeforeContent`, the file's first
//                     page).  Stored offsets become pages and back through it
//                     (`GetContentPageAtPosUTF8`, `GetContentObjectIndexUTF8`).
//   MarkablePosition  a reading position: the book-wide index of the first
//                     object of a page, as the engine wrapper answers it
//                     (`GetMarkablePosition`).  It survives a relayout, so
//                     bookmarks, links, search hits and the last-read place
//                     travel in it.  For a PDF book it equals the page.
//   ObjectIndex       an object (a character or a picture) of the book's
//                     text, counted from 0: book-wide where the engine
//                     answers it (`ConvertObjectIndexUTF16`) and in the
//                     ranges of selections and highlights; counted within
//                     its content file where it is turned into a UTF-8
//                     offset (`ConvertObjectIndexUTF8`), after the caller
//                     took away the file's first position.  For a PDF book
//                     it equals the page.
//   Utf8Offset        a byte offset in the UTF-8 form of one content file's
//                     text, made by the engine wrapper
//                     (`GetContentObjectIndexUTF8`, `ConvertObjectIndexUTF8`).
//                     The library stores notes and the last-read place in
//                     it (`mark_position`, `mark_position_end`, plain
//                     integers there), so they come back at the same text
//                     after any relayout.
#pragma once

#include <compare>
#include <cstdint>

namespace Qorin {

struct PageIndex {
  int32_t value = 0;
  auto operator<=>(const PageIndex&) const = default;
};

struct PageInFile {
  int32_t value = 0;
  auto operator<=>(const PageInFile&) const = default;
};

// The page of the layout that is `page` of the content file whose first
// page is `fileStart`, and back.
inline PageIndex operator+(PageIndex fileStart, PageInFile page) { return {fileStart.value + page.value}; }
inline PageInFile operator-(PageIndex page, PageIndex fileStart) { return {page.value - fileStart.value}; }

struct MarkablePosition {
  int32_t value = 0;
  auto operator<=>(const MarkablePosition&) const = default;
};

struct ObjectIndex {
  int32_t value = 0;
  auto operator<=>(const ObjectIndex&) const = default;
};

struct Utf8Offset {
  int32_t value = 0;
  auto operator<=>(const Utf8Offset&) const = default;
};

}  // namespace Qorin
