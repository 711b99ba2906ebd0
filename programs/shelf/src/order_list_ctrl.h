// `COrderListCtrl`: the order list's list of purchase rows, each drawn as a
// 101-pixel card: check box, title (one or two lines), author and
// publisher, the purchase or expiry date with the gift mark and the file
// type, and for a row that lists files (main list only) a "more" button
// that lights up under the mouse.  Only the rows in view are drawn, so a
// list of a thousand rows scrolls as fast as one of ten.
//
// The rows belong to the view; the control draws them and reports clicks
// with the point inside the row, so the view decides what a click hits.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include "db/dto_list.h"
#include "db/order_record.h"

namespace lumeno::shelfapp {

inline constexpr int kOrderCheckStrip = 290;
inline constexpr int kOrderMoreStrip = 291;
inline constexpr int kOrderSerialMoreStrip = 292;

class COrderListCtrl : public QAbstractScrollArea {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 101;
  static constexpr int kRowWidth = 784;

  explicit COrderListCtrl(QWidget* parent);

  void setMoreButton(bool flag) { moreButton_ = flag; }
  bool hasMoreButton() const { return moreButton_; }
  void setRows(DTOList<OrderDTO> rows);
  void deleteAllItems() { setRows({}); }
  const DTOList<OrderDTO>& rows() const { return rows_; }
  int rowCount() const { return static_cast<int>(rows_.size()); }
  // The row's rectangle in the viewport's coordinates.
  QRect rowRect(int row) const;
  // The row at a viewport point, or -1.
  int rowAt(QPoint point) const;
  void redrawRow(int row);
  int hoveredRow() const { return hoveredRow_; }
  // The "more" button's rectangle of a row rectangle.
  static QRect moreRect(const QRect& row);
  // Draws one card into `box` (the tests and the benchmark draw cards on
  // their own too).
  void drawRow(QPainter& painter, const OrderDTO& row, const QRect& box, bool hovered) const;

 signals:
  // A left click on row `row`, `inRow` relative to the row's top left.
  void rowClicked(int row, QPoint inRow);

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent*) override;

 private:
  void updateScrollRange();
  void setHovered(int row);

  DTOList<OrderDTO> rows_;
  bool moreButton_ = false;
  int hoveredRow_ = -1;
  QFont normalFont_;
  QFont boldFont_;
};

}  // namespace lumeno::shelfapp
