// Tables laid out as grids: each row's cells stand side by side in columns
// sized from their content, as CSS 2.1's automatic table layout sizes
// them, a cell spanning rows keeping its columns in the rows below it as
// HTML's table model places cells.  A column is never narrower than the
// widest piece of its text a line cannot break, with the cells' padding and
// borders, while the columns fit the page; past that the cells' side
// padding yields to the words, and a table whose words alone need more
// than the page's width narrows its widest columns, their words breaking
// inside their cells: the table always stands on the page, so every word
// of every column is read there.  A cell is laid out whole, as a float is,
// and its row starts the next page when it does not fit below the rows
// before it, going on over the pages after when it is taller than a page;
// the boxes stay blocks of the element tree, so objects are counted as for
// any block.
// Only the layout files include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

#include "content_widths.h"

namespace Qorin {

class CBlockBox;
class CPellin;
class IPellin;
struct LayoutContext;
struct LayoutState;

// Where the cells of a table's rows stand, in HTML's table model: a cell
// takes the first column from the last cell's end on that no cell of a row
// above still spans, and a cell spanning rows holds its columns in the rows
// below it, to the end of its row group.
class CellSlots {
 public:
  // A row of `group` (its table or row group) begins.
  void startRow(const IPellin* group);
  // The first column of the next cell of the row, spanning `columns`
  // columns and `rows` rows; `limit` or past it when the row holds no more.
  size_t place(size_t columns, size_t rows, size_t limit);
  // The row being placed, from 0 in its group.
  size_t row() const { return row_; }

 private:
  const IPellin* group_ = nullptr;
  size_t row_ = 0;
  size_t next_ = 0;
  std::vector<size_t> heldUntil_;  // per column, the first row no cell above holds
};

// The columns of one table being laid out and the row it is in.
struct TableGrid {
  const CPellin* table = nullptr;
  std::vector<int32_t> columnLeft;  // from the rows' content edge
  std::vector<int32_t> columnWidth;
  // Per column, the thousandths of their side padding its cells keep.
  std::vector<int32_t> paddingKept;
  CBlockBox* row = nullptr;  // the row being laid out, or none
  int32_t rowTop = 0, rowBottom = 0;
  CellSlots slots;
  // Cells spanning rows below their own, the one whose last row comes
  // first on top: each reaches down to the bottom of that row when it ends
  // on the cell's page.
  struct TallCell {
    CBlockBox* cell;
    size_t lastRow;
    bool operator>(const TallCell& other) const { return lastRow > other.lastRow; }
  };
  std::priority_queue<TallCell, std::vector<TallCell>, std::greater<TallCell>> tallCells;
  const IPellin* group = nullptr;  // the row group of the rows laid out
  size_t groupRows = 0;            // and how many rows it holds
};

// What a block box stands for in the walk; its end tag ends it so.
enum BlockRole : uint8_t { kFlowBlock = 0, kTableRow = 1, kTableCell = 2, kAtomicInline = 3 };

// The starts and ends of a table, its rows and its cells.  A table of one
// column, and a row or cell outside a grid, are laid out as blocks.
void startTable(LayoutContext& context, CPellin& element);
void startRow(LayoutContext& context, CPellin& element);
void startCell(LayoutContext& context, CPellin& element);
// The widths a table of several columns asks for: its columns' narrowest
// and widest side by side; none for a table laid out as blocks.
std::optional<ContentWidths> tableContentWidths(LayoutContext& context, const CPellin& table);
// After a row ends: one taller than a page goes on over the pages after
// the one it starts, each cell in its own column (tall_rows.cpp).
void goOnWithTallRow(LayoutState& state, CBlockBox& row);

}  // namespace Qorin
