// Search across the book and in one item, and the one-shot search highlight.
// Every item is searched from bytes fetched again from the host, so items
// that were never loaded (or were dropped) are found as well; hits reach the
// host's callback with the item's path and the item's own pages and indexes.
#include "platform/export_boundary.h"
#include "reader.h"

using namespace ilvane;

namespace {

// The host's hit callback, watched: once it has asked to stop, the search
// over the book reads, parses and lays out no further item.
struct WatchedSearch {
  EpubSearchHitCallback hit;
  void* userData;
  bool stopped = false;
};

bool forwardHit(void* data, const char16_t* path, int32_t pageCount, int32_t page, int32_t objectIndex,
                const char16_t* excerpt) {
  auto* search = static_cast<WatchedSearch*>(data);
  if (!search->hit(search->userData, path, pageCount, page, objectIndex, excerpt)) search->stopped = true;
  return !search->stopped;
}

}  // namespace

LUMENO_API int32_t EpubReader_search(EpubReader* reader, const char16_t* text, EpubSearchHitCallback hit,
                                     void* userData) {
  if (!reader) return -1;
  return lumeno::guarded(-1, [&] {
    WatchedSearch search{hit, userData};
    int32_t hits = 0;
    for (size_t index = 0; index < reader->items.size(); ++index) {
      if (search.stopped) break;
      const EpubSpineItem& item = reader->items[index];
      const uint8_t* data;
      uint32_t size;
      if (!readHostFile(*reader, item.path, &data, &size)) {
        // The search passed over a part the book could not read: known as
        // refused, as a load would find it.
        std::lock_guard guard(reader->lock);
        reader->refusedItems.insert(index);
        continue;
      }
      // The engine answers -1 when there is none; that is no hit count.
      int32_t found =
          EpubRender_search(reader->engine, item.path.c_str(), data, size, text, hit ? forwardHit : nullptr, &search);
      if (found > 0) hits += found;
    }
    return hits;
  });
}

LUMENO_API int32_t EpubReader_searchContent(EpubReader* reader, const char16_t* href, const char16_t* text,
                                            EpubSearchHitCallback hit, void* userData) {
  if (!reader) return -1;
  if (!href) return -1;
  return lumeno::guarded(-1, [&] {
    std::u16string path = itemPathOf(*reader, href);
    const uint8_t* data;
    uint32_t size;
    if (!readHostFile(*reader, path, &data, &size)) return -1;
    return EpubRender_search(reader->engine, path.c_str(), data, size, text, hit, userData);
  });
}

LUMENO_API void EpubReader_setSearchDrawItem(EpubReader* reader, const char16_t* href, int32_t first, int32_t end) {
  if (!reader || !href) return;
  lumeno::guarded([&] {
    std::u16string path = itemPathOf(*reader, href);
    EpubRender_setSearchDrawItem(reader->engine, path.c_str(), first, end);
  });
}
