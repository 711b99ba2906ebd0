// The scripted layout engine described in fake_engine.h.
#include "fake_engine.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>

#include "platform/text.h"

namespace {

// One UTF-16 unit of the script, which is what every object index here counts; '@' stands for an
// image.
struct FakeObject {
  char16_t unit;
  bool image;
  // Bytes of the unit in UTF-8. A surrogate pair has 4 on its first half and 0 on its second, so
  // that sums over whole characters come out right.
  int32_t utf8Length;
};

// Pages follow each other without gaps from object 0; a page between two breaks may hold no
// object.
struct FakePage {
  int32_t first;  // object index
  int32_t count;
};

// The script is kept beside the objects because a cancelled layout cuts the objects short, and a
// later relayout has to read them all again.
struct FakeDocument {
  std::string script;
  std::vector<FakeObject> objects;
  std::vector<FakePage> pages;
  // Anchor name to page number, not to object index; paginate does the conversion.
  std::map<std::u16string, int32_t> anchors;
  // Storage behind the pointers the getters return. The next call of the same getter for this
  // document overwrites its text, and deleting or replacing the document ends it.
  std::u16string label, scrapText, sentenceText, href, image;

  int32_t total() const { return int32_t(objects.size()); }
  // First object of page n; n = page count gives the total.
  int32_t start(int32_t n) const { return n == int32_t(pages.size()) ? total() : pages[n].first; }
  // Bytes before the object, summed anew at each call; index may equal the total, which gives the
  // length of the whole document.
  int32_t utf8Before(int32_t index) const {
    int32_t bytes = 0;
    for (int32_t i = 0; i < index; ++i) bytes += objects[i].utf8Length;
    return bytes;
  }
};

struct FakeScrap {
  std::u16string name;
  int32_t kind, first, end;
};

}  // namespace

struct EpubRender {
  EpubRenderSettings settings{};
  std::u16string fontFamily, fontSize, lineHeight, fallbackFace;
  std::map<std::u16string, FakeDocument> documents;
  // The scraps of all documents in the order added, each carrying its document's name.
  std::vector<FakeScrap> scraps;
  // Names rather than documents, so a name can be marked before its document is laid out.
  std::set<std::u16string> fixedLayout;
  std::u16string language;
};

namespace fake_engine {
namespace {
// The render made most recently; null after a refused EpubRender_new or once that render is freed.
EpubRender* last = nullptr;
}

// One log for all renders, handed out by reference so that a test can empty it between steps.
std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

EpubRender* lastRender() { return last; }

const EpubRenderSettings& settingsOf(const EpubRender* render) { return render->settings; }

const std::u16string& languageOf(const EpubRender* render) { return render->language; }

}  // namespace fake_engine

namespace {

// Writes null as "(null)", so the log tells a missing string from an empty one.
std::string text(const char16_t* value) { return value ? lumeno::utf16ToUtf8(value) : std::string("(null)"); }

void record(std::string call) { fake_engine::calls().push_back(std::move(call)); }

// Objects per page: the page height divided by the leading digits of the font size. "10px" on a
// height of 100 gives 10, and a size without leading digits counts as 10. The result is at least
// 1, as paginate would never move forward with 0.
int32_t capacityOf(const EpubRender& render) {
  std::u16string_view size = render.fontSize;
  int32_t pixels = 0;
  for (char16_t c : size) {
    if (c < u'0' || c > u'9') break;
    pixels = pixels * 10 + (c - u'0');
  }
  if (pixels <= 0) pixels = 10;
  return std::max(1, render.settings.pageHeight / pixels);
}

// Reads a document script into its objects, the object indexes where a page
// break stands, and the object index of each anchor.
void readScript(FakeDocument& document, std::vector<int32_t>& breaks, std::map<std::u16string, int32_t>& anchors) {
  // For "ab|[x]c@" the objects are a, b, c and @, with a break at 2 and the anchor x at 2.
  std::u16string script = lumeno::utf8ToUtf16(document.script);
  document.objects.clear();
  for (size_t i = 0; i < script.size(); ++i) {
    char16_t c = script[i];
    // A '[' that is never closed is an ordinary object.
    size_t close = c == u'[' ? script.find(u']', i) : std::u16string::npos;
    if (close != std::u16string::npos) {
      // The anchor takes up no object: it marks the index of whatever follows. A repeated name
      // keeps its last place.
      anchors[script.substr(i + 1, close - i - 1)] = document.total();
      i = close;
    } else if (c == u'|') {
      // A break takes up no object either; two in a row store the same index twice, which paginate
      // turns into an empty page.
      breaks.push_back(document.total());
    } else {
      int32_t utf8 = c < 0x80                      ? 1
                     : c < 0x800                   ? 2
                     : (c >= 0xD800 && c < 0xDC00) ? 4
                     : (c >= 0xDC00 && c < 0xE000) ? 0
                                                   : 3;
      document.objects.push_back(FakeObject{c, c == u'@', utf8});
    }
  }
}

// Lays the document out into pages, polling progress as the engine does; a
// cancel keeps the pages made so far.
void paginate(EpubRender& render, FakeDocument& document, EpubProgressCallback progress, void* userData) {
  std::vector<int32_t> breaks;
  std::map<std::u16string, int32_t> anchors;
  readScript(document, breaks, anchors);
  document.pages.clear();
  document.anchors.clear();
  // Polled once before any page is made, so a callback that refuses at once leaves a document with
  // no pages.
  bool cancelled = progress && !progress(userData, 0, 0);
  int32_t capacity = capacityOf(render);
  // An empty script makes no page at all, while a lone '|' makes two empty ones.
  if (!document.objects.empty() || !breaks.empty()) {
    // The end of the document closes the last segment like a break, so the loop needs no case for
    // the tail.
    breaks.push_back(document.total());
    int32_t first = 0;
    for (int32_t segmentEnd : breaks) {
      // Each segment starts a new page and is cut by capacity: 25 objects at 10 a page give 10, 10
      // and 5. Testing at the end gives an empty segment its one page.
      do {
        // Leaves only the inner loop; the remaining segments stop here too, before adding a page.
        if (cancelled) break;
        int32_t count = std::min(capacity, segmentEnd - first);
        document.pages.push_back(FakePage{first, count});
        first += count;
        cancelled = progress && !progress(userData, 0, int32_t(document.pages.size()));
      } while (first < segmentEnd);
    }
  }
  // After a cancel the objects beyond the last page are dropped, so total() and the pages agree. A
  // full layout loses nothing here.
  int32_t laidOut = document.pages.empty() ? 0 : document.pages.back().first + document.pages.back().count;
  document.objects.resize(size_t(laidOut));
  // Pages are tried in order and later ones overwrite, so an anchor ends on the last page that
  // starts at or before it; one standing right at a break belongs to the page after it. Without
  // pages no anchor is stored.
  for (auto& [name, object] : anchors) {
    for (size_t n = 0; n < document.pages.size(); ++n) {
      if (document.pages[n].first <= object) document.anchors[name] = int32_t(n);
    }
  }
}

// The pointer leads into the map and stays good while other documents come and go, until this one
// is erased.
FakeDocument* find(EpubRender* render, const char16_t* name) {
  if (!render || !name) return nullptr;
  auto found = render->documents.find(name);
  return found == render->documents.end() ? nullptr : &found->second;
}

// A page that passes here can also be given to start() as page + 1, since the page count itself is
// a valid argument there.
FakeDocument* findPage(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = find(render, name);
  if (!document || page < 0 || page >= int32_t(document->pages.size())) return nullptr;
  return document;
}

// The object under point on page, or -1.
int32_t objectAt(const FakeDocument& document, int32_t page, const POINT* point) {
  // x counts objects from the start of the page and y is ignored: x = 3 on a page starting at
  // object 10 is object 13.
  if (!point || point->x < 0 || point->x >= document.pages[page].count) return -1;
  return document.pages[page].first + point->x;
}

// Runs without a progress callback, so it cannot be cancelled, and documents cut short earlier get
// all their pages back.
bool relayout(EpubRender* render) {
  for (auto& [name, document] : render->documents) paginate(*render, document, nullptr, nullptr);
  return true;
}

}  // namespace

LUMENO_API EpubRender* EpubRender_new(const EpubRenderSettings* settings) {
  // A page narrower than 150 or lower than 80 is refused. The last render is cleared too, so a
  // test does not mistake an earlier one for the result.
  if (!settings || settings->pageWidth < 150 || settings->pageHeight < 80) {
    fake_engine::last = nullptr;
    return nullptr;
  }
  auto* render = new EpubRender;
  render->settings = *settings;
  render->fontFamily = settings->fontFamily ? settings->fontFamily : u"";
  render->fontSize = settings->fontSize ? settings->fontSize : u"";
  render->lineHeight = settings->lineHeight ? settings->lineHeight : u"";
  render->fallbackFace = settings->fallbackFace ? settings->fallbackFace : u"";
  // The copied struct still points at the caller's strings; these are turned to the render's own
  // copies, as the caller's may be gone after this call.
  render->settings.fontFamily = render->fontFamily.c_str();
  render->settings.fontSize = render->fontSize.c_str();
  render->settings.lineHeight = render->lineHeight.c_str();
  render->settings.fallbackFace = render->fallbackFace.c_str();
  fake_engine::last = render;
  return render;
}

LUMENO_API void EpubRender_free(EpubRender** render) {
  if (!render || !*render) return;
  // Only the render being freed is forgotten; freeing an older one leaves lastRender() as it is.
  if (fake_engine::last == *render) fake_engine::last = nullptr;
  delete *render;
  *render = nullptr;
}

// Like the three setters that follow, this only leaves a line in the log and does not affect the
// layout. The font's bytes are ignored and their size is recorded.
LUMENO_API void EpubRender_loadFont(EpubRender* render, const char16_t* family, const uint8_t*, uint32_t size) {
  if (render) record("loadFont(" + text(family) + "," + std::to_string(size) + ")");
}

LUMENO_API void EpubRender_setUseEpubEmbeddedFont(EpubRender* render, uint8_t use) {
  if (render) record("setUseEpubEmbeddedFont(" + std::to_string(use) + ")");
}

LUMENO_API void EpubRender_setDrawOnlyThisColor(EpubRender* render, COLORREF color, uint8_t enable) {
  if (render) record("setDrawOnlyThisColor(" + std::to_string(color) + "," + std::to_string(enable) + ")");
}

LUMENO_API void EpubRender_setUseOnlyThisTextAlign(EpubRender* render, EpubTextAlign alignment, uint8_t enable) {
  if (render) record("setUseOnlyThisTextAlign(" + std::to_string(alignment) + "," + std::to_string(enable) + ")");
}

// Logged before the layout, so the entry precedes whatever the progress callback causes to be
// logged. The answer is true after a cancel as well.
LUMENO_API bool EpubRender_xhtml(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                 EpubProgressCallback progress, void* userData) {
  if (!render || !name) return false;
  record("xhtml(" + text(name) + ")");
  FakeDocument document;
  // Null data counts as an empty script, whatever size says.
  document.script.assign(reinterpret_cast<const char*>(data), data ? size : 0);
  paginate(*render, document, progress, userData);
  // Replaces a document of the same name, and with it the strings returned for the old one.
  render->documents[name] = std::move(document);
  return true;
}

// Logged even when there is no such document. Scraps and the fixed-layout mark are kept by name
// and outlive it.
LUMENO_API void EpubRender_deleteXhtml(EpubRender* render, const char16_t* name) {
  if (!render || !name) return;
  record("deleteXhtml(" + text(name) + ")");
  render->documents.erase(name);
}

// 0 stands for an unknown document as well as for one without pages.
LUMENO_API int32_t EpubRender_getPageLength(EpubRender* render, const char16_t* name) {
  FakeDocument* document = find(render, name);
  return document ? int32_t(document->pages.size()) : 0;
}

LUMENO_API bool EpubRender_changeFont(EpubRender* render, const char16_t* family, const char16_t* size,
                                      const char16_t* lineHeight, uint8_t, uint8_t relayoutNow) {
  if (!render || !family || !size || !lineHeight) return false;
  record("changeFont(" + text(size) + "," + std::to_string(relayoutNow) + ")");
  render->fontFamily = family;
  render->fontSize = size;
  render->lineHeight = lineHeight;
  // Without relayoutNow the documents keep their old pages while the new size is already stored;
  // relayoutDocument then brings them up to date one by one.
  return relayoutNow ? relayout(render) : true;
}

LUMENO_API bool EpubRender_calcPageSize(EpubRender* render, const SIZE* page, uint8_t relayoutNow) {
  if (!render || !page) return false;
  record("calcPageSize(" + std::to_string(page->cx) + "x" + std::to_string(page->cy) + "," +
         std::to_string(relayoutNow) + ")");
  // An unchanged size succeeds without a relayout even when one is asked for, but the call has
  // been logged by now.
  if (page->cx == render->settings.pageWidth && page->cy == render->settings.pageHeight) return true;
  render->settings.pageWidth = page->cx;
  render->settings.pageHeight = page->cy;
  return relayoutNow ? relayout(render) : true;
}

// Not logged; a test reads the value through languageOf. Null resets it to empty.
LUMENO_API void EpubRender_setLanguage(EpubRender* render, const char16_t* language) {
  if (render) render->language = language ? language : u"";
}

LUMENO_API void EpubRender_setFixedLayout(EpubRender* render, const char16_t* name, uint8_t fixed) {
  if (!render || !name) return;
  // Only turning the mark on is logged, so clearing it adds no line.
  if (fixed) record("setFixedLayout(" + text(name) + ")");
  if (fixed)
    render->fixedLayout.insert(name);
  else
    render->fixedLayout.erase(name);
}

// Every pre-paginated document of the fake is a 900 x 600 viewport.
LUMENO_API bool EpubRender_getFixedPageSize(EpubRender* render, const char16_t* name, SIZE* size) {
  // Needs both a document laid out under the name and the fixed-layout mark; size is left alone
  // otherwise.
  if (!find(render, name) || !size || !render->fixedLayout.contains(name)) return false;
  *size = SIZE{900, 600};
  return true;
}

LUMENO_API bool EpubRender_relayoutDocument(EpubRender* render, const char16_t* name) {
  FakeDocument* document = find(render, name);
  if (!document) return false;
  // Comes after the look-up, so the log shows only relayouts that took place.
  record("relayoutDocument(" + text(name) + ")");
  paginate(*render, *document, nullptr, nullptr);
  return true;
}

LUMENO_API bool EpubRender_changeFontAndClientSize(EpubRender* render, const char16_t* family, const char16_t* size,
                                                   const char16_t* lineHeight, uint8_t, const SIZE* page,
                                                   uint8_t relayoutNow) {
  if (!render || !family || !size || !lineHeight || !page) return false;
  record("changeFontAndClientSize(" + text(size) + "," + std::to_string(page->cx) + "x" + std::to_string(page->cy) +
         "," + std::to_string(relayoutNow) + ")");
  render->fontFamily = family;
  render->fontSize = size;
  render->lineHeight = lineHeight;
  render->settings.pageWidth = page->cx;
  render->settings.pageHeight = page->cy;
  // Unlike calcPageSize this does not compare the page with the current one: with relayoutNow
  // every document is laid out again.
  return relayoutNow ? relayout(render) : true;
}

LUMENO_API bool EpubRender_draw(EpubRender* render, const char16_t* name, int32_t page, HDC, const RECT* area,
                                EpubScrapDrawCallback scrapDraw, void* userData) {
  FakeDocument* document = findPage(render, name, page);
  if (!document) return false;
  record("draw(" + text(name) + "," + std::to_string(page) + ")");
  int32_t first = document->start(page), end = document->start(page + 1);
  for (const FakeScrap& scrap : render->scraps) {
    // Both ranges exclude their end. On a page of objects 10 to 19 a scrap from 5 to 12 is
    // reported, while one ending at 10 or starting at 20 is not.
    if (scrap.name != name || scrap.end <= first || scrap.first >= end) continue;
    // A fresh copy for each scrap, so a callback that changes the rectangle affects neither the
    // next scrap nor the caller's area.
    RECT rect = area ? *area : RECT{0, 0, 0, 0};
    if (scrapDraw) scrapDraw(userData, EPUB_SCRAP_PART_ENDS, &rect, scrap.first, scrap.end);
  }
  return true;
}

LUMENO_API int32_t EpubRender_getLink(EpubRender* render, const char16_t* name, const char16_t* anchor) {
  if (!render) return -1;
  FakeDocument* document = find(render, name);
  if (document && anchor) {
    auto found = document->anchors.find(anchor);
    if (found != document->anchors.end()) return found->second;
  }
  // No anchor means the start of the document, page 0, even if the document is unknown; an anchor
  // that was not found is -1.
  return (!anchor || !*anchor) ? 0 : -1;
}

LUMENO_API int32_t EpubRender_search(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                     const char16_t* pattern, EpubSearchHitCallback hit, void* userData) {
  if (!render) return -1;
  // Besides having nothing to find, an empty pattern would keep the search loop below at the same
  // place for ever.
  if (!name || !pattern || !*pattern) return 0;
  record("search(" + text(name) + ")");
  // A document not yet known is laid out from data and kept, so a search makes it available to the
  // other calls. For a known one data is ignored.
  if (!find(render, name)) {
    FakeDocument document;
    document.script.assign(reinterpret_cast<const char*>(data), data ? size : 0);
    paginate(*render, document, nullptr, nullptr);
    render->documents[name] = std::move(document);
  }
  const FakeDocument& document = render->documents[name];
  int32_t pageCount = int32_t(document.pages.size());
  // The first call announces the document before any hit: page -1, the object total in place of an
  // index, and no excerpt. A refusal here ends the search with 0.
  if (hit && !hit(userData, name, pageCount, -1, document.total(), nullptr)) return 0;
  std::u16string units;
  // One unit per object, so a place found in this string is an object index. Pages play no part in
  // it, and a match may run across a page end.
  for (const FakeObject& object : document.objects) units += lumeno::asciiToLower(object.unit);
  std::u16string lowered = lumeno::asciiLowered(pattern);
  int32_t hits = 0;
  // Goes on after the whole match, so hits do not overlap: "aa" is found twice in "aaaa", at 0 and
  // 2.
  for (size_t at = units.find(lowered); at != std::u16string::npos; at = units.find(lowered, at + lowered.size())) {
    int32_t page = 0;
    // The hit belongs to the last page starting at or before its first object.
    for (int32_t n = 0; n < pageCount; ++n) {
      if (document.pages[n].first <= int32_t(at)) page = n;
    }
    // The hit at which the callback asks to stop has been delivered but is not counted.
    if (hit && !hit(userData, name, pageCount, page, int32_t(at), pattern)) break;
    ++hits;
  }
  return hits;
}

LUMENO_API EpubObjectType EpubRender_getObjectType(EpubRender* render, const char16_t* name, int32_t page,
                                                   const POINT* point) {
  FakeDocument* document = findPage(render, name, page);
  int32_t object = document ? objectAt(*document, page, point) : -1;
  // An unknown document, a page out of range and a point beside the objects all end here.
  if (object < 0) return EPUB_OBJECT_NOTHING;
  return document->objects[object].image ? EPUB_OBJECT_IMAGE : EPUB_OBJECT_TEXT;
}

LUMENO_API bool EpubRender_isAnchor(EpubRender* render, const char16_t* name, int32_t page, const POINT* point) {
  // In the fake every image is a link and no text is.
  return EpubRender_getObjectType(render, name, page, point) == EPUB_OBJECT_IMAGE;
}

LUMENO_API const char16_t* EpubRender_getHref(EpubRender* render, const char16_t* name, int32_t page,
                                              const POINT* point) {
  FakeDocument* document = findPage(render, name, page);
  if (!document || objectAt(*document, page, point) < 0) return nullptr;
  // Any object has a target, made of the document's name and the page: page 2 of "a.xhtml" gives
  // "a.xhtml#2".
  document->href = std::u16string(name) + u"#" + lumeno::utf8ToUtf16(std::to_string(page));
  return document->href.c_str();
}

LUMENO_API const char16_t* EpubRender_getImage(EpubRender* render, const char16_t* name, int32_t page,
                                               const POINT* point) {
  if (EpubRender_getObjectType(render, name, page, point) != EPUB_OBJECT_IMAGE) return nullptr;
  // Needs no null check: the type can be an image only if the document and page exist.
  FakeDocument* document = find(render, name);
  document->image = std::u16string(name) + u".png";
  return document->image.c_str();
}

LUMENO_API bool EpubRender_getObjectInfo(EpubRender* render, const char16_t* name, int32_t page, const POINT* point,
                                         EpubObjectInfo* info, uint8_t) {
  FakeDocument* document = findPage(render, name, page);
  int32_t object = document ? objectAt(*document, page, point) : -1;
  // On failure info is left as it was. Otherwise it gets the object as the range from its index to
  // the next, and a box one unit wide and high at point->x.
  if (object < 0 || !info) return false;
  *info = EpubObjectInfo{document->objects[object].image ? EPUB_OBJECT_IMAGE : EPUB_OBJECT_TEXT,
                         nullptr,
                         object,
                         object + 1,
                         point->x,
                         0,
                         point->x + 1,
                         1};
  return true;
}

LUMENO_API int32_t EpubRender_getObjectIndex(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = find(render, name);
  // The page count itself is accepted and gives the object total, as the start of a page after the
  // last; anything beyond gives 0.
  if (!document || page < 0 || page > int32_t(document->pages.size())) return 0;
  return document->start(page);
}

LUMENO_API int32_t EpubRender_getObjectCount(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = find(render, name);
  if (!document || page < 0 || document->pages.empty()) return 0;
  // Counts from the start of the document through the end of the page, not the page alone: with 10
  // objects a page, page 1 gives 20. A page past the last is taken as the last.
  return document->start(std::min(page, int32_t(document->pages.size()) - 1) + 1);
}

LUMENO_API int32_t EpubRender_getObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = find(render, name);
  if (!document || page < 0 || page > int32_t(document->pages.size())) return 0;
  // The same bounds as getObjectIndex, with the answer in UTF-8 bytes.
  return document->utf8Before(document->start(page));
}

LUMENO_API int32_t EpubRender_getObjectCountUTF8(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = find(render, name);
  if (!document || page < 0 || document->pages.empty()) return 0;
  // Cumulative like getObjectCount, in bytes: two full pages of ten 3-byte objects give 60 for
  // page 1.
  return document->utf8Before(document->start(std::min(page, int32_t(document->pages.size()) - 1) + 1));
}

// The fake lays out no table rows: the last page whose first object is not
// after the index.
LUMENO_API int32_t EpubRender_getPageOfObject(EpubRender* render, const char16_t* name, int32_t objectIndex) {
  FakeDocument* document = find(render, name);
  if (!document) return 0;
  int32_t page = 0;
  while (page + 1 < int32_t(document->pages.size()) && document->start(page + 1) <= objectIndex) ++page;
  return page;
}

LUMENO_API int32_t EpubRender_getPageOfObjectUTF8(EpubRender* render, const char16_t* name, int32_t offset) {
  FakeDocument* document = find(render, name);
  if (!document) return 0;
  int32_t page = 0;
  // With ten 3-byte objects on each page offset 29 is still page 0 and offset 30 is page 1. An
  // offset past the end stays on the last page.
  while (page + 1 < int32_t(document->pages.size()) && document->utf8Before(document->start(page + 1)) <= offset)
    ++page;
  return page;
}

LUMENO_API int32_t EpubRender_convertObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t objectIndex) {
  FakeDocument* document = find(render, name);
  if (!document || objectIndex < 0 || objectIndex >= document->total()) return 0;
  // An image answers one byte past its start: '@' at index 3 after three ASCII letters gives 4,
  // where a letter there would give 3. An index out of range gives 0, the same as a letter at
  // index 0.
  return document->utf8Before(objectIndex) + (document->objects[objectIndex].image ? 1 : 0);
}

LUMENO_API int32_t EpubRender_convertObjectIndexUTF16(EpubRender* render, const char16_t* name, int32_t offset) {
  FakeDocument* document = find(render, name);
  if (!document) return 0;
  int32_t bytes = 0;
  for (int32_t index = 0; index < document->total(); ++index) {
    const FakeObject& object = document->objects[index];
    // The second half of a surrogate pair has no bytes, so no offset ever falls in it.
    if (bytes <= offset && offset < bytes + object.utf8Length) {
      // An offset inside a character moves on to the next index: for a 3-byte object at index 0,
      // offset 0 gives 0 and offset 1 gives 1. An image gives the next index even at its first
      // byte.
      return index + ((object.image || offset > bytes) ? 1 : 0);
    }
    bytes += object.utf8Length;
  }
  // Reached for offsets below 0 or at and past the end of the document.
  return 0;
}

LUMENO_API const char16_t* EpubRender_getFirstStringPage(EpubRender* render, const char16_t* name, int32_t page) {
  FakeDocument* document = findPage(render, name, page);
  if (!document) return nullptr;
  document->label.clear();
  // Takes every object of the page, with '@' for images. An empty page gives an empty string, not
  // null.
  for (int32_t i = document->start(page); i < document->start(page + 1); ++i) {
    document->label += document->objects[i].unit;
  }
  return document->label.c_str();
}

LUMENO_API bool EpubRender_getSentence(EpubRender* render, const char16_t* name, int32_t page, int32_t objectIndex,
                                       int32_t, EpubSentence* sentence) {
  FakeDocument* document = findPage(render, name, page);
  if (!document || !sentence) return false;
  int32_t pageEnd = document->start(page + 1);
  // The start has to lie on the given page, so an empty page always answers false; the book-wide
  // walk in sentences.cpp then tries the next page.
  if (objectIndex < document->start(page) || objectIndex >= pageEnd) return false;
  int32_t end = objectIndex;
  // Looks for the closing mark through the whole document, so a sentence may run over page ends.
  while (end < document->total() &&
         std::u16string_view(u".!?").find(document->objects[end].unit) == std::u16string_view::npos) {
    ++end;
  }
  bool found = end < document->total();
  // The mark belongs to the sentence, and end is one past it. Without a mark the sentence runs to
  // the end of the document.
  if (found) ++end;
  document->sentenceText.clear();
  for (int32_t i = objectIndex; i < end; ++i) document->sentenceText += document->objects[i].unit;
  // The page of the sentence's end: the last one starting before end, so a sentence that just
  // fills its page stays on it.
  int32_t endPage = page;
  for (int32_t n = 0; n < int32_t(document->pages.size()); ++n) {
    if (document->pages[n].first < end) endPage = n;
  }
  *sentence = EpubSentence{name,
                           endPage,
                           objectIndex,
                           end,
                           document->sentenceText.c_str(),
                           0,
                           0,
                           0,
                           0,
                           found && end <= pageEnd ? end : 0,
                           (!found || end >= pageEnd) ? 1 : 0};
  // For a page of objects 0 to 9, a mark at 4 makes the last two values 5 and 0, a mark at 9 makes
  // them 10 and 1, and a mark at 12 makes them 0 and 1.
  return true;
}

LUMENO_API void EpubRender_addScrap(EpubRender* render, const char16_t* name, int32_t kind, int32_t first, int32_t end,
                                    COLORREF, int32_t) {
  if (!render || !name) return;
  record("addScrap(" + text(name) + "," + std::to_string(kind) + "," + std::to_string(first) + "," +
         std::to_string(end) + ")");
  // Neither the range nor the document is checked, and equal scraps are kept side by side. The
  // colour is dropped.
  render->scraps.push_back(FakeScrap{name, kind, first, end});
}

LUMENO_API void EpubRender_removeScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end) {
  if (!render) return;
  record("removeScrap(" + text(name) + "," + std::to_string(first) + "," + std::to_string(end) + ")");
  // As the engine: the first scrap of the document covering the range goes.
  const auto covering = std::find_if(render->scraps.begin(), render->scraps.end(), [&](const FakeScrap& scrap) {
    // The scrap has to contain the whole range and goes as a whole: removing 3 to 5 takes away one
    // from 0 to 10. A null name matches nothing.
    return name && scrap.name == name && scrap.first <= first && end <= scrap.end;
  });
  if (covering != render->scraps.end()) render->scraps.erase(covering);
}

// Only logged: the stored scraps stay unchanged, so draw goes on reporting the old range.
LUMENO_API void EpubRender_modifyScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end,
                                       int32_t kind, COLORREF, int32_t) {
  if (render) {
    record("modifyScrap(" + text(name) + "," + std::to_string(first) + "," + std::to_string(end) + "," +
           std::to_string(kind) + ")");
  }
}

LUMENO_API void EpubRender_clearScrap(EpubRender* render, const char16_t* name) {
  if (!render) return;
  record("clearScrap(" + text(name) + ")");
  // The name goes only into the log; the scraps of all documents are removed.
  render->scraps.clear();
}

LUMENO_API const char16_t* EpubRender_getScrapText(EpubRender* render, const char16_t* name, int32_t first,
                                                   int32_t end) {
  FakeDocument* document = find(render, name);
  if (!document) return nullptr;
  document->scrapText.clear();
  // The range is clamped to the document, so one that is reversed or lies outside gives empty
  // text; null means the document is unknown.
  for (int32_t i = std::max(first, 0); i < std::min(end, document->total()); ++i) {
    document->scrapText += document->objects[i].unit;
  }
  return document->scrapText.c_str();
}

LUMENO_API void EpubRender_drawSelectionBox(EpubRender* render, const char16_t* name, HDC, const RECT*, int32_t first,
                                            int32_t end, COLORREF, int32_t) {
  if (render) {
    record("drawSelectionBox(" + text(name) + "," + std::to_string(first) + "," + std::to_string(end) + ")");
  }
}

LUMENO_API void EpubRender_setSearchContext(EpubRender* render, const EpubSearchContext* context) {
  if (render)
    record(std::string("setSearchContext(") + (context ? std::to_string(context->charactersAfter) : "null") + ")");
}

LUMENO_API void EpubRender_clearSearchDatas(EpubRender* render) {
  if (render) record("clearSearchDatas()");
}

LUMENO_API void EpubRender_setSearchDrawItem(EpubRender* render, const char16_t* name, int32_t first, int32_t end) {
  if (render) {
    record("setSearchDrawItem(" + text(name) + "," + std::to_string(first) + "," + std::to_string(end) + ")");
  }
}
