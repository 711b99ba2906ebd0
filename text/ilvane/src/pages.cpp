// Book pages: page counts, the item of a book page, drawing, links and the
// point queries, each for the whole book (book page numbers) and for one
// item (the "Content" forms, which take the item's href and its own page).
#include <algorithm>

#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

// Reports a scrap drawn on a book page to the host with book object indexes.
void forwardScrapDraw(void* userData, int32_t part, const RECT* rect, int32_t first, int32_t end) {
  // The user data here is the reader that EpubReader_draw hands to the engine, not the host's own
  // pointer, which waits in drawScrapUserData. Without a host callback the scrap is dropped.
  auto* reader = static_cast<EpubReader*>(userData);
  if (!reader || !reader->drawScrapCallback) return;
  // Both bounds move by the same offset, so the length of the range is kept: with 120 objects in
  // the items before, an item's 5 and 9 reach the host as 125 and 129.
  reader->drawScrapCallback(reader->drawScrapUserData, part, rect, first + reader->drawObjectOffset,
                            end + reader->drawObjectOffset);
}

// Runs query on the item holding book page with the page within the item;
// failure for a page outside the book.
template <typename Result, typename Query>
Result onBookPage(EpubReader* reader, int32_t page, Result failure, Query&& query) {
  // The page count itself is out of range here: a book of 10 pages takes 0 to 9. bookPosition in
  // positions.cpp differs, as it also accepts the count.
  if (!reader || page < 0 || page >= reader->totalPageCount) return failure;
  // The lambda has no declared return type, so query must return exactly the type of failure; a
  // query returning another type does not compile.
  return lumeno::guarded(failure, [&] {
    PageLocation location;
    if (!locatePage(*reader, page, location)) return failure;
    // On a blank page location.pageInItem can lie below zero or at or past the item's page count,
    // as bookPosition shows. It is not clamped here, so a query gets it as it stands.
    return query(*reader, location);
  });
}

// Runs query on the item of href for a page of that item; failure for an
// unknown href or a page outside the item.
template <typename Result, typename Query>
Result onItemPage(EpubReader* reader, const char16_t* href, int32_t page, Result failure, Query&& query) {
  if (!reader || page < 0) return failure;
  return lumeno::guarded(failure, [&] {
    // The upper bound can only be tested once the item is found, since it is the item's own count:
    // an item of 7 pages takes 0 to 6.
    EpubSpineItem* item = findCountedItem(*reader, href);
    if (!item || page >= item->pageCount) return failure;
    return query(*reader, *item);
  });
}

// Goes from the page to its item's package path, then back to the manifest entry by resolving each
// spine href until one gives that path. The answer is the decoded href without the package folder:
// "Text/a.xhtml" for "OEBPS/Text/a.xhtml" under "OEBPS/". The pointer leads into the manifest's
// own string, so it holds only while that manifest entry stays unchanged.
const char16_t* manifestHrefOfPage(EpubReader* reader, int32_t page) {
  if (!reader || !reader->package) return nullptr;
  return lumeno::guarded<const char16_t*>(nullptr, [&]() -> const char16_t* {
    PageLocation location;
    if (!locatePage(*reader, page, location)) return nullptr;
    const std::u16string& path = reader->items[location.item].path;
    for (const std::u16string& idref : reader->package->spine) {
      const ManifestItem* item = reader->package->findItem(idref);
      // An idref that names no manifest item is skipped. When several spine entries resolve to the
      // same path, the first in spine order answers.
      if (item && resolvePackagePath(reader->packageFolder, item->href) == path) return item->href.c_str();
    }
    return nullptr;
  });
}

}  // namespace
}  // namespace ilvane

using namespace ilvane;

LUMENO_API int32_t EpubReader_getPageCount(EpubReader* reader) { return reader ? reader->totalPageCount : 0; }

// Zero stands both for an href that is not found and for an item without pages.
LUMENO_API int32_t EpubReader_getContentPageCount(EpubReader* reader, const char16_t* href) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    EpubSpineItem* item = findCountedItem(*reader, href);
    return item ? item->pageCount : 0;
  });
}

LUMENO_API int32_t EpubReader_getTotalPageBeforeContent(EpubReader* reader, const char16_t* href) {
  return EpubReader_getTotalPageBeforeContentCopy(reader, href, 0);
}

// Tells apart spine items that show the same document. If items 2, 5 and 9 share a path, a page in
// item 5 gives 1; the result is the copy number that EpubReader_getTotalPageBeforeContentCopy
// takes.
LUMENO_API int32_t EpubReader_getContentCopyByPage(EpubReader* reader, int32_t page) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    PageLocation location;
    if (page < 0 || !locatePage(*reader, page, location)) return -1;
    const std::vector<size_t>& same = itemsWithPath(*reader, reader->items[location.item].path);
    // The binary search relies on itemsWithPath listing the item indexes in ascending order.
    return int32_t(std::lower_bound(same.begin(), same.end(), location.item) - same.begin());
  });
}

LUMENO_API int32_t EpubReader_getTotalPageBeforeContentCopy(EpubReader* reader, const char16_t* href, int32_t copy) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    EpubSpineItem* target = findCopy(*reader, href, copy);
    // A copy number that finds nothing falls back to the href alone; an href that finds nothing
    // either gives the page count of the whole book.
    if (!target) target = findItem(*reader, href);
    if (!target) return reader->counts.bookPages();
    const size_t index = size_t(target - reader->items.data());
    // This comes before the sum, so that pages are added up only after pending items through this
    // one have been dealt with. Since target is read again afterwards, the call must not move the
    // elements of reader->items.
    loadPendingThroughItem(*reader, index);
    // The item's own blank pages in front count as before it, so the result is also the book page
    // where its content starts: 40 pages before and 1 blank give 41.
    return reader->counts.pagesBefore(index) + target->blankBefore;
  });
}

// Gives the same answer as EpubReader_getContentByPage; both exports rest on manifestHrefOfPage.
LUMENO_API const char16_t* EpubReader_getFileName(EpubReader* reader, int32_t page) {
  return manifestHrefOfPage(reader, page);
}

LUMENO_API const char16_t* EpubReader_getContentByPage(EpubReader* reader, int32_t page) {
  return manifestHrefOfPage(reader, page);
}

LUMENO_API void EpubReader_draw(EpubReader* reader, int32_t page, HDC dc, const RECT* area,
                                EpubScrapDrawCallback scrapDraw, void* userData) {
  if (!reader) return;
  lumeno::guarded([&] {
    // The callback, its user data and the object offset are kept on the reader during a draw, so
    // two draws at once would mix them. A host callback called from within the engine's draw runs
    // while this lock is held.
    std::lock_guard guard(reader->lock);
    PageLocation location;
    // Leaving here is harmless to the draw fields, as none has been set yet.
    if (!locatePage(*reader, page, location)) return;
    reader->drawScrapCallback = scrapDraw;
    reader->drawScrapUserData = userData;
    reader->drawObjectOffset = location.objectsBefore;
    seedCopyScraps(*reader, location.item);
    EpubRender_draw(reader->engine, reader->items[location.item].path.c_str(), location.pageInItem, dc, area,
                    forwardScrapDraw, reader);
    // With the callback cleared, forwardScrapDraw returns at once, so the host's pointers are not
    // used after the draw has returned.
    reader->drawScrapCallback = nullptr;
    reader->drawScrapUserData = nullptr;
    reader->drawObjectOffset = 0;
  });
}

// The host's callback goes straight to the engine, without forwardScrapDraw, so scraps are
// reported with the item's own object indexes.
LUMENO_API void EpubReader_drawContent(EpubReader* reader, const char16_t* href, int32_t page, HDC dc, const RECT* area,
                                       EpubScrapDrawCallback scrapDraw, void* userData) {
  if (!reader || !href || reader->items.empty()) return;
  lumeno::guarded([&] {
    std::u16string path = itemPathOf(*reader, href);
    EpubRender_draw(reader->engine, path.c_str(), page, dc, area, scrapDraw, userData);
  });
}

LUMENO_API int32_t EpubReader_getLink(EpubReader* reader, const char16_t* href, const char16_t* anchor) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    EpubSpineItem* target = findCountedItem(*reader, href);
    if (!target) return -1;
    const int32_t pages = reader->counts.pagesBefore(size_t(target - reader->items.data())) + target->blankBefore;
    int32_t page = EpubRender_getLink(reader->engine, target->path.c_str(), anchor);
    // The engine's -1 must be caught before the sum: with 41 pages in front it would become 40,
    // which looks like a real page. A link to the item's page 3 gives 44.
    return page == -1 ? -1 : pages + page;
  });
}

LUMENO_API int32_t EpubReader_getContentLink(EpubReader* reader, const char16_t* href, const char16_t* anchor) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    EpubSpineItem* item = findCountedItem(*reader, href);
    return item ? EpubRender_getLink(reader->engine, item->path.c_str(), anchor) : -1;
  });
}

LUMENO_API EpubObjectType EpubReader_getObjectType(EpubReader* reader, int32_t page, const POINT* point) {
  // The cast makes the failure value an EpubObjectType, the type the engine query returns, as
  // onBookPage needs both to match.
  return onBookPage(reader, page, EpubObjectType(EPUB_OBJECT_NOTHING), [&](EpubReader& r, const PageLocation& at) {
    return EpubRender_getObjectType(r.engine, r.items[at.item].path.c_str(), at.pageInItem, point);
  });
}

LUMENO_API EpubObjectType EpubReader_getContentObjectType(EpubReader* reader, const char16_t* href, int32_t page,
                                                          const POINT* point) {
  return onItemPage(reader, href, page, EpubObjectType(EPUB_OBJECT_NOTHING), [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_getObjectType(r.engine, item.path.c_str(), page, point);
  });
}

LUMENO_API bool EpubReader_isAnchor(EpubReader* reader, int32_t page, const POINT* point) {
  return onBookPage(reader, page, false, [&](EpubReader& r, const PageLocation& at) {
    return EpubRender_isAnchor(r.engine, r.items[at.item].path.c_str(), at.pageInItem, point);
  });
}

LUMENO_API bool EpubReader_isContentAnchor(EpubReader* reader, const char16_t* href, int32_t page, const POINT* point) {
  return onItemPage(reader, href, page, false, [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_isAnchor(r.engine, item.path.c_str(), page, point);
  });
}

LUMENO_API const char16_t* EpubReader_getHref(EpubReader* reader, int32_t page, const POINT* point) {
  // A bare nullptr would make Result the type of nullptr and clash with the query's string
  // pointer, hence the cast. The engine's pointer is passed on without a copy, so its lifetime is
  // the engine's to decide.
  return onBookPage(reader, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, const PageLocation& at) {
    return EpubRender_getHref(r.engine, r.items[at.item].path.c_str(), at.pageInItem, point);
  });
}

LUMENO_API const char16_t* EpubReader_getContentHref(EpubReader* reader, const char16_t* href, int32_t page,
                                                     const POINT* point) {
  return onItemPage(reader, href, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_getHref(r.engine, item.path.c_str(), page, point);
  });
}

LUMENO_API const char16_t* EpubReader_getImage(EpubReader* reader, int32_t page, const POINT* point) {
  return onBookPage(reader, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, const PageLocation& at) {
    return EpubRender_getImage(r.engine, r.items[at.item].path.c_str(), at.pageInItem, point);
  });
}

LUMENO_API const char16_t* EpubReader_getContentImage(EpubReader* reader, const char16_t* href, int32_t page,
                                                      const POINT* point) {
  return onItemPage(reader, href, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_getImage(r.engine, item.path.c_str(), page, point);
  });
}

LUMENO_API bool EpubReader_getObjectInfo(EpubReader* reader, int32_t page, const POINT* point, EpubObjectInfo* info,
                                         uint8_t anyX) {
  // Checked up front because the query below writes to info after the engine has filled it.
  if (!info) return false;
  return onBookPage(reader, page, false, [&](EpubReader& r, const PageLocation& at) {
    if (!EpubRender_getObjectInfo(r.engine, r.items[at.item].path.c_str(), at.pageInItem, point, info, anyX)) {
      return false;
    }
    // Only a successful answer is shifted from item to book indexes: with 200 objects before the
    // item, 10 and 14 become 210 and 214.
    info->first += at.objectsBefore;
    info->end += at.objectsBefore;
    return true;
  });
}

// Unlike the book page form, first and end stay relative to the item, as the engine wrote them.
LUMENO_API bool EpubReader_getContentObjectInfo(EpubReader* reader, const char16_t* href, int32_t page,
                                                const POINT* point, EpubObjectInfo* info, uint8_t anyX) {
  return onItemPage(reader, href, page, false, [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_getObjectInfo(r.engine, item.path.c_str(), page, point, info, anyX);
  });
}

LUMENO_API const char16_t* EpubReader_getMarkableString(EpubReader* reader, int32_t page) {
  return onBookPage(reader, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, const PageLocation& at) {
    return EpubRender_getFirstStringPage(r.engine, r.items[at.item].path.c_str(), at.pageInItem);
  });
}

LUMENO_API const char16_t* EpubReader_getContentMarkableString(EpubReader* reader, const char16_t* href, int32_t page) {
  // The page goes to the engine as given, since onItemPage has already held it against the item's
  // count.
  return onItemPage(reader, href, page, static_cast<const char16_t*>(nullptr), [&](EpubReader& r, EpubSpineItem& item) {
    return EpubRender_getFirstStringPage(r.engine, item.path.c_str(), page);
  });
}
