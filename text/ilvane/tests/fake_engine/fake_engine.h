// A scripted stand-in for the Corvel layout engine, so the reader's page and
// position arithmetic can be checked exactly, with no fonts or pixels.
//
// It implements every EpubRender_ export.  A document's bytes are a small
// script in UTF-8:
//   - every UTF-16 unit of text is one object ("가" is one object of 3 UTF-8 bytes);
//   - "@" is an image: one object of UTF-8 length 1;
//   - "|" ends a page;
//   - "[name]" places the anchor name on the current page (no object).
// A page also ends after `capacity` objects, capacity = page height divided
// by the pixel number of the font-size text ("10px" by default), so font and
// page-size changes change the page count.  While loading it polls the
// progress callback with (0, 0) and (0, pages so far) and stops at a false
// answer, keeping the pages made so far, as the real engine does.
//
// Point queries read point->x as the object's offset within the page.
// Drawing reports, through the scrap callback, part 2 for every scrap of the
// document that overlaps the page.  Commands (loads, drops, layout changes,
// drawing, scraps, searches and settings) are recorded in a call log.
#pragma once

#include <string>
#include <vector>

#include "corvel/epub_render.h"

namespace fake_engine {

// The commands received, in order, for example "addScrap(OEBPS/b.xhtml,0,20,30)".
std::vector<std::string>& calls();

// The render object made last (null after it was freed or refused), and the settings it
// was made with (its texts copied).
EpubRender* lastRender();
const EpubRenderSettings& settingsOf(const EpubRender* render);
// The language last given with EpubRender_setLanguage.
const std::u16string& languageOf(const EpubRender* render);

}  // namespace fake_engine
