// The paging row's number button; see page_btn.h.
#include "page_btn.h"

#include <QMouseEvent>
#include <QPainter>

#include "shelf_skin.h"

namespace lumeno::shelfapp {

// Draws one number of a paging row. Hover events and clicks change the flags that `currentLook`
// reads, and `paintEvent` picks its colours from that look. Disabled wins over pressed or
// selected, which win over hover.
CPageBtn::CPageBtn(QWidget* parent) : QAbstractButton(parent), font_(ShelfFont(13, true)) {
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
}

// With `redraw` false the caller must repaint the button itself, which lets it change text and
// geometry first and paint once.
void CPageBtn::setSelected(bool selected, bool redraw) {
  selected_ = selected;
  if (redraw) repaint();
}

CPageBtn::Look CPageBtn::currentLook() const {
  if (!isEnabled()) return Look::Disabled;
  if (isDown() || selected_) return Look::Pressed;
  return hovering_ ? Look::Hover : Look::Normal;
}

// A text 7 pixels wide on a 23-pixel button starts at (23 - 7) / 2 = 8.
int CPageBtn::textLeft() const {
  if (width() > 23) return 4;
  return (23 - QFontMetrics(font_).horizontalAdvance(text())) / 2;
}

void CPageBtn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = rect();
  const Look look = currentLook();
  QColor ink(96, 96, 96);
  if (look == Look::Pressed) {
    painter.fillRect(box, QColor(248, 130, 92));
    ink = Qt::white;
  } else {
    painter.fillRect(box, Qt::white);
    painter.setPen(look == Look::Hover ? QColor(102, 102, 102) : QColor(172, 172, 172));
    // The outline falls one pixel beyond the rectangle's size, so the box is shrunk to keep it
    // inside.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  }
  painter.setFont(font_);
  painter.setPen(ink);
  painter.drawText(QRect(textLeft(), 6, width(), height() - 6), Qt::AlignLeft | Qt::AlignTop, text());
}

void CPageBtn::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  QAbstractButton::enterEvent(event);
  update();
}

void CPageBtn::leaveEvent(QEvent* event) {
  hovering_ = false;
  QAbstractButton::leaveEvent(event);
  update();
}

void CPageBtn::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

}  // namespace lumeno::shelfapp
