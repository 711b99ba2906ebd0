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

// Notes that the document's page was drawn into `area`, the page the
// selection box paints over there from now on.
void rememberShownPage(EpubRender& render, const RECT& area, const std::u16string& documentName, int32_t page);

// Paints [first, end) into `area` over the document's page drawn there
// last; nothing when another document's page was drawn there last, and the
// page holding `first` when nothing was drawn there yet.
void drawSelection(EpubRender& render, LoadedDocument& loaded, HDC dc, const RECT& area, int32_t first, int32_t end,
                   COLORREF color, int32_t alpha);

}  // namespace Qorin
