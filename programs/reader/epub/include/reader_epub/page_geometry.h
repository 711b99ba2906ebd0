// Where an EPUB or KPC book's pages go in the reader's window: the insets
// round the text, the page size the engine lays out for, the boxes pages are
// drawn into, the boxes mouse points are tested against, the footers and the
// memo icons.  Pure arithmetic, shared by both players.
//
// The page bitmap hangs below the window's title band (88 pixels, none in
// the wide view), so drawing works in bitmap coordinates with the band's
// room at the bottom, while points arrive relative to the window's client
// area with the band on top.  The laid-out page width is the width of the
// box it is drawn into, at the first layout and at every relayout, so a
// window sized away and back paginates as it did at first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "reader_epub/epub_engine_wrap.h"

namespace Qorin {

// What of the view settings shapes the pages, with the book's direction.
struct PageShape {
  int32_t heightMargin = 0;
  int32_t widthMargin = 0;
  bool twoPageView = false;
  bool wideView = false;
  bool rightToLeft = false;  // a spread shows its first page on the right
};

struct PageGeometry {
  int32_t topInset;
  int32_t bottomInset;
  int32_t leftInset;
  int32_t rightInset;
  int32_t spreadGap;
  int32_t titleBand;
  bool twoPageView;
  bool rightToLeft;
  // The viewport sizes of the spread's first and second page when both are
  // pre-paginated (a missing second page is zero): such a spread is one
  // picture, its pages meeting at the middle with no gap.
  SIZE fixedPages[2] = {};

  static PageGeometry of(const PageShape& shape);
  bool joinsPages() const { return twoPageView && fixedPages[0].cx > 0 && fixedPages[0].cy > 0; }
  // The page size the engine lays out for, in a client area of that size;
  // never below one pixel.
  SIZE textArea(int32_t clientWidth, int32_t clientHeight) const;
  // The boxes pages are drawn into inside `rect`: one, or the spread's first
  // and second page (left and right, or right and left).
  std::vector<RECT> drawBoxes(const RECT& rect) const;
  // The boxes points are tested against, in client coordinates.
  std::vector<RECT> hitBoxes(int32_t clientWidth, int32_t clientHeight) const;
};

// Whether a book's pages run right to left: its spine says so, or leaves it
// to the reader ("default" or nothing) and the book is in a language
// written right to left.
bool PagesRunRightToLeft(const char16_t* progression, const char16_t* language);

// A text centred on x with its top at y.
struct FooterText {
  int32_t x;
  int32_t y;
  std::u16string text;
};

struct FooterState {
  // The numbers of the pages shown, as a person counts the book's pages
  // (from 1): the page or the spread's first and second page; 0 where a
  // spread's half is blank or past the last page.
  std::array<int32_t, 2> pageNumbers{};
  int32_t pageCount = 0;  // the book's pages, blank halves of spreads not counted
  bool showPercent = false;
  // How far into the book the page or spread shown reaches (`ShownPercent`).
  double percent = 0.0;
  // While content files still wait for their layout the page count is an
  // estimate, and the footer says so ("5 / 약 20").
  bool estimated = false;
};

// The page numbers under the shown page or pages of `rect`: "%d / %d", and
// with the percentage "%d / %d (42.61%)" under the last page shown.  In a
// spread with a blank half, or without its second page, only the page
// shown is numbered, with the percentage.
std::vector<FooterText> Footers(const PageGeometry& geometry, const RECT& rect, const FooterState& state);
// The band of `rect` the footers are drawn in, from their top to the bottom
// of `rect` (the title band's room), across its whole width.
RECT FooterBand(const PageGeometry& geometry, const RECT& rect);

// A note of the book as the players draw it: its kind (3 is a memo) and
// the object range it covers.
struct NoteRange {
  int32_t kind;
  int32_t start;
  int32_t end;
};

// Where memo icons go after a page was drawn: at the bottom-right corner of
// the last rectangle the engine reported for each memo's range, one icon per
// memo and page.
std::vector<POINT> MemoIconSpots(const std::vector<DrawRecord>& records, const std::vector<NoteRange>& notes);

// A link as a click reports it: a web or mail address to hand to the
// desktop whole, or a content file and anchor inside the book.
struct HrefParts {
  bool external = false;
  std::u16string file;
  std::u16string anchor;
};
HrefParts SplitLink(const std::u16string& href);

}  // namespace Qorin
