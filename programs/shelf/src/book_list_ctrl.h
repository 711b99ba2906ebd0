// `CBookListCtrl`: the library view's detailed list, one 209-pixel row per
// entry with its check box (in edit mode), cover, tag, one- or two-line
// title, author and publisher, date line, file type and reading progress.
// The row geometry here is the one the view hit-tests.
#pragma once

#include <string>
#include <vector>

#include "db/library_records.h"
#include "entry_art.h"
#include "row_list.h"
#include "shelfapp/library_rules.h"

namespace lumeno::shelfapp {

using EntryList = std::vector<FW::RefPtr<BookDTO>>;

class CBookListCtrl : public RowListArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 209;
  static constexpr QRect kCheckBox{42, 37, 18, 18};
  static constexpr QRect kCover{80, 37, 91, 129};

  explicit CBookListCtrl(QWidget* parent);
  void setEditMode(bool on);
  // The entries to show (the view's list, not owned) and the list's whole
  // length: entries not yet in `items` draw as empty rows until they arrive.
  void setItems(const EntryList* items, size_t count, ListPlace place);
  // More of the list arrived from index `from` on; `count` its length now.
  void entriesArrived(size_t from, size_t count);
  void setSelectedRow(int row);
  int selectedRow() const { return selectedRow_; }
  // The main text of a row's entry; empty for a row still to come.
  std::u16string rowTitle(int row) const;
  // The title line's hit area in a row of the current width.
  QRect titleArea(int row) const;

 protected:
  int rowCount() const override;
  void paintRow(QPainter& painter, int row, const QRect& rect) override;

 private:
  const EntryList* items_ = nullptr;
  ListPlace place_ = ListPlace::Library;
  size_t count_ = 0;
  bool editMode_ = false;
  int selectedRow_ = -1;
  CoverCache covers_{QSize(91, 129)};
  QFont titleFont_, detailFont_, smallFont_;
};

}  // namespace lumeno::shelfapp
