// The result of laying out one document: every box in document order, the
// page records that cut the box list into pages, and the per-page object
// counts from which every object index is derived.  Also the settings the
// layout reads from its owner and the driver that runs the layout walk.
//
// A document is laid out once per font and page size into a single column
// of the page width and unbounded height, and that column is cut into pages
// while the walk goes; queries then only read index ranges.  A finished
// layout guarantees:
// - Box indexes are positions in `boxes`, in the order the boxes were made;
//   box 0 is the root block.
// - Pages cover the box list without gaps or overlaps: page 0 starts at box
//   0, each page ends where the next begins, and the last ends at the box
//   count.  Pages never run backwards (first boxes rise, tops never fall),
//   even for layouts that hostile sizes push around.
// - The objects of a page are those of the anonymous boxes in its range, so
//   `objectIndexOfPage(n + 1) - objectIndexOfPage(n)` is page n's share and
//   `objectIndexOfPage(pageCount())` is the document's total.  A stored
//   object index thus finds its page again after any relayout, because
//   the objects themselves do not depend on the page size or the font.
// - A cancelled layout is still a valid layout of the nodes read so far.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvel/boxes.h"
#include "corvel/page_starts.h"

namespace Qorin {

class CHtmlDictionary;
class IGlyphSource;
class RenderDocument;
struct LayoutState;

// A link target: the page on which an element id was laid out.
struct AnchorRecord {
  std::u16string documentName;
  std::u16string id;
  int32_t pageIndex = 0;
};

// What the layout reads from the engine object that owns it: page size,
// the user's font settings, the glyph source, the progress poll and the
// anchors it registers.
struct LayoutHost {
  // The size the next layout is made for; see PageLayout::pageWidth.
  int32_t pageWidth = 600;
  int32_t pageHeight = 800;
  std::u16string userFontFamily;
  // The language of text that names none (the package's dc:language).
  std::u16string bookLanguage;
  std::u16string userLineHeight;
  bool userSizesOnly = false;
  // Set while a pre-paginated page is laid out: its absolutely positioned
  // blocks stand at their offsets from the page's corner, out of the flow.
  bool placesPositionedBlocks = false;
  int32_t baseFontSize = 17;
  IGlyphSource* glyphs = nullptr;
  const CHtmlDictionary* dictionary = nullptr;
  // Called with (0, pages so far) after each new page; false cancels.
  std::function<bool(int32_t total, int32_t done)> progress;
  bool cancelled = false;
  // By document name + "#" + id; the first registration wins.
  std::map<std::u16string, AnchorRecord> anchors;
};

// Boxes a page draws: [firstBox, endBox) of the box list, those whose top
// lies in [top, bottom) of the column, shown from `top` at the page's top.
// Their objects are [firstObject, endObject), once the pages are counted.
struct DrawnStrip {
  int32_t firstBox = 0, endBox = 0;
  int32_t top = 0, bottom = 0;
  int32_t firstObject = 0, endObject = 0;
};

// One page: a range of the box list and the strip of the column it shows.
struct PageRecord {
  int32_t pageIndex = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t firstBox = 0;
  int32_t endBox = 0;  // 0 while the page is open: the end of the box list
  // The bordered or coloured blocks that enclose the page's first box,
  // outermost first: drawn behind the page so a block that runs on from
  // the page before still shows its background and side borders.
  std::vector<std::unique_ptr<CBlockBox>> clones;
  uint8_t hasContent = 0;
  // A table row taller than a page goes on over several pages, each cell in
  // its own column: the row's boxes [rowFirstBox, rowEndBox) are drawn from
  // `rowStrips`, instead of from the page's own range, whose boxes stay the
  // page's objects.
  int32_t rowFirstBox = 0, rowEndBox = 0;
  std::vector<DrawnStrip> rowStrips;
  // The object indexes where the row's boxes start and end within the
  // page's range, once the pages are counted.
  int32_t rowFirstObject = 0, rowEndObject = 0;
};

class PageLayout {
 public:
  // An empty layout holding the root block of the page width.
  PageLayout(int32_t pageWidth, int32_t pageHeight);
  PageLayout(const PageLayout&) = delete;
  PageLayout& operator=(const PageLayout&) = delete;

  CBlockBox& rootBlock() const { return static_cast<CBlockBox&>(*boxes.front()); }
  int32_t boxCount() const { return int32_t(boxes.size()); }
  int32_t pageCount() const { return int32_t(pages.size()); }
  // [first, end) box indexes of page n.
  int32_t pageFirstBox(int32_t n) const { return pages[size_t(n)]->firstBox; }
  int32_t pageEndBox(int32_t n) const;
  // What page n draws, in order: its own range, with the boxes of a tall
  // row there replaced by the row's strips on the page.  Selection, links,
  // highlights and sentences walk these, so they find what the page shows.
  std::vector<DrawnStrip> drawnStrips(int32_t n) const;

  // Objects before page n: 0 for n < 0 or n past the page count; the total
  // for n equal to the page count.
  int32_t objectIndexOfPage(int32_t n) const { return starts_.objectIndexOfPage(n); }
  int32_t utf8IndexOfPage(int32_t n) const { return starts_.utf8IndexOfPage(n); }
  int32_t totalObjects() const { return objectIndexOfPage(pageCount()); }
  // The page on which the object with this index lies: the largest n whose
  // objectIndexOfPage(n) is not above it (the last page for the total).
  int32_t pageOfObject(int32_t objectIndex) const { return starts_.pageOfObject(objectIndex); }
  int32_t objectCountOfPage(int32_t n) const { return starts_.objectCountOfPage(n); }
  // The counts above for every page, all at once.
  const PageStarts& pageStarts() const { return starts_; }
  // True once the current page holds an image or text that is not just spaces.
  bool pageHasContent();

  // Starts a page at `firstBox` whose top edge is at `top`, closing the
  // current one.  Pages never run backwards: a first box that is not after
  // the current page's first box starts nothing, and a top above the
  // current page's top is raised to it.  A current page on which nothing
  // would be drawn is not closed but moved down to `top`: its boxes (empty
  // blocks, lone spaces) stay in its range, above what it shows.
  void startPage(IBox& firstBox, int32_t top);
  // Ends the last page; one on which nothing would be drawn joins the page
  // before it.  The pages are counted then.
  void closeLastPage();
  // Makes the whole column one page, for a pre-paginated document: what lies
  // below its page height is cut off when drawn, not carried to a next page.
  // The page is counted again.
  void keepOnePage();
  void registerBox(std::unique_ptr<IBox> box);

  // The page size these boxes were cut into, copied from the engine's
  // setting (`LayoutHost`) when the layout was made.  The setting is the
  // one that wins: a page-size change replaces it at once, and the first
  // layout and every relayout make a new PageLayout from it, so after a
  // relayout both hold the new size.  Between a change made without a
  // relayout and the next relayout they differ, and this copy keeps telling
  // drawing the size of the pages it still shows (the body's background
  // covers one of them).
  int32_t pageWidth, pageHeight;
  std::vector<std::unique_ptr<IBox>> boxes;
  std::vector<std::unique_ptr<PageRecord>> pages;
  PageRecord* currentPage = nullptr;

 private:
  void countPages();
  // The object indexes of the tall rows' strips and of where the rows start
  // and end on each page, and the pieces drawn on each page, in the order
  // of their objects.
  std::vector<DrawnPiece> countRowStrips();
  // True while nothing on the current page would be drawn: no content, no
  // bordered or coloured box and no list item's marker.
  bool currentPageIsBlank();
  void setClones(PageRecord& page, IBox& firstBox);
  // Objects and UTF-8 bytes before each page, and the totals at the end;
  // filled once the last page is closed.
  PageStarts starts_;
  // Boxes of the current page before this one hold no content.
  int32_t contentScanFrom_ = 0;
  // Boxes of the current page before this one draw no edge and no marker:
  // a blank page moved down line after line is read once.
  int32_t edgesScanFrom_ = 0;
};

// Every object-carrying (anonymous) box in [firstBox, endBox) of the layout's
// box list (a missing picture's stand-in carries none and is passed over), with the object index of its first object;
// the first box's first object is `firstObject`.  Stops when `visit` answers false.  Every reader of objects from a
// finished layout (page counts, offsets, drawing, highlights, point queries) walks the boxes through this one function.
void walkObjectBoxes(const PageLayout& layout, int32_t firstBox, int32_t endBox, int32_t firstObject,
                     const std::function<bool(const CAnonymousBox& box, int32_t firstObject)>& visit);

// Lays out and paginates `document` into `layout` (which must be fresh).
// Stops early, with valid pages, when the progress poll cancels.
bool layoutDocument(LayoutHost& host, RenderDocument& document, PageLayout& layout);

}  // namespace Qorin
