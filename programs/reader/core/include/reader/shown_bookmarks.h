// The bookmarks on the pages a player shows: what the window's bookmark
// mark asks after every page turn, and what the bookmark button takes away.
// The players whose notes a `ReadInfoContext` keeps (EPUB, KPC, PDF) all
// find them here, from the bookmarks the context answers for the pages'
// content files (LoadBookmarksIn), which reads no list from the library.
#pragma once

#include <span>
#include <vector>

#include "reader/costra_nav.h"
#include "reader/read_info_context.h"
#include "reader/reading_notes.h"
#include "reader/reading_units.h"

namespace Qorin {

// The bookmarks whose reading position lies on one of `pages` (pages of the
// engine's current layout, each below its page count), in the context's
// order; none for no pages.
std::vector<BookmarkItem> BookmarksOnPages(ReadInfoContext& notes, COstraNav& engine, std::span<const PageIndex> pages);

}  // namespace Qorin
