// Object positions across the book.  A book object index is an item's own
// object index plus the object counts of the items before it; these exports
// turn book pages into book indexes and back, and convert one item's indexes
// to and from UTF-8 byte offsets, the form positions take towards the store.
//
// Index comparisons are unsigned, so a negative index lies beyond every item.
#include <algorithm>
#include <cstdint>

#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

using EnginePageQuery = int32_t (*)(EpubRender*, const char16_t*, int32_t);

// The book index the engine query answers for book page: page = page count
// gives the book's object count; 0 outside the book.  A blank page holds no
// objects: it stands where its item's own pages start, or end after them.
int32_t bookPosition(EpubReader* reader, int32_t page, EnginePageQuery query) {
  if (!reader || page < 0 || page > reader->totalPageCount) return 0;
  return lumeno::guarded(0, [&] {
    PageLocation at;
    if (!locatePage(*reader, page, at)) return int32_t(reader->counts.objects());
    const EpubSpineItem& item = reader->items[at.item];
    const int32_t own = at.pageInItem;
    if (own >= 0 && own < item.pageCount) return at.objectsBefore + query(reader->engine, item.path.c_str(), own);
    return at.objectsBefore + (own < 0 ? 0 : objectCountOf(item));
  });
}

// The engine query for a page of the item of href; 0 for a page outside it.
int32_t itemPosition(EpubReader* reader, const char16_t* href, int32_t page, EnginePageQuery query) {
  if (!reader || page < 0) return 0;
  return lumeno::guarded(0, [&] {
    EpubSpineItem* item = findCountedItem(*reader, href);
    if (!item || page >= item->pageCount) return 0;
    return query(reader->engine, item->path.c_str(), page);
  });
}

using EnginePageOf = int32_t (*)(EpubRender*, const char16_t*, int32_t);

// The page of the item that draws the position (found by `pageOf`): a
// table row taller than a page draws its cells side by side over its pages,
// so that page is not always the last whose first position is not above it.
// The item's last page for a position past its objects; -1 for an item
// without pages.
int32_t pageHolding(const EpubReader& reader, const EpubSpineItem& item, uint32_t position, EnginePageOf pageOf) {
  if (item.pageCount <= 0 || position > uint32_t(INT32_MAX)) return item.pageCount - 1;
  return std::clamp(pageOf(reader.engine, item.path.c_str(), int32_t(position)), 0, item.pageCount - 1);
}

}  // namespace
}  // namespace ilvane

using namespace ilvane;

LUMENO_API int32_t EpubReader_getMarkablePosition(EpubReader* reader, int32_t page) {
  return bookPosition(reader, page, EpubRender_getObjectIndex);
}

LUMENO_API int32_t EpubReader_getObjectCount(EpubReader* reader, int32_t page) {
  return bookPosition(reader, page, EpubRender_getObjectCount);
}

LUMENO_API int32_t EpubReader_getContentMarkablePosition(EpubReader* reader, const char16_t* href, int32_t page) {
  return itemPosition(reader, href, page, EpubRender_getObjectIndex);
}

LUMENO_API int32_t EpubReader_getContentObjectCount(EpubReader* reader, const char16_t* href, int32_t page) {
  return itemPosition(reader, href, page, EpubRender_getObjectCount);
}

LUMENO_API int32_t EpubReader_getContentObjectIndexUTF8(EpubReader* reader, const char16_t* href, int32_t page) {
  return itemPosition(reader, href, page, EpubRender_getObjectIndexUTF8);
}

LUMENO_API int32_t EpubReader_getContentObjectCountUTF8(EpubReader* reader, const char16_t* href, int32_t page) {
  return itemPosition(reader, href, page, EpubRender_getObjectCountUTF8);
}

LUMENO_API int32_t EpubReader_getPageMarkPosition(EpubReader* reader, int32_t objectIndex) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    loadPendingThroughPosition(*reader, objectIndex);
    const SpineCounts& counts = reader->counts;
    // A negative index lies past every item.
    const int64_t position = uint32_t(objectIndex);
    // The first item whose objects reach the position: the page holding it,
    // or at the item's end the next one's first own page, past its blank one.
    const size_t i = counts.itemPast(position - 1);
    if (i >= reader->items.size()) return counts.bookPages();
    const EpubSpineItem& item = reader->items[i];
    if (counts.objectsBefore(i + 1) > position) {
      const int32_t page =
          pageHolding(*reader, item, uint32_t(position - counts.objectsBefore(i)), EpubRender_getPageOfObject);
      return counts.pagesBefore(i) + item.blankBefore + (page < 0 ? 0 : page);
    }
    return counts.pagesBefore(i + 1) + (i + 1 < reader->items.size() ? reader->items[i + 1].blankBefore : 0);
  });
}

LUMENO_API int32_t EpubReader_getContentPageMarkPosition(EpubReader* reader, const char16_t* href,
                                                         int32_t objectIndex) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    if (reader->items.empty()) return 0;
    EpubSpineItem* item = findCountedItem(*reader, href);
    if (!item) return -1;
    return pageHolding(*reader, *item, uint32_t(objectIndex), EpubRender_getPageOfObject);
  });
}

LUMENO_API int32_t EpubReader_getContentPageAtPosUTF8(EpubReader* reader, const char16_t* href, int32_t offset) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    if (reader->items.empty()) return 0;
    EpubSpineItem* item = findCountedItem(*reader, href);
    if (!item) return -1;
    return pageHolding(*reader, *item, uint32_t(offset), EpubRender_getPageOfObjectUTF8);
  });
}

LUMENO_API int32_t EpubReader_convertObjectIndexUTF8(EpubReader* reader, const char16_t* href, int32_t objectIndex) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    EpubSpineItem* item = findCountedItem(*reader, href);
    return item ? EpubRender_convertObjectIndexUTF8(reader->engine, item->path.c_str(), objectIndex) : 0;
  });
}

LUMENO_API int32_t EpubReader_convertObjectIndexUTF16(EpubReader* reader, const char16_t* href, int32_t offset) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    EpubSpineItem* target = findCountedItem(*reader, href);
    if (!target) return int32_t(reader->counts.objects());
    return int32_t(reader->counts.objectsBefore(size_t(target - reader->items.data()))) +
           EpubRender_convertObjectIndexUTF16(reader->engine, target->path.c_str(), offset);
  });
}
