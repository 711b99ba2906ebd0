// Placing pages in two-page spreads: a page that asks for the left or right
// side of a spread gets a blank page before it when it would land on the
// other side, and a pre-paginated page shown alone (centred, or in a book or
// item whose spread is "none") starts a spread and has it to itself.  In
// one-page view no blank page is made.
#include <algorithm>

#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {

namespace {

bool standsAlone(const EpubReader& reader, const EpubSpineItem& item) {
  return item.rendition.alone || (item.rendition.aloneInPortrait && reader.portraitWindow);
}

}  // namespace

void placeSpreads(EpubReader& reader) {
  // Blank pages are placed only for pages that ask for a side or a spread
  // of their own, in two-page view; a book without them is never walked.
  if (!(reader.twoPageSpreads && reader.placesSpreads) && reader.counts.blankPages() == 0) return;
  int32_t page = 0;
  for (size_t index = 0; index < reader.items.size(); ++index) {
    EpubSpineItem& item = reader.items[index];
    item.blankBefore = 0;
    item.blankAfter = 0;
    if (reader.twoPageSpreads && item.pageCount > 0) {
      // Spreads start at even book pages; their first page is the left one
      // unless pages run right to left.
      const bool firstOfSpread = page % 2 == 0;
      const SpreadSide first = reader.spreadsRightToLeft ? SpreadSide::Right : SpreadSide::Left;
      const SpreadSide second = reader.spreadsRightToLeft ? SpreadSide::Left : SpreadSide::Right;
      const SpreadSide side = item.rendition.side;
      const bool alone = standsAlone(reader, item);
      if (alone || side == first)
        item.blankBefore = firstOfSpread ? 0 : 1;
      else if (side == second)
        item.blankBefore = firstOfSpread ? 1 : 0;
      if (alone) item.blankAfter = item.pageCount % 2;
    }
    recordItem(reader, index);
    page += bookPagesOf(item);
  }
}

}  // namespace ilvane

using namespace ilvane;

LUMENO_API void EpubReader_setSpreads(EpubReader* reader, uint8_t twoPages, uint8_t rightToLeft, uint8_t portrait) {
  if (!reader) return;
  lumeno::guarded([&] {
    std::lock_guard guard(reader->lock);
    reader->twoPageSpreads = twoPages != 0;
    reader->spreadsRightToLeft = rightToLeft != 0;
    reader->portraitWindow = portrait != 0;
    recountPages(*reader);
  });
}

LUMENO_API uint8_t EpubReader_isPageAlone(EpubReader* reader, int32_t page) {
  if (!reader) return 0;
  return lumeno::guarded(uint8_t(0), [&] {
    std::lock_guard guard(reader->lock);
    PageLocation location;
    if (!reader->twoPageSpreads || !locatePage(*reader, page, location)) return uint8_t(0);
    const EpubSpineItem& item = reader->items[location.item];
    return uint8_t(standsAlone(*reader, item) && location.pageInItem >= 0 && location.pageInItem < item.pageCount);
  });
}

LUMENO_API int32_t EpubReader_getBlankPagesBefore(EpubReader* reader, int32_t page) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    std::lock_guard guard(reader->lock);
    if (reader->counts.blankPages() == 0) return 0;
    int32_t blanks = 0, start = 0;
    for (const EpubSpineItem& item : reader->items) {
      if (start >= page) break;
      // The item's pages from start: its blanks before, its own, its blanks after.
      const int32_t within = page - start;
      blanks += std::min(within, item.blankBefore);
      blanks += std::clamp(within - item.blankBefore - item.pageCount, 0, item.blankAfter);
      start += bookPagesOf(item);
    }
    return blanks;
  });
}

LUMENO_API uint8_t EpubReader_getFixedPageSize(EpubReader* reader, int32_t page, SIZE* size) {
  if (!reader || !size) return 0;
  return lumeno::guarded(uint8_t(0), [&] {
    std::lock_guard guard(reader->lock);
    PageLocation location;
    if (!locatePage(*reader, page, location)) return uint8_t(0);
    const EpubSpineItem& item = reader->items[location.item];
    if (!item.rendition.prePaginated || location.pageInItem < 0 || location.pageInItem >= item.pageCount)
      return uint8_t(0);
    return uint8_t(EpubRender_getFixedPageSize(reader->engine, item.path.c_str(), size));
  });
}
