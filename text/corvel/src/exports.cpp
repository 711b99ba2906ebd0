// The EpubRender_ exports.  Each one answers its failure value for a null
// handle, takes the render object's recursive lock (so a load on one thread
// and drawing or queries on another never race) and lets no exception out.
#include <algorithm>
#include <new>

#include "corvel/epub_render.h"
#include "corvel/layout_queries.h"
#include "fixed_pages.h"
#include "highlights.h"
#include "page_drawing.h"
#include "platform/device_context.h"
#include "platform/export_boundary.h"
#include "positions.h"
#include "render_object.h"

using namespace Qorin;

namespace {

// Runs body on the render object while its lock is held. The null test comes first because the
// lock is a member of the object. The lock is taken inside lumeno::guarded, so an exception
// releases it before the failure value is returned. As the lock is recursive, a host callback
// running during one export may enter another on the same thread. Result is deduced from the
// failure argument, which is why callers returning strings pass a typed null and not a plain
// nullptr.
template <typename Result, typename Body>
Result guarded(EpubRender* render, Result failure, Body body) {
  if (!render) return failure;
  return lumeno::guarded(failure, [&] {
    std::lock_guard<std::recursive_mutex> hold(render->lock);
    return body(*render);
  });
}

// The 0 is a dummy that gives guarded a result to return; the host cannot tell a call that failed
// from one that worked.
template <typename Body>
void guardedVoid(EpubRender* render, Body body) {
  guarded(render, 0, [&](EpubRender& r) {
    body(r);
    return 0;
  });
}

// Building a std::u16string from a null pointer is undefined, so null becomes the empty string. A
// null document name is therefore looked up as the empty name.
std::u16string text(const char16_t* value) { return value ? std::u16string(value) : std::u16string(); }

// The laid-out document and a page inside it, for the page queries.
LoadedDocument* pageOf(EpubRender& render, const char16_t* name, int32_t page) {
  LoadedDocument* loaded = render.findLaidOut(text(name));
  // Pages count from 0: of 10 pages, 0 to 9 pass and 10 gives null. Callers rely on this and hand
  // page on to the layout without testing it again.
  if (!loaded || page < 0 || page >= loaded->layout->pageCount()) return nullptr;
  return loaded;
}

// A point of the area a page was drawn into, in the page's coordinates: a
// pre-paginated page was drawn scaled.
POINT queriedPoint(EpubRender& render, const LoadedDocument& loaded, const POINT& point) {
  // The point is relative to the corner of the drawn area. EpubRender_draw stores fittedPage, so
  // the mapping follows the latest drawing of this document. A reflowed page is drawn unscaled and
  // its points pass through unchanged.
  if (!render.isFixedLayout(loaded.document->name)) return point;
  return pagePointOf(SIZE{loaded.layout->pageWidth, loaded.layout->pageHeight}, loaded.fittedPage, point);
}

}  // namespace

// ---- lifetime and settings ----

LUMENO_API EpubRender* EpubRender_new(const EpubRenderSettings* settings) {
  // The smallest accepted page is 150 by 80; a width of 149 gives null. The settings are tested
  // before anything is allocated.
  if (!settings || settings->pageWidth < 150 || settings->pageHeight < 80) return nullptr;
  return lumeno::guarded<EpubRender*>(nullptr, [&] { return new EpubRender(*settings); });
}

// Takes the address of the handle so that it can be set to null, which makes a second call through
// the same variable do nothing. The object's own lock cannot be held across its deletion, so other
// threads must be done with the handle before this call.
LUMENO_API void EpubRender_free(EpubRender** render) {
  if (!render || !*render) return;
  lumeno::guarded([&] { delete *render; });
  *render = nullptr;
}

LUMENO_API void EpubRender_loadFont(EpubRender* render, const char16_t* family, const uint8_t* data, uint32_t size) {
  guardedVoid(render, [&](EpubRender& r) {
    // The factory takes a signed size. The clamp keeps a size above INT32_MAX from turning
    // negative in the conversion.
    TavikFactory_createTavik(r.factory(), family, data, int32_t(std::min<uint32_t>(size, INT32_MAX)));
  });
}

LUMENO_API void EpubRender_setUseEpubEmbeddedFont(EpubRender* render, uint8_t use) {
  // Stores the flag and nothing else; no document is laid out again here.
  guardedVoid(render, [&](EpubRender& r) { r.useEmbeddedFonts = use != 0; });
}

LUMENO_API void EpubRender_setDrawOnlyThisColor(EpubRender* render, COLORREF color, uint8_t enable) {
  guardedVoid(render, [&](EpubRender& r) {
    // The colour is stored even when enable is 0; drawOnlyThisColor says whether it applies. The
    // forced text alignment below is kept as the same kind of pair.
    r.drawOnlyColor = color;
    r.drawOnlyThisColor = enable != 0;
  });
}

LUMENO_API void EpubRender_setUseOnlyThisTextAlign(EpubRender* render, EpubTextAlign alignment, uint8_t enable) {
  guardedVoid(render, [&](EpubRender& r) {
    r.forcedAlignment = alignment;
    r.forceAlignment = enable != 0;
  });
}

// ---- documents ----

LUMENO_API bool EpubRender_xhtml(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                 EpubProgressCallback progress, void* userData) {
  return guarded(render, false, [&](EpubRender& r) {
    // Null data counts as an empty document whatever size says, so the loader never gets a length
    // without bytes. A result of true means that the load ended without an exception.
    r.loadDocument(text(name), data, data ? size : 0, progress, userData);
    return true;
  });
}

LUMENO_API void EpubRender_deleteXhtml(EpubRender* render, const char16_t* name) {
  guardedVoid(render, [&](EpubRender& r) { r.deleteDocument(text(name)); });
}

LUMENO_API void EpubRender_setFixedLayout(EpubRender* render, const char16_t* name, uint8_t fixed) {
  guardedVoid(render, [&](EpubRender& r) {
    // Here a null name is ignored, not turned into the empty name as in most of the other exports.
    if (name) r.setFixedLayout(name, fixed != 0);
  });
}

LUMENO_API int32_t EpubRender_getPageLength(EpubRender* render, const char16_t* name) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    return starts ? starts->pageCount() : 0;
  });
}

LUMENO_API bool EpubRender_getFixedPageSize(EpubRender* render, const char16_t* name, SIZE* size) {
  return guarded(render, false, [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, 0);
    // Asking for page 0 means that the document must have at least one page. For a reflowed
    // document the answer is false, and size is left untouched.
    if (!loaded || !size || !r.isFixedLayout(loaded->document->name)) return false;
    *size = SIZE{loaded->layout->pageWidth, loaded->layout->pageHeight};
    return true;
  });
}

LUMENO_API bool EpubRender_changeFont(EpubRender* render, const char16_t* family, const char16_t* size,
                                      const char16_t* lineHeight, uint8_t userSizesOnly, uint8_t relayout) {
  return guarded(render, false, [&](EpubRender& r) {
    // The null is the page size: this call changes only the font settings, while
    // EpubRender_changeFontAndClientSize passes both to the same method in one step.
    return r.changeFont(family, size, lineHeight, userSizesOnly != 0, nullptr, relayout != 0);
  });
}

LUMENO_API void EpubRender_setLanguage(EpubRender* render, const char16_t* language) {
  guardedVoid(render, [&](EpubRender& r) { r.host.bookLanguage = text(language); });
}

LUMENO_API bool EpubRender_calcPageSize(EpubRender* render, const SIZE* page, uint8_t relayout) {
  return guarded(render, false, [&](EpubRender& r) { return page && r.changePageSize(*page, relayout != 0); });
}

LUMENO_API bool EpubRender_relayoutDocument(EpubRender* render, const char16_t* name) {
  return guarded(render, false, [&](EpubRender& r) { return r.relayoutDocument(text(name)); });
}

LUMENO_API bool EpubRender_changeFontAndClientSize(EpubRender* render, const char16_t* family, const char16_t* size,
                                                   const char16_t* lineHeight, uint8_t userSizesOnly, const SIZE* page,
                                                   uint8_t relayout) {
  return guarded(render, false, [&](EpubRender& r) {
    // A null page fails the whole call before the font is touched, so the two changes are not half
    // applied.
    return page && r.changeFont(family, size, lineHeight, userSizesOnly != 0, page, relayout != 0);
  });
}

LUMENO_API bool EpubRender_draw(EpubRender* render, const char16_t* name, int32_t page, HDC dc, const RECT* area,
                                EpubScrapDrawCallback scrapDraw, void* userData) {
  return guarded(render, false, [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, page);
    // Returning here, before the search item is taken, means that a call with a bad page or no
    // area does not use the item up.
    if (!loaded || !area) return false;
    // The one-shot search item lasts for one drawing, of whatever document.
    std::unique_ptr<ScrapRecord> item = std::move(r.searchDrawItem);
    const std::u16string& documentName = loaded->document->name;
    // Draws the page and its marks onto one target. It runs either directly on the host's context
    // or, for a pre-paginated page, on the off-screen one that drawFittedPage supplies, so target,
    // area and scrap callback are parameters and not the host's own. Order matters: the page comes
    // first, then scraps, kept search hits and the one-shot item, each over what is already there.
    auto drawAt = [&](HDC target, const RECT& at, EpubScrapDrawCallback scrapTo, void* scrapData) {
      CMarothRender renderer(r, *loaded, page, target, at);
      if (target) target->setBkMode(TRANSPARENT);
      renderer.drawPage();
      // The list may change under a callback; draw from a copy.
      for (const ScrapRecord& scrap : r.scraps.of(documentName)) renderer.drawRange(scrap, scrapTo, scrapData);
      if (r.searchOptions.keepHits) {
        for (const SearchHit& hit : r.keptHits) {
          if (hit.documentName != documentName) continue;
          // A hit is drawn as a temporary scrap with the colours stored in the hit itself. The
          // null callback means that only the host's scraps are reported, not search marks.
          renderer.drawRange(
              ScrapRecord{hit.kind, hit.documentName, hit.first, hit.end, hit.highlightColor, hit.highlightAlpha},
              nullptr, nullptr);
        }
      }
      // The item was taken from the render object above, so it is dropped after this drawing even
      // when it names another document.
      if (item && item->documentName == documentName) renderer.drawRange(*item, nullptr, nullptr);
    };
    if (r.isFixedLayout(documentName)) {
      const SIZE pageSize{loaded->layout->pageWidth, loaded->layout->pageHeight};
      drawFittedPage(pageSize, dc, *area, scrapDraw, userData, drawAt);
      // Keeps where the page went, relative to the area's corner, for queriedPoint. A page of 600
      // by 800 in the area (100,50)-(500,650) fits at (100,83)-(500,616), which is stored as
      // (0,33)-(400,566).
      const RECT fitted = fitPageInto(pageSize, *area);
      loaded->fittedPage =
          RECT{fitted.left - area->left, fitted.top - area->top, fitted.right - area->left, fitted.bottom - area->top};
    } else
      drawAt(dc, *area, scrapDraw, userData);
    rememberShownPage(r, *area, documentName, page);
    return true;
  });
}

LUMENO_API int32_t EpubRender_getLink(EpubRender* render, const char16_t* name, const char16_t* anchor) {
  return guarded(render, -1, [&](EpubRender& r) {
    // Anchors of all documents share one map, keyed by name and anchor joined with #, for example
    // ch1.xhtml#note3.
    auto found = r.host.anchors.find(text(name) + u"#" + text(anchor));
    if (found != r.host.anchors.end()) return found->second.pageIndex;
    // A link without an anchor means the document's start, page 0. An anchor that is not in the
    // map gives -1, the same value as a null handle or an exception.
    return text(anchor).empty() ? 0 : -1;
  });
}

LUMENO_API int32_t EpubRender_search(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                     const char16_t* searchText, EpubSearchHitCallback hit, void* userData) {
  return guarded(render, -1, [&](EpubRender& r) {
    // As in EpubRender_xhtml, null data forces the size to 0. A result of -1 stands for a null
    // handle or an exception.
    return r.search(text(name), data, data ? size : 0, text(searchText), hit, userData);
  });
}

// ---- point queries and positions ----

LUMENO_API EpubObjectType EpubRender_getObjectType(EpubRender* render, const char16_t* name, int32_t page,
                                                   const POINT* point) {
  // The casts give the failure value and every return of the body one type, which both the lambda
  // and guarded need.
  return guarded(render, EpubObjectType(EPUB_OBJECT_NOTHING), [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !point) return EpubObjectType(EPUB_OBJECT_NOTHING);
    return EpubObjectType(
        queryLinesAt(*loaded->layout, page, queriedPoint(r, *loaded, *point), [](CLineBox& line, POINT at) {
          int32_t type = 0;
          // A line without an object at the point answers 0, whatever getObjectTypeAt may have
          // left in type.
          return line.getObjectTypeAt(at, type) ? type : 0;
        }));
  });
}

LUMENO_API bool EpubRender_isAnchor(EpubRender* render, const char16_t* name, int32_t page, const POINT* point) {
  return guarded(render, false, [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !point) return false;
    return queryLinesAt(*loaded->layout, page, queriedPoint(r, *loaded, *point),
                        [](CLineBox& line, POINT at) { return line.isLinkAt(at); });
  });
}

LUMENO_API const char16_t* EpubRender_getHref(EpubRender* render, const char16_t* name, int32_t page,
                                              const POINT* point) {
  return guarded(render, static_cast<const char16_t*>(nullptr), [&](EpubRender& r) -> const char16_t* {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !point) return nullptr;
    const std::u16string* href = queryLinesAt(*loaded->layout, page, queriedPoint(r, *loaded, *point),
                                              [](CLineBox& line, POINT at) { return line.getHrefAt(at); });
    // The pointer leads into the string that the line handed out, not into a copy, so it is good
    // only as long as that string lives.
    return href ? href->c_str() : nullptr;
  });
}

LUMENO_API const char16_t* EpubRender_getImage(EpubRender* render, const char16_t* name, int32_t page,
                                               const POINT* point) {
  return guarded(render, static_cast<const char16_t*>(nullptr), [&](EpubRender& r) -> const char16_t* {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !point) return nullptr;
    const std::u16string* src = queryLinesAt(*loaded->layout, page, queriedPoint(r, *loaded, *point),
                                             [](CLineBox& line, POINT at) { return line.getImageAt(at); });
    if (!src) return nullptr;
    // The path is resolved against the document's folder and so is a temporary; it needs storage
    // that outlives this call.
    std::u16string path = resolvePath(loaded->document->folder, *src);
    // Each distinct path is kept once in the render object. The string sits behind a unique_ptr,
    // so its address stays the same when the map changes, and asking again for the same image
    // returns the same pointer.
    std::unique_ptr<std::u16string>& kept = r.imagePaths[path];
    if (!kept) kept = std::make_unique<std::u16string>(path);
    return kept->c_str();
  });
}

LUMENO_API bool EpubRender_getObjectInfo(EpubRender* render, const char16_t* name, int32_t page, const POINT* point,
                                         EpubObjectInfo* info, uint8_t anyX) {
  return guarded(render, false, [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !point || !info) return false;
    // wordText is one buffer for the whole render object, so a query on any document may replace
    // the text of an earlier one.
    return objectInfoAt(*loaded->layout, page, queriedPoint(r, *loaded, *point), anyX != 0, *info, r.wordText);
  });
}

LUMENO_API int32_t EpubRender_getObjectIndex(EpubRender* render, const char16_t* name, int32_t page) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    return starts ? starts->objectIndexOfPage(page) : 0;
  });
}

LUMENO_API int32_t EpubRender_getObjectCount(EpubRender* render, const char16_t* name, int32_t page) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    if (!starts || page < 0 || starts->pageCount() == 0) return 0;
    // Asks for the index at which the following page starts, so the result counts from the start
    // of the document and not from the start of the page. A page past the end is clamped: with 10
    // pages, page 12 becomes 9 and the index of page 10, the end of the document, is returned.
    return starts->objectIndexOfPage(std::min(page, starts->pageCount() - 1) + 1);
  });
}

LUMENO_API int32_t EpubRender_getObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t page) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    return starts ? starts->utf8IndexOfPage(page) : 0;
  });
}

LUMENO_API int32_t EpubRender_getObjectCountUTF8(EpubRender* render, const char16_t* name, int32_t page) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    if (!starts || page < 0 || starts->pageCount() == 0) return 0;
    // The same running count as in EpubRender_getObjectCount, in UTF-8 units: the start of the
    // next page, with page clamped to the last one.
    return starts->utf8IndexOfPage(std::min(page, starts->pageCount() - 1) + 1);
  });
}

LUMENO_API int32_t EpubRender_getPageOfObject(EpubRender* render, const char16_t* name, int32_t objectIndex) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    return starts ? starts->pageOfObject(objectIndex) : 0;
  });
}

LUMENO_API int32_t EpubRender_getPageOfObjectUTF8(EpubRender* render, const char16_t* name, int32_t offset) {
  return guarded(render, 0, [&](EpubRender& r) {
    const PageStarts* starts = r.pageStartsOf(text(name));
    return starts ? starts->pageOfUtf8Offset(offset) : 0;
  });
}

LUMENO_API int32_t EpubRender_convertObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t objectIndex) {
  return guarded(render, 0, [&](EpubRender& r) {
    LoadedDocument* loaded = r.findLaidOut(text(name));
    // An index outside the document gives 0, which is also the offset of the first object, so a
    // caller that must tell them apart has to check the range itself.
    if (!loaded || objectIndex < 0 || objectIndex >= loaded->layout->totalObjects()) return 0;
    return utf8OffsetOfObject(*loaded->layout, objectIndex);
  });
}

LUMENO_API int32_t EpubRender_convertObjectIndexUTF16(EpubRender* render, const char16_t* name, int32_t offset) {
  return guarded(render, 0, [&](EpubRender& r) {
    LoadedDocument* loaded = r.findLaidOut(text(name));
    if (!loaded || offset < 0) return 0;
    PageLayout& layout = *loaded->layout;
    // The UTF-8 index of the page after the last is the length of the document, so this rejects
    // offsets at or past the end before the search for the object.
    if (offset >= layout.utf8IndexOfPage(layout.pageCount())) return 0;
    return objectOfUtf8Offset(layout, offset);
  });
}

LUMENO_API const char16_t* EpubRender_getFirstStringPage(EpubRender* render, const char16_t* name, int32_t page) {
  return guarded(render, static_cast<const char16_t*>(nullptr), [&](EpubRender& r) -> const char16_t* {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded) return nullptr;
    // The label is stored in the document so that the returned pointer outlives the call; the next
    // label asked of the same document overwrites it.
    loaded->pageLabel = pageLabel(*loaded->layout, page);
    return loaded->pageLabel.c_str();
  });
}

LUMENO_API bool EpubRender_getSentence(EpubRender* render, const char16_t* name, int32_t page, int32_t objectIndex,
                                       int32_t, EpubSentence* sentence) {
  return guarded(render, false, [&](EpubRender& r) {
    LoadedDocument* loaded = pageOf(r, name, page);
    if (!loaded || !sentence) return false;
    // The result is built in a local copy, so a failed search leaves the caller's sentence as it
    // was. Its name is the caller's own pointer, not a copy, and sentenceText is the document's
    // buffer, used again by the next call.
    EpubSentence found{};
    found.name = name;
    if (!findSentence(*loaded->layout, page, objectIndex, found, loaded->sentenceText)) return false;
    *sentence = found;
    return true;
  });
}

// ---- highlights, selection and scrap text ----

LUMENO_API void EpubRender_addScrap(EpubRender* render, const char16_t* name, int32_t kind, int32_t first, int32_t end,
                                    COLORREF color, int32_t alpha) {
  guardedVoid(render, [&](EpubRender& r) { r.scraps.add(text(name), kind, first, end, color, alpha); });
}

LUMENO_API void EpubRender_removeScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end) {
  guardedVoid(render, [&](EpubRender& r) { r.scraps.removeCovering(text(name), first, end); });
}

LUMENO_API void EpubRender_modifyScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end,
                                       int32_t kind, COLORREF color, int32_t alpha) {
  guardedVoid(render, [&](EpubRender& r) {
    ScrapRecord* scrap = r.scraps.findCovering(text(name), first, end);
    if (!scrap) return;
    // An unknown kind leaves the scrap's present kind in place, while colour and alpha are still
    // changed.
    if (kind == EPUB_SCRAP_FILL || kind == EPUB_SCRAP_UNDERLINE) scrap->kind = kind;
    scrap->color = color;
    scrap->alpha = alpha;
  });
}

// The name is ignored: the scraps of all documents are cleared.
LUMENO_API void EpubRender_clearScrap(EpubRender* render, const char16_t*) {
  guardedVoid(render, [&](EpubRender& r) { r.scraps.clear(); });
}

LUMENO_API const char16_t* EpubRender_getScrapText(EpubRender* render, const char16_t* name, int32_t first,
                                                   int32_t end) {
  return guarded(render, static_cast<const char16_t*>(nullptr), [&](EpubRender& r) -> const char16_t* {
    LoadedDocument* loaded = r.findLaidOut(text(name));
    if (!loaded) return nullptr;
    // The text is held by the document for the returned pointer's sake; the next call for this
    // document replaces it.
    loaded->scrapText = scrapText(*loaded->layout, first, end);
    return loaded->scrapText.c_str();
  });
}

LUMENO_API void EpubRender_drawSelectionBox(EpubRender* render, const char16_t* name, HDC dc, const RECT* area,
                                            int32_t first, int32_t end, COLORREF color, int32_t alpha) {
  guardedVoid(render, [&](EpubRender& r) {
    LoadedDocument* loaded = r.findLaidOut(text(name));
    if (loaded && area) drawSelection(r, *loaded, dc, *area, first, end, color, alpha);
  });
}

LUMENO_API void EpubRender_setSearchContext(EpubRender* render, const EpubSearchContext* context) {
  // The host's options are copied, so its struct need not outlive the call. Null puts the default
  // options back.
  guardedVoid(render, [&](EpubRender& r) { r.searchOptions = context ? *context : EpubSearchContext{}; });
}

LUMENO_API void EpubRender_clearSearchDatas(EpubRender* render) {
  // Drops only the kept hits; the search options and a waiting one-shot item stay.
  guardedVoid(render, [&](EpubRender& r) { r.keptHits.clear(); });
}

LUMENO_API void EpubRender_setSearchDrawItem(EpubRender* render, const char16_t* name, int32_t first, int32_t end) {
  guardedVoid(render, [&](EpubRender& r) {
    // Replaces an item still waiting to be drawn. The colours are read from the search options
    // now, so EpubRender_setSearchContext has to come first; a later change does not reach this
    // item.
    r.searchDrawItem = std::make_unique<ScrapRecord>(ScrapRecord{
        EPUB_SCRAP_FILL, text(name), first, end, r.searchOptions.highlightColor, r.searchOptions.highlightAlpha});
  });
}
