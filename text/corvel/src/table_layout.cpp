// Table grids: column widths from the cells' content, cells placed side by
// side in their row, rows as high as their highest cell.
#include "table_layout.h"

#include <algorithm>

#include "content_widths.h"
#include "corvel/pellin.h"
#include "corvel/style_record.h"
#include "corvel/text_values.h"
#include "layout_walk.h"

namespace Qorin {

namespace {

// The room browsers leave between two cells: two pixels of spacing and a
// pixel of padding on either side.
constexpr int32_t kColumnGap = 4;
// More columns than any page shows a letter of: the rest share the last.
constexpr size_t kMostColumns = 1000;

int32_t displayOf(const IPellin& node) {
  return node.kind == kPellinElement ? styleOf(static_cast<const CPellin*>(&node)).box.displayCode : kDisplayNone;
}

size_t columnSpanOf(const CPellin& cell) {
  const std::optional<std::u16string_view> text = attributeOf(cell, u"colspan");
  return text ? size_t(std::clamp(leadingInteger(*text), 1, int32_t(kMostColumns))) : 1;
}

// The rows a cell spans; 0, as HTML reads it, to the end of its row group.
size_t rowSpanOf(const CPellin& cell) {
  constexpr int32_t kMostRows = 65534;
  const std::optional<std::u16string_view> text = attributeOf(cell, u"rowspan");
  if (!text) return 1;
  const int32_t rows = leadingInteger(*text);
  return rows == 0 ? size_t(kMostRows) : size_t(std::clamp(rows, 1, kMostRows));
}

struct Column {
  int32_t least = 0;  // the longest word with the cell's padding and borders
  int32_t most = 0;
  int32_t bare = 0;  // the longest word with the cell's borders
};

// A line keeps a run only when it is narrower than the room left, so a
// column exactly as wide as its widest line or word would wrap it.
int32_t fitOf(const ContentWidths& content) { return content.most > 0 ? 1 : 0; }

int32_t sidePaddingOf(const CPellin& cell) {
  const BoxStyle& box = styleOf(&cell).box;
  return std::clamp(box.paddingPx[kSideLeft] + box.paddingPx[kSideRight], 0, kLengthLimit);
}

// A column's cells keep all their padding.
constexpr int32_t kWholePadding = 1000;

// The widths a cell asks for: a set width (of the table's room) stands for
// its widest.  One narrower than its longest word cannot be kept and says
// nothing of the cell (lengths in units the engine reads as pixels, such
// as inches, come out so): the cell is sized as if it set none.
Column cellWidths(LayoutContext& context, const CPellin& cell, int32_t room) {
  const ContentWidths content = contentWidthsOf(context, cell);
  const int32_t fit = fitOf(content);
  const int32_t least = std::min(content.least + fit, kLengthLimit);
  Column column{least, std::min(content.most + fit, kLengthLimit), std::max(least - sidePaddingOf(cell), 0)};
  const BoxStyle& box = styleOf(&cell).box;
  if (!box.width.empty() && box.width.find(u"auto") == std::u16string::npos) {
    const int32_t set = cssLengthOrPercentToPixels(box.width, room, styleOf(&cell).font.sizePx);
    const int32_t wanted = std::min(set, kLengthLimit) + horizontalEdgesOf(cell);
    if (wanted >= column.least) column.most = wanted;
  }
  return column;
}

// The columns [first, end) side by side, without the gaps between them.
Column widthsTogether(std::vector<Column>::const_iterator first, std::vector<Column>::const_iterator end) {
  int64_t least = 0, most = 0, bare = 0;
  for (auto column = first; column != end; ++column) least += column->least, most += column->most, bare += column->bare;
  const auto limited = [](int64_t width) { return int32_t(std::min<int64_t>(width, kLengthLimit)); };
  return Column{limited(least), limited(most), limited(bare)};
}

// The table's columns side by side with the gaps between them.
Column tableWidths(const std::vector<Column>& columns) {
  const int32_t gaps = kColumnGap * int32_t(columns.size() - 1);
  const Column together = widthsTogether(columns.begin(), columns.end());
  const auto limited = [&](int32_t width) { return std::min(width + gaps, kLengthLimit); };
  return Column{limited(together.least), limited(together.most), limited(together.bare)};
}

template <typename Visit>
void forEachRow(const CPellin& table, Visit visit) {
  for (const IPellin* child = table.firstChild; child; child = child->nextSibling) {
    const int32_t display = displayOf(*child);
    if (display == kDisplayTableRow) visit(static_cast<const CPellin&>(*child));
    if (display < kDisplayRowGroup || display > kDisplayFooterGroup) continue;
    for (const IPellin* row = child->firstChild; row; row = row->nextSibling)
      if (displayOf(*row) == kDisplayTableRow) visit(static_cast<const CPellin&>(*row));
  }
}

// Each column's narrowest and widest; a cell spanning columns widens them
// evenly where they are narrower than it together.
std::vector<Column> columnsOf(LayoutContext& context, const CPellin& table, int32_t room) {
  std::vector<Column> columns;
  struct Spanning {
    size_t first, span;
    Column widths;
  };
  std::vector<Spanning> spanning;
  CellSlots slots;
  forEachRow(table, [&](const CPellin& row) {
    slots.startRow(row.parent);
    for (const IPellin* child = row.firstChild; child; child = child->nextSibling) {
      if (displayOf(*child) != kDisplayTableCell) continue;
      const auto& cell = static_cast<const CPellin&>(*child);
      const size_t at = slots.place(columnSpanOf(cell), rowSpanOf(cell), kMostColumns);
      if (at >= kMostColumns) break;
      const size_t span = std::min(columnSpanOf(cell), kMostColumns - at);
      if (columns.size() < at + span) columns.resize(at + span);
      const Column widths = cellWidths(context, cell, room);
      if (span == 1) {
        columns[at].least = std::max(columns[at].least, widths.least);
        columns[at].most = std::max(columns[at].most, widths.most);
        columns[at].bare = std::max(columns[at].bare, widths.bare);
      } else {
        spanning.push_back({at, span, widths});
      }
    }
  });
  for (const Spanning& cell : spanning) {
    const auto first = columns.begin() + ptrdiff_t(cell.first), end = first + ptrdiff_t(cell.span);
    const int32_t gaps = kColumnGap * int32_t(cell.span - 1);
    const Column together = widthsTogether(first, end);
    const auto more = [&](int32_t wanted, int32_t has) {
      return int32_t(std::max<int64_t>(int64_t(wanted) - gaps - has, 0) / int64_t(cell.span));
    };
    const int32_t moreLeast = more(cell.widths.least, together.least), moreMost = more(cell.widths.most, together.most);
    const int32_t moreBare = more(cell.widths.bare, together.bare);
    for (auto column = first; column != end; ++column) {
      column->least += moreLeast;
      column->most = std::max(column->most + moreMost, column->least);
      column->bare = std::min(column->bare + moreBare, column->least);
    }
  }
  return columns;
}

// The last resort when the columns' words alone need more than `width`:
// the widest columns narrow down to one width they all keep, the others
// keeping theirs, so the table fits and their widest pieces break inside
// their cells.
std::vector<int32_t> brokenColumnWidths(const std::vector<Column>& columns, int32_t width) {
  std::vector<int32_t> bare;
  for (const Column& column : columns) bare.push_back(column.bare);
  std::sort(bare.begin(), bare.end());
  // The width every column wider than it narrows to: the columns narrower
  // keep theirs, the rest share what is left evenly.
  int64_t kept = 0, cap = 0;
  size_t narrower = 0;
  for (; narrower < bare.size(); ++narrower) {
    const int64_t wider = int64_t(bare.size() - narrower);
    cap = (width - kept) / wider;
    if (cap <= bare[narrower]) break;
    kept += bare[narrower];
  }
  std::vector<int32_t> widths;
  int64_t given = 0;
  for (const Column& column : columns) {
    widths.push_back(int32_t(std::max<int64_t>(std::min<int64_t>(column.bare, cap), 0)));
    given += widths.back();
  }
  // What the even shares left goes to the narrowed columns, a pixel each.
  for (size_t i = 0; i < columns.size() && given < width; ++i)
    if (columns[i].bare > widths[i]) ++widths[i], ++given;
  return widths;
}

// Shares `width` among the columns: beyond their widest in proportion to
// it; between their narrowest and widest in proportion to the difference;
// below their narrowest, where the cells' side padding yields to their
// words, in proportion to what yields; below their words, the widest break.
std::vector<int32_t> columnWidths(const std::vector<Column>& columns, int32_t width) {
  const Column together = widthsTogether(columns.begin(), columns.end());
  const int64_t least = together.least, most = together.most, bare = together.bare;
  if (bare > width) return brokenColumnWidths(columns, width);
  std::vector<int32_t> widths;
  int64_t given = 0;
  for (const Column& column : columns) {
    int64_t share;
    if (most <= width)
      share = most == 0 ? width / int64_t(columns.size()) : column.most + (width - most) * column.most / most;
    else if (least <= width)
      share = column.least + (width - least) * (column.most - column.least) / std::max<int64_t>(most - least, 1);
    else
      share = column.bare + (width - bare) * (column.least - column.bare) / std::max<int64_t>(least - bare, 1);
    widths.push_back(int32_t(share));
    given += share;
  }
  widths.back() += int32_t(width - given);  // what rounding left
  return widths;
}

// The cells whose last row just ended reach down to its bottom, where it
// stands on their page.
void reachDown(LayoutState& state, TableGrid& grid, CBlockBox& row) {
  const int32_t bottom = row.y + row.outerHeight();
  while (!grid.tallCells.empty() && grid.tallCells.top().lastRow <= grid.slots.row()) {
    CBlockBox& cell = *grid.tallCells.top().cell;
    grid.tallCells.pop();
    const int32_t reach = bottom - (cell.y + cell.outerHeight());
    if (reach <= 0 || cell.y < state.pageTop()) continue;
    cell.contentHeight += reach;
    cell.dirty = 1;
  }
}

size_t rowsOf(const IPellin& group) {
  size_t rows = 0;
  for (const IPellin* child = group.firstChild; child; child = child->nextSibling)
    rows += displayOf(*child) == kDisplayTableRow;
  return rows;
}

}  // namespace

void CellSlots::startRow(const IPellin* group) {
  if (group != group_) {
    group_ = group;
    row_ = 0;
    heldUntil_.clear();
  } else {
    ++row_;
  }
  next_ = 0;
}

size_t CellSlots::place(size_t columns, size_t rows, size_t limit) {
  while (next_ < heldUntil_.size() && heldUntil_[next_] > row_) ++next_;
  const size_t first = next_;
  if (first >= limit) return first;
  next_ = first + std::min(columns, limit - first);
  if (rows > 1) {
    if (heldUntil_.size() < next_) heldUntil_.resize(next_, 0);
    std::fill(heldUntil_.begin() + ptrdiff_t(first), heldUntil_.begin() + ptrdiff_t(next_), row_ + rows);
  }
  return first;
}

std::optional<ContentWidths> tableContentWidths(LayoutContext& context, const CPellin& table) {
  const std::vector<Column> columns = columnsOf(context, table, 0);
  if (columns.size() < 2) return std::nullopt;
  const Column together = tableWidths(columns);
  ContentWidths widths{together.least, together.most, 1, together.most};
  // A set width in pixels (of no known room) stands for its widest, as a cell's does.
  const int32_t set = cssLengthOrPercentToPixels(styleOf(&table).box.width, 0, styleOf(&table).font.sizePx);
  if (set >= widths.least) widths.most = set;
  return widths;
}

void startTable(LayoutContext& context, CPellin& element) {
  startBlock(context, element);
  LayoutState& state = *context.state;
  LayoutContext& inside = *state.current;
  CBlockBox& table = *inside.block;
  const int32_t room = std::max(table.width - table.edgeLeft - table.edgeRight, 0);
  const std::vector<Column> columns = columnsOf(inside, element, room);
  if (columns.size() < 2) return;
  const Column together = tableWidths(columns);
  // A set width narrower than the longest words says nothing of the table, as a cell's does not.
  const int32_t set = styleOf(&element).box.widthPx;
  const int32_t wanted = set != kAutoLength && set >= together.least ? set : together.most;
  // Never wider than its room: past the columns' longest words the cells'
  // padding yields first, as a block's side edges yield to its text, then
  // the widest words break inside their cells, and the gaps between the
  // columns narrow to leave the columns most of the room.
  const int32_t width = std::min(wanted, room);
  const int32_t gap = together.bare <= width
                          ? kColumnGap
                          : std::clamp(width / (4 * int32_t(columns.size())), 0, kColumnGap);
  const int32_t gaps = gap * int32_t(columns.size() - 1);
  table.contentWidth = width;
  inside.availableWidth = width;
  TableGrid grid;
  grid.table = &element;
  grid.columnWidth = columnWidths(columns, std::max(width - gaps, 0));
  // The cells of a column keep one share of their padding, so their text
  // stays in line.
  for (size_t i = 0; i < columns.size(); ++i) {
    const Column& column = columns[i];
    const int64_t yields = column.least - column.bare, kept = grid.columnWidth[i] - column.bare;
    grid.paddingKept.push_back(
        kept >= yields ? kWholePadding
                       : int32_t(std::max<int64_t>(kept, 0) * kWholePadding / std::max<int64_t>(yields, 1)));
  }
  int32_t left = 0;
  for (const int32_t columnWidth : grid.columnWidth) {
    grid.columnLeft.push_back(left);
    left += columnWidth + gap;
  }
  state.tables.push_back(std::move(grid));
}

void startRow(LayoutContext& context, CPellin& element) {
  startBlock(context, element);
  LayoutState& state = *context.state;
  if (state.tables.empty() || state.tables.back().row) return;
  TableGrid& grid = state.tables.back();
  grid.row = state.current->block;
  grid.row->role = kTableRow;
  grid.rowTop = grid.rowBottom = state.current->penY;
  if (element.parent != grid.group) {
    grid.tallCells = {};
    grid.group = element.parent;
    grid.groupRows = element.parent ? rowsOf(*element.parent) : 1;
  }
  grid.slots.startRow(element.parent);
}

void startCell(LayoutContext& context, CPellin& element) {
  LayoutState& state = *context.state;
  if (state.tables.empty() || context.block != state.tables.back().row) return startBlock(context, element);
  TableGrid& grid = state.tables.back();
  if (context.currentBox->kind != kBlockBox) closeLine(context);
  const size_t columns = grid.columnWidth.size();
  const size_t rows = rowSpanOf(element);
  const size_t placed = grid.slots.place(columnSpanOf(element), rows, columns);
  const size_t first = std::min(placed, columns - 1);
  const size_t last = std::min(first + columnSpanOf(element), columns) - 1;
  const int32_t left = grid.columnLeft[first];
  const int32_t width = grid.columnLeft[last] + grid.columnWidth[last] - left;
  CBlockBox& row = *context.block;
  BoxSizes sizes = boxSizesOf(context, element, width, row.contentHeight);
  sizes.width = kAutoLength;  // the column decides
  sizes.maxWidth = 0;
  keepBoxSizes(element, sizes);
  const POINT at{row.x + row.borderLeft + row.paddingLeft + left, grid.rowTop};
  CBlockBox* cell = state.registerBox(
      std::make_unique<CBlockBox>(at, SIZE{width, row.contentHeight}, &element, std::min(row.columnFloor, width / 2)));
  // Its padding yields to its longest word in a column too narrow for both.
  const ContentWidths content = contentWidthsOf(context, element);
  const int32_t word = content.least - horizontalEdgesOf(element) + fitOf(content);
  if (grid.paddingKept[first] < kWholePadding || cell->contentWidth < word)
    cell->yieldPadding(grid.paddingKept[first], word);
  cell->role = kTableCell;
  row.appendChild(cell);
  // A row group's end ends every cell spanning its rows.
  if (rows > 1 && placed < columns)
    grid.tallCells.push({cell, std::min(grid.slots.row() + rows, std::max(grid.groupRows, size_t(1))) - 1});
  state.registerId(element);
  // Laid out whole, as a float is: its row is checked against the page.
  state.pushContext(std::make_unique<LayoutContext>(state, true, *cell));
}

void endTableOrBlock(LayoutContext& context) {
  LayoutState& state = *context.state;
  CBlockBox& block = *context.block;
  TableGrid* grid = state.tables.empty() ? nullptr : &state.tables.back();
  if (grid && block.role == kTableCell && block.parent == grid->row) {
    endBlock(context);
    LayoutContext& row = *state.current;
    grid->rowBottom = std::max(grid->rowBottom, row.penY);
    row.penY = grid->rowTop;
    return;
  }
  if (grid && &block == grid->row) {
    // Every cell reaches the row's bottom, so their borders and backgrounds line up.
    for (IBox* child = block.firstChild; child; child = child->nextSibling) {
      if (child->kind != kBlockBox || static_cast<CBlockBox*>(child)->role != kTableCell) continue;
      auto& cell = static_cast<CBlockBox&>(*child);
      cell.flags |= kKeepsHeight;
      cell.contentHeight = std::max(grid->rowBottom - cell.y - cell.borderTop - cell.paddingTop - cell.paddingBottom -
                                        cell.borderBottom - cell.marginBottom,
                                    0);
      cell.dirty = 1;
    }
    // Kept so high, the row moves the pen below its highest cell and starts
    // the next page when it does not fit on this one.
    block.flags |= kKeepsHeight;
    block.contentHeight = std::max(grid->rowBottom - block.y - block.borderTop - block.paddingTop, 0);
    block.dirty = 1;
    grid->row = nullptr;
    endBlock(context);
    goOnWithTallRow(state, block);
    reachDown(state, *grid, block);
    return;
  }
  if (grid && block.element == grid->table) state.tables.pop_back();
  endBlock(context);
}

}  // namespace Qorin
