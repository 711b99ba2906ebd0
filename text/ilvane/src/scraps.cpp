// Highlights, underlines (scraps) and the selection over book ranges and
// one-item ranges.  The reader keeps no scrap of its own: a book range goes
// to the item holding its first object, shifted into that item; a range
// that starts in one item and ends in a later one reaches the first item
// with an end beyond that item's objects.
#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

// Calls operation (item path, first, end) for the item holding book index
// first; nothing when first lies beyond the book.  Index comparisons are
// unsigned, so a negative first lies beyond every item.
template <typename Result, typename Operation>
Result onBookRange(EpubReader* reader, int32_t first, int32_t end, Result failure, Operation&& operation) {
  if (!reader) return failure;
  return lumeno::guarded(failure, [&] {
    // Ranges past items that wait since the open are placed exactly.
    loadPendingThroughPosition(*reader, first);
    for (const EpubSpineItem& item : reader->items) {
      int32_t objects = objectCountOf(*reader, item);
      if (uint32_t(first) < uint32_t(objects)) return operation(item.path.c_str(), first, end);
      first = shiftIndex(first, objects);
      end = shiftIndex(end, objects);
    }
    return failure;
  });
}

// Calls operation with the path of the href's item, or the href resolved
// against the package folder when no item has it.
template <typename Result, typename Operation>
Result onResolvedHref(EpubReader* reader, const char16_t* href, Result failure, Operation&& operation) {
  if (!reader || !href) return failure;
  return lumeno::guarded(failure, [&] {
    std::u16string path = itemPathOf(*reader, href);
    return operation(path.c_str());
  });
}

}  // namespace
}  // namespace ilvane

using namespace ilvane;

LUMENO_API void EpubReader_addScrap(EpubReader* reader, int32_t kind, int32_t first, int32_t end, COLORREF color,
                                    int32_t alpha) {
  onBookRange(reader, first, end, 0, [&](const char16_t* path, int32_t itemFirst, int32_t itemEnd) {
    EpubRender_addScrap(reader->engine, path, kind, itemFirst, itemEnd, color, alpha);
    return 0;
  });
}

LUMENO_API void EpubReader_addContentScrap(EpubReader* reader, const char16_t* href, int32_t kind, int32_t first,
                                           int32_t end, COLORREF color, int32_t alpha) {
  onResolvedHref(reader, href, 0, [&](const char16_t* path) {
    EpubRender_addScrap(reader->engine, path, kind, first, end, color, alpha);
    return 0;
  });
}

LUMENO_API void EpubReader_modifyScrap(EpubReader* reader, int32_t first, int32_t end, int32_t kind, COLORREF color,
                                       int32_t alpha) {
  onBookRange(reader, first, end, 0, [&](const char16_t* path, int32_t itemFirst, int32_t itemEnd) {
    EpubRender_modifyScrap(reader->engine, path, itemFirst, itemEnd, kind, color, alpha);
    return 0;
  });
}

LUMENO_API void EpubReader_modifyContentScrap(EpubReader* reader, const char16_t* href, int32_t first, int32_t end,
                                              int32_t kind, COLORREF color, int32_t alpha) {
  onResolvedHref(reader, href, 0, [&](const char16_t* path) {
    EpubRender_modifyScrap(reader->engine, path, first, end, kind, color, alpha);
    return 0;
  });
}

LUMENO_API void EpubReader_removeScrap(EpubReader* reader, int32_t first, int32_t end) {
  onBookRange(reader, first, end, 0, [&](const char16_t* path, int32_t itemFirst, int32_t itemEnd) {
    EpubRender_removeScrap(reader->engine, path, itemFirst, itemEnd);
    return 0;
  });
}

LUMENO_API void EpubReader_removeContentScrap(EpubReader* reader, const char16_t* href, int32_t first, int32_t end) {
  onResolvedHref(reader, href, 0, [&](const char16_t* path) {
    EpubRender_removeScrap(reader->engine, path, first, end);
    return 0;
  });
}

LUMENO_API const char16_t* EpubReader_getScrapText(EpubReader* reader, int32_t first, int32_t end) {
  return onBookRange(reader, first, end, static_cast<const char16_t*>(nullptr),
                     [&](const char16_t* path, int32_t itemFirst, int32_t itemEnd) {
                       return EpubRender_getScrapText(reader->engine, path, itemFirst, itemEnd);
                     });
}

LUMENO_API const char16_t* EpubReader_getContentScrapText(EpubReader* reader, const char16_t* href, int32_t first,
                                                          int32_t end) {
  return onResolvedHref(reader, href, static_cast<const char16_t*>(nullptr), [&](const char16_t* path) {
    return EpubRender_getScrapText(reader->engine, path, first, end);
  });
}

LUMENO_API void EpubReader_clearScrap(EpubReader* reader) {
  if (!reader) return;
  for (const EpubSpineItem& item : reader->items) EpubRender_clearScrap(reader->engine, item.path.c_str());
}

LUMENO_API void EpubReader_clearContentScrap(EpubReader* reader, const char16_t* href) {
  onResolvedHref(reader, href, 0, [&](const char16_t* path) {
    EpubRender_clearScrap(reader->engine, path);
    return 0;
  });
}

LUMENO_API void EpubReader_drawSelectionBox(EpubReader* reader, HDC dc, const RECT* area, int32_t first, int32_t end,
                                            COLORREF color, int32_t alpha) {
  onBookRange(reader, first, end, 0, [&](const char16_t* path, int32_t itemFirst, int32_t itemEnd) {
    EpubRender_drawSelectionBox(reader->engine, path, dc, area, itemFirst, itemEnd, color, alpha);
    return 0;
  });
}

LUMENO_API void EpubReader_drawContentSelectionBox(EpubReader* reader, const char16_t* href, HDC dc, const RECT* area,
                                                   int32_t first, int32_t end, COLORREF color, int32_t alpha) {
  onResolvedHref(reader, href, 0, [&](const char16_t* path) {
    EpubRender_drawSelectionBox(reader->engine, path, dc, area, first, end, color, alpha);
    return 0;
  });
}
