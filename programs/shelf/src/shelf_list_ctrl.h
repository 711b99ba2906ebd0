// `CShelfListCtrl`: the library view's list of bookshelves, 36-pixel rows
// with the shelf's name and book count; the recent-reads row and the
// default shelf carry an icon.  In edit mode every other row shows the
// "수정" and "삭제" labels the view hit-tests.
#pragma once

#include <vector>

#include "db/bookshelf.h"
#include "row_list.h"

namespace lumeno::shelfapp {

class CShelfListCtrl : public RowListArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 36;
  enum class EditHit { None, Rename, Delete };

  explicit CShelfListCtrl(QWidget* parent);
  void setEditMode(bool on);
  bool editMode() const { return editMode_; }
  void setRows(std::vector<FW::RefPtr<BookshelfDTO>> rows);
  const std::vector<FW::RefPtr<BookshelfDTO>>& rows() const { return rows_; }
  void setSelectedRow(int row);
  int selectedRow() const { return selectedRow_; }
  // Whether a row is the recent-reads row or the default shelf.
  bool isSpecialRow(int row) const;
  // Which edit label a point of a row (row coordinates) hits.
  EditHit editHit(QPoint inRow) const;
  // The name as drawn: cut by three characters and "..." when name and
  // count do not fit the row's text width.
  QString shownName(int row) const;

 protected:
  int rowCount() const override { return static_cast<int>(rows_.size()); }
  void paintRow(QPainter& painter, int row, const QRect& rect) override;

 private:
  QString countText(int row) const;
  int textWidth() const;

  std::vector<FW::RefPtr<BookshelfDTO>> rows_;
  bool editMode_ = false;
  int selectedRow_ = -1;
  QFont boldFont_, regularFont_, smallFont_;
};

}  // namespace lumeno::shelfapp
