// Highlights (scraps), the selection box and the text of an object range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render_object.h"

namespace Qorin {

// The text of [first, end): texts of the boxes it touches, an image as its
// src, "\n" after the last box of a line that ends a paragraph.
std::u16string scrapText(PageLayout& layout, int32_t first, int32_t end);

// Paints [first, end) over the page shown for the document (the one drawn
// last, else the page holding `first`) into `area`.
void drawSelection(EpubRender& render, LoadedDocument& loaded, HDC dc, const RECT& area, int32_t first, int32_t end,
                   COLORREF color, int32_t alpha);

}  // namespace Qorin
