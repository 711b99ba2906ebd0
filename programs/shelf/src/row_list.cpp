// The library view's scrolling row list; see row_list.h.
#include "row_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "shelf_skin.h"

namespace lumeno::shelfapp {

// Scrolls and paints a list of equally high rows whose count and drawing come from a subclass. The
// scroll bar's value is the pixel offset of the content, and `rowAt`, `rowRect` and `paintRows`
// convert with it. A change in the rows must go through `rowsChanged` or `rowsArrived`, which
// renew the range before repainting. A change of width reaches the subclass through `noteWidth`,
// before the range is worked out, because the row count may depend on it.
RowListArea::RowListArea(QWidget* parent, int rowHeight) : QAbstractScrollArea(parent), rowHeight_(rowHeight) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(rowHeight_ / 4);
  StyleListScrollBar(*verticalScrollBar());
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

// With 36-pixel rows scrolled by 50, y = 30 gives 80 / 36 = row 2. Negative y is refused first,
// since it could otherwise land on a row scrolled out above the viewport.
int RowListArea::rowAt(QPoint viewportPoint) const {
  if (viewportPoint.y() < 0 || viewportPoint.x() < 0 || viewportPoint.x() >= viewport()->width()) return -1;
  const int row = (viewportPoint.y() + verticalScrollBar()->value()) / rowHeight_;
  return row < rowCount() ? row : -1;
}

QRect RowListArea::rowRect(int row) const {
  return QRect(0, row * rowHeight_ - verticalScrollBar()->value(), viewport()->width(), rowHeight_);
}

void RowListArea::rowsChanged(bool keepPosition) {
  updateScrollRange();
  if (!keepPosition) verticalScrollBar()->setValue(0);
  viewport()->update();
}

void RowListArea::repaintRow(int row) { viewport()->update(rowRect(row)); }

// Rows that arrive wholly below the viewport change the range only and cost no repaint.
void RowListArea::rowsArrived(int firstRow) {
  updateScrollRange();
  const int lastInSight = (verticalScrollBar()->value() + viewport()->height()) / rowHeight_;
  if (firstRow <= lastInSight) viewport()->update();
}

// Moves by the least amount that shows the whole row. From offset 0 in a 300-pixel viewport, row
// 10 of 36 pixels ends at 396, so the bar goes to 96; a row already in view moves nothing.
void RowListArea::scrollToRow(int row) {
  const int top = row * rowHeight_;
  QScrollBar* bar = verticalScrollBar();
  if (top < bar->value()) bar->setValue(top);
  else if (top + rowHeight_ > bar->value() + viewport()->height()) bar->setValue(top + rowHeight_ - viewport()->height());
}

void RowListArea::updateScrollRange() {
  const int height = viewport()->height();
  // The bar shows exactly when the rows overflow, decided here and now:
  // left to the scroll area it would follow a queued signal, so a list
  // could first show with a bar its rows do not need.  The bar changes the
  // rows' width, and with it (in the grid) the row count.
  const Qt::ScrollBarPolicy wanted = rowCount() * rowHeight_ > height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
  if (verticalScrollBarPolicy() != wanted) setVerticalScrollBarPolicy(wanted);
  // The policy change above may have altered the width, so the subclass hears of it before
  // `rowCount` is asked again for the range.
  noteWidth();
  verticalScrollBar()->setPageStep(height);
  verticalScrollBar()->setRange(0, std::max(0, rowCount() * rowHeight_ - height));
}

void RowListArea::noteWidth() {
  const int width = viewport()->width();
  if (width <= 0 || width == lastWidth_) return;
  // Stored before the call, so that a `widthChanged` that leads back here through `rowsChanged`
  // finds the width known and stops.
  lastWidth_ = width;
  widthChanged(width);
}

void RowListArea::paintRows(QPainter& painter, const QRect& area) {
  const int offset = verticalScrollBar()->value();
  // The area's edges are turned into content positions, which limits the loop to the rows that
  // touch the area.
  const int first = std::max(0, (area.top() + offset) / rowHeight_);
  const int last = std::min(rowCount() - 1, (area.bottom() + offset) / rowHeight_);
  for (int row = first; row <= last; ++row) {
    const QRect rect = rowRect(row);
    painter.save();
    painter.setClipRect(rect.intersected(area));
    paintRow(painter, row, rect);
    painter.restore();
  }
  // The viewport is marked opaque, so Qt does not clear it; the strip under the last row has to be
  // filled here. With no rows `last` is -1 and the fill covers the whole area.
  const int below = (last + 1) * rowHeight_ - offset;
  if (below <= area.bottom()) painter.fillRect(QRect(area.left(), below, area.width(), area.bottom() - below + 1), QColor(250, 250, 250));
}

void RowListArea::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  paintRows(painter, event->rect());
}

void RowListArea::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  noteWidth();
  updateScrollRange();
}

bool RowListArea::viewportEvent(QEvent* event) {
  // Runs before the base class passes the resize on to `resizeEvent`, so the subclass already
  // knows the new width there.
  if (event->type() == QEvent::Resize) noteWidth();
  return QAbstractScrollArea::viewportEvent(event);
}

void RowListArea::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  updateScrollRange();
}

void RowListArea::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  // A left press beside the rows is reported too, as row -1 with a null point, while a double
  // click is reported on a real row only.
  if (event->button() == Qt::LeftButton) emit rowPressed(row, row < 0 ? QPoint() : point - rowRect(row).topLeft());
}

void RowListArea::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int row = rowAt(point);
  if (row >= 0 && event->button() == Qt::LeftButton) emit rowDoubleClicked(row, point - rowRect(row).topLeft());
}

void RowListArea::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace lumeno::shelfapp
