// A table row taller than a page goes on over the pages after the one it
// starts, each cell in its own column: a cell's lines are cut into pieces
// of at most a page at its own line boundaries, and each page draws the
// next piece of every cell from the page's top, so no line is cut or lost
// below a page's bottom.
#include <algorithm>
#include <climits>

#include "layout_walk.h"
#include "table_layout.h"

namespace Qorin {

namespace {

// One child of the row (a cell) as its boxes lie in the box list, and where
// each of its pieces starts in the column.
struct RowPart {
  int32_t first = 0, end = 0;  // its box and the boxes made inside it
  std::vector<int32_t> starts;
};

// A piece ends before the first line that would reach more than a page
// below the piece's start; a line taller than a page is a piece alone.
std::vector<int32_t> pieceStarts(PageLayout& layout, const RowPart& part, int32_t top, int32_t pageHeight) {
  std::vector<int32_t> starts{top};
  for (int32_t i = part.first; i < part.end; ++i) {
    IBox& box = *layout.boxes[size_t(i)];
    if (box.kind == kLineBox && box.y > starts.back() && box.y + box.outerHeight() - starts.back() > pageHeight)
      starts.push_back(box.y);
  }
  return starts;
}

bool drawsItsEdges(const IBox& box) {
  return box.kind == kBlockBox && static_cast<const CBlockBox&>(box).flags & (kHasBorder | kHasBackground);
}

// Adds the part's strip of each page: its lines and blocks by their top, and
// on the pages after its first its bordered or coloured box behind them,
// drawn from the page's top so every cell's edges line up.
void addStrips(PageLayout& layout, const RowPart& part, const std::vector<int32_t>& pageTops,
               std::vector<std::vector<DrawnStrip>>& strips) {
  const bool edges = drawsItsEdges(*layout.boxes[size_t(part.first)]);
  size_t piece = 0;
  int32_t from = part.first, y = INT_MIN;
  auto close = [&](int32_t end) {
    if (piece > 0 && edges) strips[piece].push_back({part.first, part.first + 1, pageTops[piece], INT_MAX});
    const int32_t bottom = piece + 1 < part.starts.size() ? part.starts[piece + 1] : INT_MAX;
    if (end > from && piece < part.starts.size()) strips[piece].push_back({from, end, part.starts[piece], bottom});
    from = end;
  };
  for (int32_t i = part.first + 1; i < part.end; ++i) {
    const IBox& box = *layout.boxes[size_t(i)];
    if (box.kind == kLineBox || box.kind == kBlockBox) y = box.y;
    while (piece + 1 < part.starts.size() && y >= part.starts[piece + 1]) {
      close(i);
      ++piece;
    }
  }
  close(part.end);
  while (++piece < strips.size()) close(part.end);
}

}  // namespace

void goOnWithTallRow(LayoutState& state, CBlockBox& row) {
  PageLayout& layout = *state.layout;
  const int32_t pageHeight = state.pageHeight();
  if (state.current->inFloat || !layout.currentPage || pageHeight <= 0 ||
      row.y + row.outerHeight() - state.pageTop() <= pageHeight)
    return;
  const int32_t rowFirst = row.getIndex(), rowEnd = layout.boxCount();
  std::vector<RowPart> parts;
  for (IBox* child = row.firstChild; child; child = child->nextSibling) {
    if (child->getIndex() < 0) continue;
    if (!parts.empty()) parts.back().end = child->getIndex();
    parts.push_back({child->getIndex(), rowEnd, {}});
  }
  size_t pages = 1;
  for (RowPart& part : parts) {
    part.starts = pieceStarts(layout, part, state.pageTop(), pageHeight);
    pages = std::max(pages, part.starts.size());
  }
  // A page's own top is the highest start of its pieces, so what follows
  // the row on its last page comes below every cell's last piece.
  std::vector<int32_t> pageTops(pages, INT_MAX);
  for (const RowPart& part : parts)
    for (size_t piece = 0; piece < part.starts.size(); ++piece)
      pageTops[piece] = std::min(pageTops[piece], part.starts[piece]);
  std::vector<std::vector<DrawnStrip>> strips(pages);
  strips[0].push_back({rowFirst, rowFirst + 1, state.pageTop(), INT_MAX});
  for (const RowPart& part : parts) addStrips(layout, part, pageTops, strips);
  for (size_t piece = 0; piece < pages; ++piece) {
    if (piece > 0) {
      // The page's own range starts at the first box of a piece, so pages
      // keep their objects in the order of the box list.
      int32_t first = rowEnd;
      for (const DrawnStrip& strip : strips[piece])
        if (strip.bottom != INT_MAX || strip.endBox - strip.firstBox > 1 ||
            !drawsItsEdges(*layout.boxes[size_t(strip.firstBox)]))
          first = std::min(first, strip.firstBox);
      first = std::max(first, layout.currentPage->firstBox + 1);
      if (first < rowEnd) state.startPage(*layout.boxes[size_t(first)], pageTops[piece]);
    }
    PageRecord& page = *layout.currentPage;
    // A page that ends one tall row and starts this one draws what lies
    // between them as its own flow, and the rows' pieces as strips.
    if (page.rowStrips.empty())
      page.rowFirstBox = rowFirst;
    else if (page.rowEndBox <= rowFirst)
      page.rowStrips.push_back({page.rowEndBox, rowFirst, page.top, INT_MAX});
    page.rowEndBox = rowEnd;
    page.rowStrips.insert(page.rowStrips.end(), strips[piece].begin(), strips[piece].end());
  }
}

}  // namespace Qorin
