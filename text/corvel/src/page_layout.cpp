// The page layout of one document and the layout state of one pass: the
// box list, page records with their clones, per-page object counts, the
// progress poll and the driver that feeds the node list to the layout walk.
#include "corvel/page_layout.h"

#include <algorithm>

#include "corvel/engine_support.h"
#include "corvel/pellin.h"
#include "corvel/render_document.h"
#include "layout_walk.h"
#include "platform/text.h"

namespace Qorin {

// ---- PageLayout ----

PageLayout::PageLayout(int32_t width, int32_t height) : pageWidth(width), pageHeight(height) {
  // The page's column: the sides of the blocks in it leave at least half of it.
  registerBox(std::make_unique<CBlockBox>(POINT{0, 0}, SIZE{pageWidth, kAutoLength}, nullptr, pageWidth / 2));
}

void PageLayout::registerBox(std::unique_ptr<IBox> box) {
  box->setIndex(int32_t(boxes.size()));
  boxes.push_back(std::move(box));
}

int32_t PageLayout::pageEndBox(int32_t n) const {
  int32_t end = pages[size_t(n)]->endBox;
  return end == 0 ? boxCount() : end;
}

std::vector<DrawnStrip> PageLayout::drawnStrips(int32_t n) const {
  const PageRecord& page = *pages[size_t(n)];
  const int32_t end = pageEndBox(n);
  const int32_t firstObject = objectIndexOfPage(n), endObject = objectIndexOfPage(n + 1);
  if (page.rowStrips.empty()) return {{page.firstBox, end, page.top, INT32_MAX, firstObject, endObject}};
  std::vector<DrawnStrip> strips{{page.firstBox, std::clamp(page.rowFirstBox, page.firstBox, end), page.top, INT32_MAX,
                                  firstObject, page.rowFirstObject}};
  strips.insert(strips.end(), page.rowStrips.begin(), page.rowStrips.end());
  strips.push_back(
      {std::clamp(page.rowEndBox, page.firstBox, end), end, page.top, INT32_MAX, page.rowEndObject, endObject});
  return strips;
}

// Hostile sizes (huge margins, negative offsets) can ask for a page at a
// box before the current page's first, or above its top; such a request
// is ignored or raised, so page ranges stay ordered and object indexes map
// to exactly one page.
void PageLayout::startPage(IBox& firstBox, int32_t top) {
  int32_t first = firstBox.getIndex();
  if (currentPage) {
    if (first <= currentPage->firstBox) return;
    top = std::max(top, currentPage->top);
    if (currentPageIsBlank()) {
      currentPage->top = top;
      setClones(*currentPage, firstBox);
      return;
    }
    currentPage->bottom = top;
    currentPage->endBox = first;
  }
  auto page = std::make_unique<PageRecord>();
  page->pageIndex = pageCount();
  page->top = top;
  page->firstBox = first;
  setClones(*page, firstBox);
  currentPage = page.get();
  contentScanFrom_ = edgesScanFrom_ = first;
  pages.push_back(std::move(page));
}

void PageLayout::setClones(PageRecord& page, IBox& firstBox) {
  page.clones.clear();
  IBox* enclosing = firstBox.kind == kBlockBox || firstBox.kind == kLineBox ? firstBox.parent : &firstBox;
  for (; enclosing; enclosing = enclosing->parent) {
    if (enclosing->kind != kBlockBox) continue;
    auto& block = static_cast<CBlockBox&>(*enclosing);
    if (block.flags != 0) page.clones.insert(page.clones.begin(), cloneBlockForPage(block));
  }
}

void PageLayout::closeLastPage() {
  if (!currentPage) return;
  if (pages.size() > 1 && currentPageIsBlank()) {
    pages.pop_back();
    currentPage = pages.back().get();
  }
  currentPage->bottom = 0;
  currentPage->endBox = boxCount();
  countPages();
}

void PageLayout::keepOnePage() {
  if (pages.size() <= 1) return;
  pages.resize(1);
  currentPage = pages.front().get();
  currentPage->bottom = 0;
  currentPage->endBox = boxCount();
  countPages();
}

// Asked at every block and line that might take a forced break; the scan
// goes on from where the last one stopped, so a page is read once however
// often the question comes.
bool PageLayout::pageHasContent() {
  if (!currentPage) return false;
  if (currentPage->hasContent) return true;
  int32_t end = currentPage->endBox == 0 ? boxCount() : currentPage->endBox;
  for (contentScanFrom_ = std::max(contentScanFrom_, currentPage->firstBox); contentScanFrom_ < end;
       ++contentScanFrom_) {
    const IBox* box = boxes[size_t(contentScanFrom_)].get();
    if (box->kind != kAnonymousBox) continue;
    const auto& anonymous = static_cast<const CAnonymousBox&>(*box);
    bool content = anonymous.image() != nullptr;
    // Visible text of nothing but spaces (a lone space between elements, or
    // the spaces that ended a text) is not content.
    if (const CMarothText* text = anonymous.text())
      content = text->visibleText().find_first_not_of(u' ') != std::u16string::npos;
    if (content) {
      currentPage->hasContent = 1;
      return true;
    }
  }
  return false;
}

bool PageLayout::currentPageIsBlank() {
  constexpr uint8_t kDrawnEdges = kHasBorder | kHasBackground;
  if (pageHasContent()) return false;
  const int32_t end = currentPage->endBox == 0 ? boxCount() : currentPage->endBox;
  for (edgesScanFrom_ = std::max(edgesScanFrom_, currentPage->firstBox); edgesScanFrom_ < end; ++edgesScanFrom_) {
    const IBox& box = *boxes[size_t(edgesScanFrom_)];
    if (box.kind == kBlockBox) {
      const auto& block = static_cast<const CBlockBox&>(box);
      const CPellin* element = block.getNode();
      if ((block.flags & kDrawnEdges) || (element && lumeno::equalsIgnoreCase(element->name, u"li"))) return false;
    } else if (box.kind == kInlineBox && (static_cast<const CInlineBox&>(box).flags & kDrawnEdges)) {
      return false;
    }
  }
  return true;
}

// Once per layout, when its last page is closed (and again when a
// pre-paginated document keeps only its first page): the counts of a
// finished layout never change, so drawing and the point queries only read
// them.
void PageLayout::countPages() {
  std::vector<int32_t> objectStarts(1, 0), utf8Starts(1, 0);
  for (int32_t n = 0; n < pageCount(); ++n) {
    int32_t objects = objectStarts.back(), bytes = utf8Starts.back();
    walkObjectBoxes(*this, pageFirstBox(n), pageEndBox(n), 0, [&](const CAnonymousBox& box, int32_t) {
      objects += box.objectCount;
      bytes += box.utf8Length;
      return true;
    });
    objectStarts.push_back(objects);
    utf8Starts.push_back(bytes);
  }
  starts_ = PageStarts(std::move(objectStarts), std::move(utf8Starts), countRowStrips());
}

std::vector<DrawnPiece> PageLayout::countRowStrips() {
  // The boxes whose object index is asked for, then one walk to the last.
  std::vector<int32_t> marks;
  // Where a page's own range meets the row, as its drawn strips cut it.
  auto rowEdges = [this](const PageRecord& page) {
    const int32_t end = pageEndBox(page.pageIndex);
    return std::pair(std::clamp(page.rowFirstBox, page.firstBox, end), std::clamp(page.rowEndBox, page.firstBox, end));
  };
  for (const std::unique_ptr<PageRecord>& page : pages) {
    if (page->rowStrips.empty()) continue;
    const auto [rowFirst, rowEnd] = rowEdges(*page);
    marks.insert(marks.end(), {rowFirst, rowEnd});
    for (const DrawnStrip& strip : page->rowStrips) marks.insert(marks.end(), {strip.firstBox, strip.endBox});
  }
  if (marks.empty()) return {};
  std::sort(marks.begin(), marks.end());
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  std::vector<std::pair<int32_t, int32_t>> before;  // objects and bytes before each mark
  int32_t objects = 0, bytes = 0, box = 0;
  for (const int32_t mark : marks) {
    walkObjectBoxes(*this, box, mark, 0, [&](const CAnonymousBox& counted, int32_t) {
      objects += counted.objectCount;
      bytes += counted.utf8Length;
      return true;
    });
    box = std::max(box, mark);
    before.emplace_back(objects, bytes);
  }
  auto at = [&](int32_t mark) {
    return before[size_t(std::lower_bound(marks.begin(), marks.end(), mark) - marks.begin())];
  };
  std::vector<DrawnPiece> pieces;
  for (const std::unique_ptr<PageRecord>& page : pages) {
    if (page->rowStrips.empty()) continue;
    const auto [rowFirst, rowEnd] = rowEdges(*page);
    page->rowFirstObject = at(rowFirst).first;
    page->rowEndObject = at(rowEnd).first;
    for (DrawnStrip& strip : page->rowStrips) {
      const auto [firstObject, firstUtf8] = at(strip.firstBox);
      const auto [endObject, endUtf8] = at(strip.endBox);
      strip.firstObject = firstObject;
      strip.endObject = endObject;
      if (endObject > firstObject) pieces.push_back({firstObject, endObject, firstUtf8, endUtf8, page->pageIndex});
    }
  }
  std::sort(pieces.begin(), pieces.end(),
            [](const DrawnPiece& a, const DrawnPiece& b) { return a.firstObject < b.firstObject; });
  return pieces;
}

void walkObjectBoxes(const PageLayout& layout, int32_t firstBox, int32_t endBox, int32_t firstObject,
                     const std::function<bool(const CAnonymousBox& box, int32_t firstObject)>& visit) {
  int32_t counter = firstObject;
  for (int32_t i = std::max(firstBox, 0); i < endBox && i < layout.boxCount(); ++i) {
    const IBox* box = layout.boxes[size_t(i)].get();
    if (box->kind != kAnonymousBox) continue;
    const auto& anonymous = static_cast<const CAnonymousBox&>(*box);
    // A missing picture's stand-in and generated text are drawn but hold
    // no object.
    if (anonymous.objectCount == 0) continue;
    if (!visit(anonymous, counter)) return;
    counter += anonymous.objectCount;
  }
}

// ---- LayoutState ----

LayoutState::LayoutState(LayoutHost& layoutHost, RenderDocument& doc, PageLayout& pageLayout)
    : host(&layoutHost), document(&doc), layout(&pageLayout) {}

void LayoutState::startPage(IBox& firstBox, int32_t top) {
  layout->startPage(firstBox, top);
  pollProgress();
}

void LayoutState::pollProgress() {
  if (host->progress && !host->cancelled && !host->progress(0, layout->pageCount())) host->cancelled = true;
}

void LayoutState::pushContext(std::unique_ptr<LayoutContext> context) {
  suspended.push_back(std::move(current));
  current = std::move(context);
}

void LayoutState::resumeContext(int32_t penX, int32_t penY) {
  LayoutContext& below = *suspended.back();
  below.penX = penX;
  below.penY = penY;
  below.availableWidth = below.block->contentWidth;
  popContext();
}

void LayoutState::popContext() {
  current = std::move(suspended.back());
  suspended.pop_back();
}

CPellin* LayoutState::keepNode(std::unique_ptr<CPellin> element) {
  CPellin* kept = element.get();
  document->extraNodes.push_back(std::move(element));
  return kept;
}

std::u16string LayoutState::resolveAgainstFolder(const std::u16string& href) const {
  return resolvePath(document->folder, href);
}

void LayoutState::registerId(const CPellin& element) {
  if (element.id.empty()) return;
  std::u16string key = document->name + u"#" + element.id.str();
  host->anchors.try_emplace(key, AnchorRecord{document->name, element.id, layout->pageCount() - 1});
}

// ---- the driver ----

bool layoutDocument(LayoutHost& host, RenderDocument& document, PageLayout& layout) {
  LayoutState state(host, document, layout);
  // A pre-paginated page is drawn as it was designed, sides and all.
  if (host.placesPositionedBlocks) layout.rootBlock().columnFloor = 0;
  layout.startPage(layout.rootBlock(), 0);
  state.current = std::make_unique<LayoutContext>(state, false, layout.rootBlock());
  for (const std::unique_ptr<IPellin>& node : document.nodes) {
    if (host.cancelled) break;
    layoutNode(*state.current, *node);
  }
  layout.closeLastPage();
  // Ids laid out on a last page that joined the one before lead there.
  const std::u16string prefix = document.name + u"#";
  for (auto it = host.anchors.lower_bound(prefix); it != host.anchors.end() && it->first.starts_with(prefix); ++it)
    it->second.pageIndex = std::min(it->second.pageIndex, layout.pageCount() - 1);
  return true;
}

}  // namespace Qorin
