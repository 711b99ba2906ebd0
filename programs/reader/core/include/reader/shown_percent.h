// How far into the book a person is, as one figure for every place that
// shows it: the page footer while reading and the shelf's progress once the
// book closed (the figure is stored with the last-read place).  It is the
// share of the book that has been on screen, up to the end of the last page
// shown, so the last page (or the last spread) reads 100 in every view and
// a book's first page already counts as read.
#pragma once

#include <cstdint>
#include <string>

#include "reader/reading_units.h"

namespace Qorin {

// `lastShown`: the last page on screen (the right page of a spread) of
// `pageCount`; `afterShown`: the position of the page after it and `total`
// the position after the book's last page, both from the engine wrapper (a
// PDF's pages).  Without pages the figure is 0; without positions it goes
// by pages.  Always within 0 to 100.
double ShownPercent(PageIndex lastShown, int32_t pageCount, MarkablePosition afterShown, MarkablePosition total);

// The footer's form of the figure, "(42.61%)".
std::u16string FooterPercentText(double percent);

}  // namespace Qorin
