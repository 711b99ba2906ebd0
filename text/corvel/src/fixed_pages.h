// Drawing a pre-paginated page: laid out at its own viewport size, it is
// drawn at that size off screen and scaled into the host's area, as large as
// fits with its proportions kept, centred; what lies outside the viewport
// is cut off.
#pragma once

#include <functional>

#include "corvel/epub_render.h"
#include "platform/types.h"

namespace Qorin {

// Where a page of `page` size goes inside `area`.
RECT fitPageInto(SIZE page, const RECT& area);

// The page point under a point of the area a page was drawn into at
// `fitted` (both relative to the area's corner).
POINT pagePointOf(SIZE page, const RECT& fitted, POINT point);

// Runs `draw` on an off-screen page of `page` size and scales the result into
// `area` of dc; the scrap rectangles reported to scrapDraw are scaled alike.
using PageDrawing = std::function<void(HDC dc, const RECT& area, EpubScrapDrawCallback scrapDraw, void* userData)>;
void drawFittedPage(SIZE page, HDC dc, const RECT& area, EpubScrapDrawCallback scrapDraw, void* userData,
                    const PageDrawing& draw);

}  // namespace Qorin
