// The scripted package reader; see fake_epub_reader.h.
#include "fake_epub_reader.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/device_context.h"
#include "platform/text.h"

using lumeno::utf16ToUtf8;
using lumeno::utf8ToUtf16;

namespace Qorin::fakes {

namespace {

// Plays the package reader from a script, so the players' code can run without the real library.
// setFakeBook stores the script and clears the log; create copies the script into a FakeReader,
// which callers hold as an opaque EpubReader. readContainer opens it, loadAround gives it pages,
// and the queries then answer from two running tables, one of first pages and one of first
// objects. The script and the log are shared by the whole process, so the script has to be set
// before a reader is created.
FakeBook& scriptedBook() {
  static FakeBook book;
  return book;
}

// One open reader: the script, the host's settings and the current layout.
struct FakeReader {
  FakeBook book;
  EpubReaderSettings settings{};
  // Pixel size used when the settings name no font size.
  int32_t fontPx = 17;
  SIZE page{0, 0};
  bool opened = false;
  // While this is false paginate gives every item zero pages, so an opened book has objects but no
  // pages until loadAround finishes.
  bool loaded = false;
  bool twoPageSpreads = false;
  std::vector<int32_t> itemFirstPage;    // per item, plus the page count at the end
  std::vector<int32_t> itemFirstObject;  // per item, plus the object count at the end
  // The navigation structs point at one another, so each is allocated on its own; its address
  // survives growth of the vector.
  std::vector<std::unique_ptr<EpubNavPoint>> navPoints;
  std::vector<std::unique_ptr<EpubNavNode>> navNodes;
  EpubNavMap navMap{};
  EpubPublicationMetadata metadata{};
  // Backs the pointers returned by getMarkableString and getScrapText. The next call to either
  // overwrites it, so a caller has to copy the text first.
  std::u16string text;

  // One object takes a cell one font size wide and two high. A 400 by 600 page at 20 pixels holds
  // 20 * 15 = 300 objects. Both limits of 1 guard the divisions here and in paginate.
  int32_t perPage() const {
    const int32_t px = std::max(1, fontPx);
    return std::max(1, (page.cx / px) * (page.cy / (2 * px)));
  }
  // Builds both tables as running sums, with the total as a last entry. Items of 700 and 100
  // objects at 300 per page take 3 and 1 pages, giving first pages 0, 3, 4 and first objects 0,
  // 700, 800. It has to run again after any change of font, page size or loaded.
  void paginate() {
    itemFirstPage.assign(1, 0);
    itemFirstObject.assign(1, 0);
    for (const FakeItem& item : book.items) {
      // Rounds up, and gives an item without objects one page once the book is loaded.
      const int32_t pages = loaded ? std::max(1, (item.objects + perPage() - 1) / perPage()) : 0;
      itemFirstPage.push_back(itemFirstPage.back() + pages);
      itemFirstObject.push_back(itemFirstObject.back() + item.objects);
    }
  }
  // Needs an earlier paginate, which readContainer runs; until then the table has no last entry to
  // read.
  int32_t pageCount() const { return itemFirstPage.back(); }
  // An href listed more than once resolves to its first listing; null or an unknown href gives -1.
  int32_t itemOf(const char16_t* href) const {
    if (!href) return -1;
    for (size_t i = 0; i < book.items.size(); ++i)
      if (book.items[i].href == href) return int32_t(i);
    return -1;
  }
  // The item that is the copy-th listing of href's item; -1 when there are fewer.
  int32_t itemOfCopy(const char16_t* href, int32_t copy) const {
    const int32_t first = itemOf(href);
    if (first < 0) return -1;
    // The copy number counts from 0 and drops only on a matching href, since && stops at the first
    // false test. In the list a, b, a, copy 1 of a is item 2.
    for (size_t i = size_t(first); i < book.items.size(); ++i)
      if (book.items[i].href == book.items[size_t(first)].href && copy-- == 0) return int32_t(i);
    return -1;
  }
  int32_t itemOfPage(int32_t page) const {
    for (size_t i = 0; i < book.items.size(); ++i)
      if (page >= itemFirstPage[i] && page < itemFirstPage[i + 1]) return int32_t(i);
    return -1;
  }
  // Gives the first object on a page. With the tables 0, 3, 4 and 0, 700, 800, page 2 starts at
  // 600 and page 3 at 700.
  int32_t positionOfPage(int32_t page) const {
    // The page just past the end answers with the object total, so the end of the last page can be
    // asked for like that of any other. Other pages out of range give 0.
    if (page == pageCount()) return itemFirstObject.back();
    const int32_t item = itemOfPage(page);
    if (item < 0) return 0;
    return itemFirstObject[item] + (page - itemFirstPage[item]) * perPage();
  }
  // Finds the last page that starts at or before the position: with pages starting at 0, 300, 600
  // and 700, position 650 is on page 2. A position past the end gives the last page, and an
  // unpaged book gives 0.
  int32_t pageOfPosition(int32_t position) const {
    int32_t answer = 0;
    for (int32_t page = 0; page < pageCount(); ++page)
      if (positionOfPage(page) <= position) answer = page;
    return answer;
  }
  const FakeRegion* regionAt(int32_t page, const POINT* point) const {
    if (!point) return nullptr;
    // Right and bottom edges are outside the region, so touching regions do not both match; where
    // regions overlap, the first listed wins.
    for (const FakeRegion& region : book.regions)
      if (region.page == page && point->x >= region.rect.left && point->x < region.rect.right &&
          point->y >= region.rect.top && point->y < region.rect.bottom)
        return &region;
    return nullptr;
  }
};

// Undoes the cast made in create, so it is valid only for readers that came from there.
FakeReader* fake(EpubReader* reader) { return reinterpret_cast<FakeReader*>(reader); }
void note(std::string call) { fakeLog().calls.push_back(std::move(call)); }

EpubReader* create(const EpubReaderSettings* settings) {
  auto* reader = new FakeReader;
  // The reader keeps its own copy, so a later setFakeBook does not change a book already open.
  reader->book = scriptedBook();
  reader->settings = *settings;
  reader->page = SIZE{settings->pageWidth, settings->pageHeight};
  // atoi reads the leading digits, so "20px" gives 20. Text without a number gives 0, which
  // perPage treats as 1.
  reader->fontPx = settings->fontSize ? std::atoi(utf16ToUtf8(settings->fontSize).c_str()) : 17;
  fakeLog().pageSize = reader->page;
  fakeLog().fontSize = settings->fontSize ? settings->fontSize : u"";
  ++fakeLog().livingReaders;
  note("new");
  return reinterpret_cast<EpubReader*>(reader);
}

// Clears the caller's pointer as well, so a second call on the same variable does nothing and
// leaves the count of living readers alone.
void destroy(EpubReader** reader) {
  if (!reader || !*reader) return;
  delete fake(*reader);
  *reader = nullptr;
  --fakeLog().livingReaders;
  note("free");
}

const char16_t* readContainer(EpubReader* reader, const uint8_t* data, uint32_t size) {
  note("readContainer");
  FakeReader& r = *fake(reader);
  const uint8_t* package = nullptr;
  uint32_t packageSize = 0;
  // The container bytes are only checked for being there; the package path comes from the script.
  // The file itself is requested through the host's readFile, so a host that cannot supply it
  // makes the open fail.
  if (!data || size == 0 || !r.settings.readFile ||
      !r.settings.readFile(r.settings.userData, r.book.packagePath.c_str(), &package, &packageSize))
    return nullptr;
  r.opened = true;
  // Fills the tables now, so that page and position queries have entries to read before the load.
  r.paginate();
  return r.book.packagePath.c_str();
}

const EpubNavMap* getNavMap(EpubReader* reader) {
  FakeReader& r = *fake(reader);
  if (!r.opened || r.book.nav.empty()) return nullptr;
  // Built on the first request and reused. The nodes borrow their strings from the reader's own
  // copy of the script, so the map lives as long as the reader.
  if (r.navNodes.empty()) {
    EpubNavNode* previous = nullptr;
    for (const FakeNavPoint& point : r.book.nav) {
      auto navPoint = std::make_unique<EpubNavPoint>();
      navPoint->id = point.id.c_str();
      navPoint->label = point.label.c_str();
      navPoint->contentSource = point.source.c_str();
      auto node = std::make_unique<EpubNavNode>();
      node->depth = point.depth;
      node->point = navPoint.get();
      // Chains each node to the one before it; the first becomes the head of the list.
      if (previous)
        previous->next = node.get();
      else
        r.navMap.first = node.get();
      previous = node.get();
      r.navPoints.push_back(std::move(navPoint));
      r.navNodes.push_back(std::move(node));
    }
    r.navMap.count = int32_t(r.navNodes.size());
  }
  return &r.navMap;
}

const EpubSpineList* getSpine(EpubReader*) {
  note("getSpine");
  return nullptr;
}

// The scripted book lays itself out whole, wherever the reading position is.
bool loadAround(EpubReader* reader, int32_t, EpubProgressCallback progress, void* userData) {
  note("loadAround");
  FakeReader& r = *fake(reader);
  if (!r.opened) return false;
  const int32_t total = int32_t(r.book.items.size());
  // A false answer cancels the load, with nothing laid out.
  for (int32_t done = 1; done <= total; ++done)
    if (progress && !progress(userData, total, done)) return false;
  // Has to be set before paginate, which would otherwise give every item zero pages.
  r.loaded = true;
  r.paginate();
  return true;
}

int32_t getPageCount(EpubReader* reader) { return fake(reader)->pageCount(); }

const char16_t* getPageProgression(EpubReader* reader) {
  FakeReader& r = *fake(reader);
  // Once open, a book without a stated direction returns empty text; null means not opened.
  return r.opened ? r.book.pageProgression.c_str() : nullptr;
}

const EpubPublicationMetadata* getPublicationMetadata(EpubReader* reader) {
  FakeReader& r = *fake(reader);
  if (!r.opened) return nullptr;
  r.metadata.title = u"가짜 책";
  r.metadata.creator = u"지은이";
  r.metadata.publisher = u"펴낸곳";
  r.metadata.description = u"";
  r.metadata.contributor = u"";
  r.metadata.type = u"";
  return &r.metadata;
}

bool changeFont(EpubReader* reader, const char16_t*, const char16_t* size, const char16_t*, uint8_t) {
  note("changeFont");
  FakeReader& r = *fake(reader);
  // The size is required here, unlike in create, where null selects the default. Family and line
  // height are ignored.
  r.fontPx = std::atoi(utf16ToUtf8(size).c_str());
  fakeLog().fontSize = size;
  r.paginate();
  return true;
}

bool changeClientSize(EpubReader* reader, const SIZE* page) {
  note("changeClientSize");
  FakeReader& r = *fake(reader);
  r.page = *page;
  fakeLog().pageSize = *page;
  r.paginate();
  return true;
}

bool changeFontAndClientSize(EpubReader* reader, const char16_t* family, const char16_t* size,
                             const char16_t* lineHeight, uint8_t userSizesOnly, const SIZE* page) {
  // Goes through the two single changes, so the log shows "changeFont" and then
  // "changeClientSize".
  changeFont(reader, family, size, lineHeight, userSizesOnly);
  changeClientSize(reader, page);
  return true;
}

// The scripted book lays itself out whole: nothing is ever left stale.
bool changeClientSizeAround(EpubReader* reader, const SIZE* page, int32_t) { return changeClientSize(reader, page); }

int32_t layOutStale(EpubReader*, int32_t, int32_t) { return 0; }

int32_t layOutStaleWithin(EpubReader*, int32_t, int32_t, EpubProgressCallback, void*) { return 0; }

bool isPageStale(EpubReader*, int32_t) { return false; }

void setSpreads(EpubReader* reader, uint8_t twoPages, uint8_t, uint8_t portrait) {
  fake(reader)->twoPageSpreads = twoPages != 0;
  fakeLog().portraitWindow = portrait != 0;
}

uint8_t isPageAlone(EpubReader* reader, int32_t page) {
  const FakeReader& r = *fake(reader);
  // A page stands alone only while two-page spreads are on, whatever the script says.
  return r.twoPageSpreads && r.book.alonePages.contains(page);
}

// The scripted book places no blank pages in its spreads.
int32_t getBlankPagesBefore(EpubReader*, int32_t) { return 0; }

uint8_t getFixedPageSize(EpubReader* reader, int32_t page, SIZE* size) {
  const FakeReader& r = *fake(reader);
  const auto found = r.book.fixedPages.find(page);
  // A page without a scripted size returns 0 and leaves the caller's size untouched.
  if (found == r.book.fixedPages.end() || !size) return 0;
  *size = found->second;
  return 1;
}

// The largest position stands for nothing pending, as no reading position lies beyond it.
int32_t getPendingPosition(EpubReader*) { return INT32_MAX; }

bool isContentPending(EpubReader*, const char16_t*) { return false; }

bool hasContent(EpubReader* reader, const char16_t* href) { return fake(reader)->itemOf(href) >= 0; }
int32_t getPendingCount(EpubReader*, const char16_t*) { return 0; }
// Every item of the scripted book is delivered.
bool isContentRefused(EpubReader*, const char16_t*) { return false; }
int32_t countRefusedBetween(EpubReader*, int32_t, int32_t) { return 0; }

void setDrawOnlyThisColor(EpubReader*, COLORREF color, uint8_t enable) {
  fakeLog().drawOnlyColor = color;
  fakeLog().drawOnly = enable != 0;
}

void setUseOnlyThisTextAlign(EpubReader*, EpubTextAlign alignment, uint8_t enable) {
  fakeLog().forcedAlignment = alignment;
  fakeLog().forceAlignment = enable != 0;
}

void draw(EpubReader* reader, int32_t page, HDC dc, const RECT* area, EpubScrapDrawCallback scrapDraw, void* userData) {
  // Page and area go into the log as "draw 2 0,0,400,600". The area is read here without a check,
  // while the device context may be null.
  note("draw " + std::to_string(page) + " " + std::to_string(area->left) + "," + std::to_string(area->top) + "," +
       std::to_string(area->right) + "," + std::to_string(area->bottom));
  FakeReader& r = *fake(reader);
  if (dc) dc->fillRect(*area, RGB(200, 200, 200));
  auto found = r.book.drawRecords.find(page);
  if (found == r.book.drawRecords.end() || !scrapDraw) return;
  for (const auto& record : found->second) {
    // A scripted record holds the object range in its first two numbers and the rectangle's left,
    // top, right and bottom in the next four.
    RECT rect{record[2], record[3], record[4], record[5]};
    scrapDraw(userData, 0, &rect, record[0], record[1]);
  }
}

int32_t getLink(EpubReader* reader, const char16_t* href, const char16_t* anchor) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOf(href);
  if (item < 0) return -1;
  // A link without an anchor leads to the item's first page.
  if (!anchor || !*anchor) return r.itemFirstPage[item];
  auto found = r.book.items[item].anchors.find(anchor);
  if (found == r.book.items[item].anchors.end()) return -1;
  // Anchors count objects from the start of their item. Offset 50 in an item starting at object
  // 700 is position 750, on page 3 when that page starts at 700.
  return r.pageOfPosition(r.itemFirstObject[item] + found->second);
}

int32_t getMarkablePosition(EpubReader* reader, int32_t page) { return fake(reader)->positionOfPage(page); }

const char16_t* getMarkableString(EpubReader* reader, int32_t page) {
  FakeReader& r = *fake(reader);
  r.text = u"page " + utf8ToUtf16(std::to_string(page));
  return r.text.c_str();
}

int32_t getPageMarkPosition(EpubReader* reader, int32_t position) { return fake(reader)->pageOfPosition(position); }

int32_t getTotalPageBeforeContent(EpubReader* reader, const char16_t* href) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOf(href);
  // An unknown href gives the page count, not -1 as in getLink.
  return item < 0 ? r.pageCount() : r.itemFirstPage[item];
}

int32_t getContentCopyByPage(EpubReader* reader, int32_t page) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOfPage(page);
  if (item < 0) return -1;
  int32_t copy = 0;
  // Counts earlier listings of the same href, the reverse of itemOfCopy: in the list a, b, a, a
  // page of the last item gives 1.
  for (int32_t i = 0; i < item; ++i) copy += r.book.items[size_t(i)].href == r.book.items[size_t(item)].href ? 1 : 0;
  return copy;
}

int32_t getTotalPageBeforeContentCopy(EpubReader* reader, const char16_t* href, int32_t copy) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOfCopy(href, copy);
  // Too few copies falls back to the first listing, and an unknown href to the page count.
  return item < 0 ? getTotalPageBeforeContent(reader, href) : r.itemFirstPage[size_t(item)];
}

// UTF-8 offsets of the fake are object indexes within the item.
int32_t getContentPageAtPosUTF8(EpubReader* reader, const char16_t* href, int32_t offset) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOf(href);
  if (item < 0) return -1;
  // The answer counts pages from the start of the item, not of the book.
  return r.pageOfPosition(r.itemFirstObject[item] + offset) - r.itemFirstPage[item];
}

int32_t convertObjectIndexUTF16(EpubReader* reader, const char16_t* href, int32_t offset) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOf(href);
  return item < 0 ? r.itemFirstObject.back() : r.itemFirstObject[item] + offset;
}

const char16_t* getContentByPage(EpubReader* reader, int32_t page) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOfPage(page);
  return item < 0 ? nullptr : r.book.items[item].href.c_str();
}

int32_t getContentObjectIndexUTF8(EpubReader* reader, const char16_t* href, int32_t page) {
  FakeReader& r = *fake(reader);
  const int32_t item = r.itemOf(href);
  if (item < 0) return 0;
  // Both page and result are relative to the item: page 2 of an item starting at page 0 with 300
  // objects per page gives 600.
  return r.positionOfPage(r.itemFirstPage[item] + page) - r.itemFirstObject[item];
}

int32_t getContentObjectCountUTF8(EpubReader* reader, const char16_t* href, int32_t page) {
  // This is the item's object count up to the end of the page, not the page's own. For a
  // 700-object item at 300 per page, page 2 gives 700, because the next page starts there.
  return getContentObjectIndexUTF8(reader, href, page + 1);
}

int32_t convertObjectIndexUTF8(EpubReader*, const char16_t*, int32_t objectIndex) { return objectIndex; }

EpubObjectType getObjectType(EpubReader* reader, int32_t page, const POINT* point) {
  const FakeRegion* region = fake(reader)->regionAt(page, point);
  return region ? region->type : 0;
}

bool isAnchor(EpubReader* reader, int32_t page, const POINT* point) {
  const FakeRegion* region = fake(reader)->regionAt(page, point);
  return region && !region->href.empty();
}

const char16_t* getHref(EpubReader* reader, int32_t page, const POINT* point) {
  const FakeRegion* region = fake(reader)->regionAt(page, point);
  // A region without a link gives empty text and no region gives null, so isAnchor is the test for
  // a real link.
  return region ? region->href.c_str() : nullptr;
}

const char16_t* getImage(EpubReader* reader, int32_t page, const POINT* point) {
  const FakeRegion* region = fake(reader)->regionAt(page, point);
  return region && !region->image.empty() ? region->image.c_str() : nullptr;
}

bool getObjectInfo(EpubReader* reader, int32_t page, const POINT* point, EpubObjectInfo* info, uint8_t anyX) {
  // The point is read for the log before regionAt could check it, so it must not be null. anyX is
  // logged but does not widen the search.
  note("getObjectInfo " + std::to_string(page) + " " + std::to_string(point->x) + "," + std::to_string(point->y) +
       " anyX " + std::to_string(anyX));
  const FakeRegion* region = fake(reader)->regionAt(page, point);
  if (!region || !info) return false;
  *info = EpubObjectInfo{};
  info->type = region->type;
  return true;
}

void setSearchContext(EpubReader*, const EpubSearchContext* context) {
  note("setSearchContext " + std::to_string(context->charactersBefore) + " " +
       std::to_string(context->charactersAfter) + " " + std::to_string(context->highlightColor) + " " +
       std::to_string(context->highlightAlpha));
}

// Reports three hits without calling the callback.
int32_t search(EpubReader*, const char16_t*, EpubSearchHitCallback, void*) { return 3; }
void clearSearchDatas(EpubReader*) { note("clearSearchDatas"); }

bool getSentence(EpubReader*, int32_t page, int32_t objectIndex, int32_t, EpubSentence* sentence) {
  if (!sentence) return false;
  *sentence = EpubSentence{};
  // Echoes the request: the sentence starts at the object asked for, and its other fields keep
  // their defaults.
  sentence->page = page;
  sentence->first = objectIndex;
  return true;
}

void addScrap(EpubReader*, int32_t kind, int32_t first, int32_t end, COLORREF, int32_t alpha) {
  note("addScrap " + std::to_string(kind) + " " + std::to_string(first) + " " + std::to_string(end) + " " +
       std::to_string(alpha));
}

void modifyScrap(EpubReader*, int32_t first, int32_t end, int32_t kind, COLORREF, int32_t alpha) {
  // The range comes before the kind here, while addScrap takes and logs the kind first.
  note("modifyScrap " + std::to_string(first) + " " + std::to_string(end) + " " + std::to_string(kind) + " " +
       std::to_string(alpha));
}

void removeScrap(EpubReader*, int32_t first, int32_t end) {
  note("removeScrap " + std::to_string(first) + " " + std::to_string(end));
}

const char16_t* getScrapText(EpubReader* reader, int32_t first, int32_t end) {
  FakeReader& r = *fake(reader);
  r.text = u"text " + utf8ToUtf16(std::to_string(first) + "-" + std::to_string(end));
  return r.text.c_str();
}

void clearScrap(EpubReader*) { note("clearScrap"); }

void drawSelectionBox(EpubReader*, HDC, const RECT* area, int32_t first, int32_t end, COLORREF, int32_t alpha) {
  note("drawSelectionBox " + std::to_string(area->left) + "," + std::to_string(area->top) + " " +
       std::to_string(first) + " " + std::to_string(end) + " " + std::to_string(alpha));
}

}  // namespace

void setFakeBook(const FakeBook& book) {
  scriptedBook() = book;
  // This also zeroes the count of living readers. A reader still open at this point would take it
  // below zero when freed.
  fakeLog() = FakeEpubLog{};
}

FakeEpubLog& fakeLog() {
  // Created on first use, so the order in which source files initialise their statics does not
  // matter.
  static FakeEpubLog log;
  return log;
}

const EpubReaderApi& fakeApi() {
  // Entries bind by position, so their order has to follow the members of EpubReaderApi. Functions
  // of the same type could trade places without a compile error.
  static const EpubReaderApi api{
      create,
      destroy,
      readContainer,
      getNavMap,
      getSpine,
      loadAround,
      getPageCount,
      getPublicationMetadata,
      getPageProgression,
      changeFont,
      changeClientSize,
      changeFontAndClientSize,
      changeClientSizeAround,
      layOutStale,
      layOutStaleWithin,
      isPageStale,
      setSpreads,
      isPageAlone,
      getBlankPagesBefore,
      getFixedPageSize,
      getPendingPosition,
      isContentPending,
      setDrawOnlyThisColor,
      setUseOnlyThisTextAlign,
      draw,
      getLink,
      getMarkablePosition,
      getMarkableString,
      getPageMarkPosition,
      getTotalPageBeforeContent,
      getContentCopyByPage,
      getTotalPageBeforeContentCopy,
      getContentPageAtPosUTF8,
      convertObjectIndexUTF16,
      getContentByPage,
      getContentObjectIndexUTF8,
      getContentObjectCountUTF8,
      convertObjectIndexUTF8,
      getObjectType,
      isAnchor,
      getHref,
      getImage,
      getObjectInfo,
      setSearchContext,
      search,
      clearSearchDatas,
      getSentence,
      addScrap,
      modifyScrap,
      removeScrap,
      getScrapText,
      clearScrap,
      drawSelectionBox,
      hasContent,
      getPendingCount,
      isContentRefused,
      countRefusedBetween,
  };
  return api;
}

}  // namespace Qorin::fakes
