// The table of contents of an EPUB or KPC book from the package reader's
// navigation map: its points in document order, each with its depth and its
// target (a content file, maybe followed by "#" and an anchor).
#pragma once

#include "ilvane/epub_reader.h"
#include "reader/costra_nav.h"

namespace Qorin {

// Appends the points of a navigation map (may be null) to `toc`, depth first.
void FillToc(CToc& toc, const EpubNavMap* navMap);

}  // namespace Qorin
