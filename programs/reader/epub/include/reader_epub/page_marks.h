// The small marks the EPUB and KPC players draw over their pages: the strip
// between the two pages of a spread, the icon after a memo and the badge of
// a book for adults.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace Qorin {

struct TavikFactory;

// The page colour of a background name: "white", "dgray", "black" or the
// default paper tone for any other name.
COLORREF PageBackgroundColour(std::u16string_view name);

// A 40-pixel strip over the whole height of `pageRect`, centred between the
// two pages, shaded for the page background `background`.
void DrawSpreadDivider(HDC dc, const RECT& pageRect, std::u16string_view background);
// A 14 x 15 note icon with its top-left corner at `at`.
void DrawMemoIcon(HDC dc, POINT at);
// White text on red saying the book is not for readers under 19.
void DrawAdultBadge(HDC dc, const RECT& badge, TavikFactory* fonts);

}  // namespace Qorin
