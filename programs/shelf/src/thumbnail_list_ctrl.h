// `CThumnailListCtrl`: the library view's cover grid.  Each 270-pixel row
// holds as many 174-pixel cards as the width allows (at least one, however
// narrow the control), each with its check box (in edit mode), cover,
// marks, band, title, author and file type.  The card geometry here is the
// one the view hit-tests.
#pragma once

#include "book_list_ctrl.h"

namespace lumeno::shelfapp {

class CThumnailListCtrl : public RowListArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 270;
  static constexpr QRect kCheckBox{0, 34, 18, 18};
  static constexpr QRect kCover{28, 35, 120, 169};

  enum class CardHit { None, CheckBox, Cover };
  struct Hit {
    int index = -1;  // the entry's index in the list, -1 beside every card
    CardHit part = CardHit::None;
  };

  explicit CThumnailListCtrl(QWidget* parent);
  void setEditMode(bool on);
  // As the list's: entries not yet in `items` leave their cards empty.
  void setItems(const EntryList* items, size_t count, ListPlace place);
  void entriesArrived(size_t from, size_t count);
  int getColumnCount() const { return columns_; }
  // What a point of a row (row coordinates) hits: a card's check box or
  // cover, or nothing.
  Hit hitTest(int row, QPoint inRow) const;
  void repaintEntry(int index) { repaintRow(index / columns_); }

 protected:
  int rowCount() const override;
  void paintRow(QPainter& painter, int row, const QRect& rect) override;
  void widthChanged(int width) override;

 private:
  void paintCard(QPainter& painter, const BookDTO& entry);

  const EntryList* items_ = nullptr;
  ListPlace place_ = ListPlace::Library;
  size_t count_ = 0;
  bool editMode_ = false;
  int columns_ = 1;
  CoverCache covers_{QSize(120, 169)};
  QFont boldFont_, normalFont_;
};

}  // namespace lumeno::shelfapp
