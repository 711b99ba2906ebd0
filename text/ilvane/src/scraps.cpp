// Highlights, underlines (scraps) and the selection over book ranges and
// one-item ranges.  A book range goes to the item holding its first object,
// shifted into that item; a range that starts in one item and ends in a
// later one reaches the first item with an end beyond that item's objects.
// The engine keeps the scraps, except those of the copies of a document the
// spine lists more than once, which the reader keeps and hands the engine
// one copy at a time (seedCopyScraps).
#include "platform/export_boundary.h"
#include "reader.h"

namespace ilvane {
namespace {

// Calls operation (item index, first, end) for the item holding book index
// first; nothing when first lies beyond the book.  Index comparisons are
// unsigned, so a negative first lies beyond every item.
template <typename Result, typename Operation>
Result onBookRange(EpubReader* reader, int32_t first, int32_t end, Result failure, Operation&& operation) {
  if (!reader) return failure;
  return lumeno::guarded(failure, [&] {
    // Ranges past items that wait since the open are placed exactly.
    loadPendingThroughPosition(*reader, first);
    for (size_t index = 0; index < reader->items.size(); ++index) {
      int32_t objects = objectCountOf(reader->items[index]);
      if (uint32_t(first) < uint32_t(objects)) return operation(index, first, end);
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

// The first kept scrap of the item covering [first, end), as the engine
// finds one; null when none does.
CopyScrap* coveringCopyScrap(EpubReader& reader, size_t index, int32_t first, int32_t end) {
  for (CopyScrap& scrap : reader.copyScraps)
    if (scrap.item == index && scrap.first <= first && end <= scrap.end) return &scrap;
  return nullptr;
}

}  // namespace

bool isRepeated(const EpubReader& reader, size_t index) {
  return itemsWithPath(reader, reader.items[index].path).size() > 1;
}

bool holdsScrapsOf(const EpubReader& reader, size_t index) {
  if (!isRepeated(reader, index)) return true;
  const auto seeded = reader.seededCopies.find(reader.items[index].path);
  return seeded != reader.seededCopies.end() && seeded->second == index;
}

void seedCopyScraps(EpubReader& reader, size_t index) {
  if (holdsScrapsOf(reader, index)) return;
  const std::u16string& path = reader.items[index].path;
  const auto seeded = reader.seededCopies.find(path);
  // Each removal takes the first scrap covering a range of the copy held, so
  // with one removal per kept range every scrap of that copy goes.
  if (seeded != reader.seededCopies.end()) {
    for (const CopyScrap& scrap : reader.copyScraps)
      if (scrap.item == seeded->second) EpubRender_removeScrap(reader.engine, path.c_str(), scrap.first, scrap.end);
  }
  for (const CopyScrap& scrap : reader.copyScraps) {
    if (scrap.item == index)
      EpubRender_addScrap(reader.engine, path.c_str(), scrap.kind, scrap.first, scrap.end, scrap.color, scrap.alpha);
  }
  reader.seededCopies[path] = index;
}

}  // namespace ilvane

using namespace ilvane;

LUMENO_API void EpubReader_addScrap(EpubReader* reader, int32_t kind, int32_t first, int32_t end, COLORREF color,
                                    int32_t alpha) {
  onBookRange(reader, first, end, 0, [&](size_t index, int32_t itemFirst, int32_t itemEnd) {
    if (isRepeated(*reader, index))
      reader->copyScraps.push_back(CopyScrap{index, kind, itemFirst, itemEnd, color, alpha});
    if (holdsScrapsOf(*reader, index))
      EpubRender_addScrap(reader->engine, reader->items[index].path.c_str(), kind, itemFirst, itemEnd, color, alpha);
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
  onBookRange(reader, first, end, 0, [&](size_t index, int32_t itemFirst, int32_t itemEnd) {
    if (CopyScrap* scrap = coveringCopyScrap(*reader, index, itemFirst, itemEnd)) {
      if (kind == EPUB_SCRAP_FILL || kind == EPUB_SCRAP_UNDERLINE) scrap->kind = kind;
      scrap->color = color;
      scrap->alpha = alpha;
    }
    if (holdsScrapsOf(*reader, index))
      EpubRender_modifyScrap(reader->engine, reader->items[index].path.c_str(), itemFirst, itemEnd, kind, color, alpha);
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
  onBookRange(reader, first, end, 0, [&](size_t index, int32_t itemFirst, int32_t itemEnd) {
    if (CopyScrap* scrap = coveringCopyScrap(*reader, index, itemFirst, itemEnd))
      reader->copyScraps.erase(reader->copyScraps.begin() + (scrap - reader->copyScraps.data()));
    if (holdsScrapsOf(*reader, index))
      EpubRender_removeScrap(reader->engine, reader->items[index].path.c_str(), itemFirst, itemEnd);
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
                     [&](size_t index, int32_t itemFirst, int32_t itemEnd) {
                       return EpubRender_getScrapText(reader->engine, reader->items[index].path.c_str(), itemFirst,
                                                      itemEnd);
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
  reader->copyScraps.clear();
  reader->seededCopies.clear();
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
  onBookRange(reader, first, end, 0, [&](size_t index, int32_t itemFirst, int32_t itemEnd) {
    EpubRender_drawSelectionBox(reader->engine, reader->items[index].path.c_str(), dc, area, itemFirst, itemEnd,
                                color, alpha);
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
