// Loading and dropping the spine items' documents, and the layout changes
// for the whole book or one item.  All of these hold the reader's lock.
//
// The engine knows a document by its path, so spine items that name the same
// document (a spine may list one chapter several times) share its one layout:
// loading, dropping and reloading it changes every item of that path alike.
//
// The engine finishes a load as a success even when the host's progress
// callback cancelled it, leaving a document with only the pages made so far.
// The reader therefore watches the host's answers through its own progress
// function: a cancelled item is dropped again and stays not loaded, and the
// load reports false, so no book is shown with silently missing pages.
//
// An open need not lay out the whole book before its first page is shown:
// EpubReader_loadAround loads the items up to the one being read and leaves
// the others pending (stale and not loaded), with page and object counts
// estimated from the bytes of the items laid out, until EpubReader_layOutStale
// reaches them.  Every query naming an item, from a position to a page or
// over a scrap's range first loads the pending items up to its own, so the
// places notes and bookmarks keep are never estimates.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

enum class LoadResult { Loaded, Refused, Cancelled };

bool forwardProgress(void* userData, int32_t total, int32_t done) {
  auto* reader = static_cast<EpubReader*>(userData);
  if (!reader) return false;
  if (reader->loadProgress && !reader->loadProgress(reader->loadProgressUserData, total, done)) {
    reader->loadCancelled = true;
  }
  return !reader->loadCancelled;
}

// Records the engine's state of one document on every item of its path.
void setDocumentState(EpubReader& reader, const std::u16string& path, bool loaded, int32_t pageCount) {
  for (size_t index : itemsWithPath(reader, path)) {
    EpubSpineItem& item = reader.items[index];
    item.loaded = loaded;
    item.pageCount = pageCount;
    item.stale = false;
    item.estimatedObjects = 0;
    recordObjectCount(reader, item);
    recordItem(reader, index);
  }
}

LoadResult loadItem(EpubReader& reader, EpubSpineItem& item, EpubProgressCallback progress, void* userData) {
  const std::u16string path = item.path;  // item may be any of the path's items
  const uint8_t* data;
  uint32_t size;
  if (!readHostFile(reader, path, &data, &size)) {
    setDocumentState(reader, path, false, 0);
    for (size_t index : itemsWithPath(reader, path)) reader.refusedItems.insert(index);
    return LoadResult::Refused;
  }
  for (size_t index : itemsWithPath(reader, path)) reader.refusedItems.erase(index);
  reader.loadProgress = progress;
  reader.loadProgressUserData = userData;
  reader.loadCancelled = false;
  EpubRender_xhtml(reader.engine, path.c_str(), data, size, progress ? forwardProgress : nullptr, &reader);
  reader.loadProgress = nullptr;
  reader.loadProgressUserData = nullptr;
  if (reader.loadCancelled) {
    EpubRender_deleteXhtml(reader.engine, path.c_str());
    setDocumentState(reader, path, false, 0);
    return LoadResult::Cancelled;
  }
  setDocumentState(reader, path, true, EpubRender_getPageLength(reader.engine, path.c_str()));
  return LoadResult::Loaded;
}

// After a whole-book relayout every item's pages come from the engine again;
// pending items keep their estimates, as the engine does not hold them yet.
void recountLaidOutPages(EpubReader& reader) {
  for (size_t index = 0; index < reader.items.size(); ++index) {
    EpubSpineItem& item = reader.items[index];
    if (isPending(item)) continue;
    item.pageCount = EpubRender_getPageLength(reader.engine, item.path.c_str());
    item.stale = false;
    recordObjectCount(reader, item);
    recordItem(reader, index);
  }
  recountPages(reader);
}

// The index of the item holding a book object position; the last item for a
// position past the end.
size_t itemHoldingPosition(const EpubReader& reader, int32_t position) {
  const size_t holding = reader.counts.itemPast(std::max(position, 0));
  if (holding < reader.items.size()) return holding;
  return reader.items.empty() ? 0 : reader.items.size() - 1;
}

void estimatePending(EpubReader& reader);

// Lays a stale item's document out again at the current page size, or for
// the first time when it is pending, polling `progress` then; false when
// that cancelled the load, which leaves the item pending, its counts
// estimated again.  A document the engine no longer holds is left as it
// is, unmarked.
bool relayoutStale(EpubReader& reader, EpubSpineItem& item, EpubProgressCallback progress = nullptr,
                   void* userData = nullptr) {
  if (isPending(item)) {
    const std::u16string path = item.path;  // item may be any of the path's items
    if (loadItem(reader, item, progress, userData) != LoadResult::Cancelled) return true;
    for (size_t index : itemsWithPath(reader, path)) reader.items[index].stale = true;
    estimatePending(reader);
    return false;
  }
  const std::u16string path = item.path;  // item may be any of the path's items
  if (EpubRender_relayoutDocument(reader.engine, path.c_str())) {
    setDocumentState(reader, path, true, EpubRender_getPageLength(reader.engine, path.c_str()));
    return true;
  }
  for (size_t index : itemsWithPath(reader, path)) {
    reader.items[index].stale = false;
    recordObjectCount(reader, reader.items[index]);
    recordItem(reader, index);
  }
  return true;
}

// Gives each pending item page and object counts in proportion to its bytes,
// at the pages per byte and objects per page of the items laid out; at least
// one page each, so a page turn into it finds it stale and lays it out.  The
// sizes come from the host without reading the documents: a book's chapters
// are not inflated before its first page only to be counted.
void estimatePending(EpubReader& reader) {
  double bytes = 0, pages = 0, objects = 0;
  for (const EpubSpineItem& item : reader.items) {
    uint32_t size;
    if (!item.loaded || item.pageCount <= 0 || !hostFileSize(reader, item.path, &size)) continue;
    bytes += size;
    pages += item.pageCount;
    objects += objectCountOf(item);
  }
  for (size_t index = 0; index < reader.items.size(); ++index) {
    EpubSpineItem& item = reader.items[index];
    if (!isPending(item)) continue;
    uint32_t size = 0;
    if (!hostFileSize(reader, item.path, &size)) size = 0;
    const double itemPages = bytes > 0 ? std::max(1.0, std::round(size * pages / bytes)) : 1.0;
    item.pageCount = int32_t(std::min(itemPages, 1e6));
    item.estimatedObjects = std::max(1, int32_t(pages > 0 ? std::round(item.pageCount * objects / pages) : 1));
    recordItem(reader, index);
  }
}

// Drops the item's document when it is loaded and reads it again with the
// settings the engine has just recorded.
bool reloadItem(EpubReader& reader, const char16_t* href) {
  EpubSpineItem* item = findItem(reader, href);
  if (!item) return false;
  if (item->loaded) {
    EpubRender_deleteXhtml(reader.engine, item->path.c_str());
    setDocumentState(reader, item->path, false, 0);
  }
  return loadItem(reader, *item, nullptr, nullptr) == LoadResult::Loaded;
}

template <typename Body>
bool underLock(EpubReader* reader, Body&& body) {
  if (!reader) return false;
  return lumeno::guarded(false, [&] {
    std::lock_guard guard(reader->lock);
    return body(*reader);
  });
}

// Lays out stale items nearest to the position first until `enough` says
// so after an item, or `progress` (polled between items and while a
// pending item loads) says to stop, then recounts the pages; the stale
// items left.
template <typename Enough>
int32_t layOutStaleUntil(EpubReader* reader, int32_t position, Enough&& enough, EpubProgressCallback progress = nullptr,
                         void* userData = nullptr) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    std::lock_guard guard(reader->lock);
    if (reader->items.empty()) return 0;
    const size_t holding = itemHoldingPosition(*reader, position);
    for (int32_t done = 0; !enough(done); ++done) {
      // Asked between items as well: an item laid out again polls nothing.
      if (done > 0 && progress && !progress(userData, 0, 0)) break;
      const std::optional<size_t> stale = reader->counts.nearestStale(holding);
      if (!stale || !relayoutStale(*reader, reader->items[*stale], progress, userData)) break;
    }
    recountPages(*reader);
    return reader->counts.staleCount();
  });
}

}  // namespace

void recountPages(EpubReader& reader) {
  placeSpreads(reader);
  reader.totalPageCount = reader.counts.bookPages();
}

// A load ends an item's wait whatever its outcome, so each loop below ends.
void loadPendingThroughItem(EpubReader& reader, size_t index) {
  std::lock_guard guard(reader.lock);
  bool loaded = false;
  for (std::optional<size_t> first = reader.counts.firstPending(); first && *first <= index;
       first = reader.counts.firstPending()) {
    loadItem(reader, reader.items[*first], nullptr, nullptr);
    loaded = true;
  }
  if (loaded) recountPages(reader);
}

void loadPendingThroughPosition(EpubReader& reader, int32_t position) {
  std::lock_guard guard(reader.lock);
  // The items before the first pending one are counted, not estimated: the
  // pending item is reached when the position lies at or past its start.
  const int64_t at = std::max(position, 0);
  bool loaded = false;
  for (std::optional<size_t> first = reader.counts.firstPending(); first && reader.counts.objectsBefore(*first) <= at;
       first = reader.counts.firstPending()) {
    loadItem(reader, reader.items[*first], nullptr, nullptr);
    loaded = true;
  }
  if (loaded) recountPages(reader);
}

}  // namespace ilvane

using namespace ilvane;

LUMENO_API bool EpubReader_loadAround(EpubReader* reader, int32_t position, EpubProgressCallback progress,
                                      void* userData) {
  return underLock(reader, [&](EpubReader& r) {
    if (!r.package) return false;
    // The items in spine order until the one holding the position: their
    // object counts are what place it.
    bool cancelled = false, refused = false, found = false;
    uint32_t remaining = uint32_t(std::max(position, 0));
    const int32_t count = int32_t(r.items.size());
    size_t i = 0;
    for (; i < r.items.size() && !cancelled && !found; ++i) {
      EpubSpineItem& item = r.items[i];
      if (!item.loaded) {
        const LoadResult result = loadItem(r, item, progress, userData);
        cancelled = result == LoadResult::Cancelled;
        refused = refused || result == LoadResult::Refused;
      }
      if (progress && !cancelled) progress(userData, count, int32_t(i + 1));
      const uint32_t objects = uint32_t(objectCountOf(item));
      if (remaining < objects) found = true;
      remaining -= std::min(remaining, objects);
    }
    if (!cancelled) {
      // Only items never tried wait: one the host refused stays out, and so
      // does one already known to be over the size of any book's document,
      // so the open reports it while the book is opened.
      for (; i < r.items.size(); ++i) {
        EpubSpineItem& item = r.items[i];
        if (!item.loaded && overDocumentLimit(r, item.path.c_str())) {
          refused = true;
          r.refusedItems.insert(i);
          continue;
        }
        item.stale = item.stale || !item.loaded;
        recordItem(r, i);
      }
      estimatePending(r);
      if (progress) progress(userData, count, count);
    }
    recountPages(r);
    return !cancelled && !refused;
  });
}

LUMENO_API bool EpubReader_loadAll(EpubReader* reader, EpubProgressCallback progress, void* userData) {
  return underLock(reader, [&](EpubReader& r) {
    if (!r.package) return false;
    // An item the host cannot deliver is a chapter missing from the book:
    // the others are still loaded, but the load is not reported as complete.
    bool cancelled = false, refused = false;
    for (size_t i = 0; i < r.items.size() && !cancelled; ++i) {
      if (!r.items[i].loaded) {
        const LoadResult result = loadItem(r, r.items[i], progress, userData);
        cancelled = result == LoadResult::Cancelled;
        refused = refused || result == LoadResult::Refused;
      }
      if (progress && !cancelled) progress(userData, int32_t(r.items.size()), int32_t(i + 1));
    }
    recountPages(r);
    return !cancelled && !refused;
  });
}

LUMENO_API bool EpubReader_loadContent(EpubReader* reader, const char16_t* href, EpubProgressCallback progress,
                                       void* userData) {
  return underLock(reader, [&](EpubReader& r) {
    if (!r.package) return false;
    EpubSpineItem* item = findItem(r, href);
    if (!item || item->loaded) return false;
    return loadItem(r, *item, progress, userData) == LoadResult::Loaded;
  });
}

LUMENO_API void EpubReader_deleteContent(EpubReader* reader, const char16_t* href) {
  underLock(reader, [&](EpubReader& r) {
    EpubSpineItem* item = r.package ? findItem(r, href) : nullptr;
    if (!item) return false;
    const std::vector<size_t>& copies = itemsWithPath(r, item->path);
    for (size_t index : copies) {
      r.items[index].loaded = false;  // page counts stay as they were
      r.items[index].stale = false;   // a later load lays it out at the current size
    }
    EpubRender_deleteXhtml(r.engine, item->path.c_str());
    for (size_t index : copies) {
      recordObjectCount(r, r.items[index]);
      recordItem(r, index);
    }
    if (r.releaseFile) r.releaseFile(r.userData, item->path.c_str());
    return true;
  });
}

LUMENO_API bool EpubReader_changeFont(EpubReader* reader, const char16_t* family, const char16_t* size,
                                      const char16_t* lineHeight, uint8_t userSizesOnly) {
  return underLock(reader, [&](EpubReader& r) {
    bool changed = EpubRender_changeFont(r.engine, family, size, lineHeight, userSizesOnly, true);
    recountLaidOutPages(r);
    return changed;
  });
}

LUMENO_API bool EpubReader_changeClientSize(EpubReader* reader, const SIZE* page) {
  return underLock(reader, [&](EpubReader& r) {
    bool changed = EpubRender_calcPageSize(r.engine, page, true);
    recountLaidOutPages(r);
    return changed;
  });
}

LUMENO_API bool EpubReader_changeClientSizeAround(EpubReader* reader, const SIZE* page, int32_t position) {
  return underLock(reader, [&](EpubReader& r) {
    if (!page || r.items.empty()) return false;
    const size_t holding = itemHoldingPosition(r, position);
    const bool changed = EpubRender_calcPageSize(r.engine, page, false);
    for (size_t index = 0; index < r.items.size(); ++index) {
      r.items[index].stale = r.items[index].stale || r.items[index].loaded;
      recordItem(r, index);
    }
    if (r.items[holding].stale) relayoutStale(r, r.items[holding]);
    recountPages(r);
    return changed;
  });
}

LUMENO_API int32_t EpubReader_layOutStale(EpubReader* reader, int32_t position, int32_t count) {
  return layOutStaleUntil(reader, position, [count](int32_t done) { return count > 0 && done >= count; });
}

LUMENO_API int32_t EpubReader_layOutStaleWithin(EpubReader* reader, int32_t position, int32_t microseconds,
                                                EpubProgressCallback progress, void* userData) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::microseconds(std::max(microseconds, 0));
  return layOutStaleUntil(
      reader, position, [end](int32_t done) { return done > 0 && Clock::now() >= end; }, progress, userData);
}

LUMENO_API bool EpubReader_isPageStale(EpubReader* reader, int32_t page) {
  return underLock(reader, [&](EpubReader& r) {
    PageLocation location;
    return locatePage(r, page, location) && r.items[location.item].stale;
  });
}

LUMENO_API int32_t EpubReader_getPendingPosition(EpubReader* reader) {
  constexpr int32_t kNoneWaits = std::numeric_limits<int32_t>::max();
  if (!reader) return kNoneWaits;
  return lumeno::guarded(kNoneWaits, [&] {
    std::lock_guard guard(reader->lock);
    const std::optional<size_t> first = reader->counts.firstPending();
    return first ? int32_t(std::min<int64_t>(reader->counts.objectsBefore(*first), kNoneWaits)) : kNoneWaits;
  });
}

LUMENO_API bool EpubReader_isContentPending(EpubReader* reader, const char16_t* href) {
  return underLock(reader, [&](EpubReader& r) {
    const EpubSpineItem* item = findItem(r, href);
    const std::optional<size_t> first = r.counts.firstPending();
    return item && first && *first <= size_t(item - r.items.data());
  });
}

LUMENO_API int32_t EpubReader_getPendingCount(EpubReader* reader, const char16_t* href) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    std::lock_guard guard(reader->lock);
    const EpubSpineItem* item = findItem(*reader, href);
    if (!item) return 0;
    return reader->counts.pendingThrough(size_t(item - reader->items.data()));
  });
}

LUMENO_API bool EpubReader_isContentRefused(EpubReader* reader, const char16_t* href) {
  return underLock(reader, [&](EpubReader& r) {
    const EpubSpineItem* item = findCountedItem(r, href);
    return item && r.refusedItems.contains(size_t(item - r.items.data()));
  });
}

LUMENO_API int32_t EpubReader_countRefusedBetween(EpubReader* reader, int32_t firstPage, int32_t lastPage) {
  if (!reader) return 0;
  return lumeno::guarded(0, [&] {
    std::lock_guard guard(reader->lock);
    // A page before the book stands before the first item, one past it
    // after the last (itemOfPage answers the item count there).
    const auto itemOf = [&](int32_t page) { return page < 0 ? -1 : int64_t(reader->counts.itemOfPage(page)); };
    const int64_t first = std::min(itemOf(firstPage), itemOf(lastPage));
    const int64_t last = std::max(itemOf(firstPage), itemOf(lastPage));
    const std::set<size_t>& refused = reader->refusedItems;
    int32_t count = 0;
    for (auto it = first < 0 ? refused.begin() : refused.upper_bound(size_t(first));
         it != refused.end() && int64_t(*it) < last; ++it)
      ++count;
    return count;
  });
}

LUMENO_API bool EpubReader_hasContent(EpubReader* reader, const char16_t* href) {
  return underLock(reader, [&](EpubReader& r) { return findItem(r, href) != nullptr; });
}

LUMENO_API bool EpubReader_changeFontAndClientSize(EpubReader* reader, const char16_t* family, const char16_t* size,
                                                   const char16_t* lineHeight, uint8_t userSizesOnly,
                                                   const SIZE* page) {
  return underLock(reader, [&](EpubReader& r) {
    bool changed = EpubRender_changeFontAndClientSize(r.engine, family, size, lineHeight, userSizesOnly, page, true);
    recountLaidOutPages(r);
    return changed;
  });
}

LUMENO_API bool EpubReader_changeContentFont(EpubReader* reader, const char16_t* href, const char16_t* family,
                                             const char16_t* size, const char16_t* lineHeight, uint8_t userSizesOnly) {
  return underLock(reader, [&](EpubReader& r) {
    EpubRender_changeFont(r.engine, family, size, lineHeight, userSizesOnly, false);
    return reloadItem(r, href);
  });
}

LUMENO_API bool EpubReader_changeContentClientSize(EpubReader* reader, const char16_t* href, const SIZE* page) {
  return underLock(reader, [&](EpubReader& r) {
    EpubRender_calcPageSize(r.engine, page, false);
    return reloadItem(r, href);
  });
}

LUMENO_API bool EpubReader_changeContentFontAndClientSize(EpubReader* reader, const char16_t* href,
                                                          const char16_t* family, const char16_t* size,
                                                          const char16_t* lineHeight, uint8_t userSizesOnly,
                                                          const SIZE* page) {
  return underLock(reader, [&](EpubReader& r) {
    EpubRender_changeFontAndClientSize(r.engine, family, size, lineHeight, userSizesOnly, page, false);
    return reloadItem(r, href);
  });
}
