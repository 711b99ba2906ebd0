// `RowListArea`: the scrolling owner-drawn list under the library view's
// shelf list, book list and thumbnail grid.  Every row has the same height;
// a subclass says how many rows there are and paints one row into its
// rectangle.  Only the rows in sight are painted, so a list of tens of
// thousands of entries scrolls as fast as a short one.  Presses and
// double-clicks are reported with the row and the point inside the row.
#pragma once

#include <QAbstractScrollArea>

namespace lumeno::shelfapp {

class RowListArea : public QAbstractScrollArea {
  Q_OBJECT
 public:
  RowListArea(QWidget* parent, int rowHeight);

  int rowHeight() const { return rowHeight_; }
  // The row under a viewport point, or -1.
  int rowAt(QPoint viewportPoint) const;
  // The row's rectangle in viewport coordinates.
  QRect rowRect(int row) const;
  // Recomputes the scroll range after the row count changed; keeps the
  // position when `keepPosition`, else goes to the top.
  void rowsChanged(bool keepPosition = false);
  void repaintRow(int row);
  // Rows from `firstRow` on got their content (the row count may have
  // changed too): the scroll range follows, and the rows in sight are
  // painted again when any of them is among those rows.
  void rowsArrived(int firstRow);
  void scrollToRow(int row);
  // Paints every row in sight into `painter` (the viewport's picture).
  void paintRows(QPainter& painter, const QRect& area);

 signals:
  void rowPressed(int row, QPoint inRow);
  void rowDoubleClicked(int row, QPoint inRow);

 protected:
  virtual int rowCount() const = 0;
  virtual void paintRow(QPainter& painter, int row, const QRect& rect) = 0;
  // Called when the viewport's width changed (before the rows are laid out).
  virtual void widthChanged(int /*width*/) {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void updateScrollRange();
  // Calls widthChanged when the viewport's width is new.
  void noteWidth();

  int rowHeight_;
  int lastWidth_ = -1;
};

}  // namespace lumeno::shelfapp
