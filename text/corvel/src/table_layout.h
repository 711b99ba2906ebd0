// Tables laid out as grids: each row's cells stand side by side in columns
// sized from their content, as CSS 2.1's automatic table layout sizes
// them.  A column is never narrower than its longest word while the
// columns fit the page; the columns of a table wider than the page are
// shrunk toward those widths first, and past them together, so the table
// stays on the page and its text wraps within its cells.  A cell is laid
// out whole, as a float is, and its row starts the next page when it does
// not fit below the rows before it, going on over the pages after when it
// is taller than a page; the boxes stay blocks of the element tree, so
// objects are counted as for any block.  Only the layout files
// include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qorin {

class CBlockBox;
class CPellin;
struct LayoutContext;
struct LayoutState;

// The columns of one table being laid out and the row it is in.
struct TableGrid {
  const CPellin* table = nullptr;
  std::vector<int32_t> columnLeft;  // from the rows' content edge
  std::vector<int32_t> columnWidth;
  CBlockBox* row = nullptr;  // the row being laid out, or none
  int32_t rowTop = 0, rowBottom = 0;
  size_t nextColumn = 0;
};

// What a block box stands for in the walk; its end tag ends it so.
enum BlockRole : uint8_t { kFlowBlock = 0, kTableRow = 1, kTableCell = 2, kAtomicInline = 3 };

// The starts and ends of a table, its rows and its cells.  A table of one
// column, and a row or cell outside a grid, are laid out as blocks.
void startTable(LayoutContext& context, CPellin& element);
void startRow(LayoutContext& context, CPellin& element);
void startCell(LayoutContext& context, CPellin& element);
// After a row ends: one taller than a page goes on over the pages after
// the one it starts, each cell in its own column (tall_rows.cpp).
void goOnWithTallRow(LayoutState& state, CBlockBox& row);

}  // namespace Qorin
