// The bitmap track bar; see progress_bar.h.
#include "progress_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include "skin.h"
#include "sonaro/control_geometry.h"

namespace lumeno::sonaro {

// Draws the bar from a position and a maximum, and turns mouse input on the track back into
// positions. Painting and hit testing share TrackRect, whose height comes from the knob bitmap, so
// SetBitmaps belongs before use. The setters store and repaint without emitting a signal.
CProgressBar::CProgressBar(QWidget* parent) : QWidget(parent) {
  // With tracking on, moves arrive with no button held too, so mouseMoveEvent has to test
  // dragging_ first.
  setMouseTracking(true);
  // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CProgressBar::SetBitmaps(int playedId, int restId, int knobId) {
  playedId_ = playedId;
  restId_ = restId;
  knobId_ = knobId;
  update();
}

void CProgressBar::SetMargins(int x, int y) {
  marginX_ = x;
  marginY_ = y;
  update();
}

void CProgressBar::SetPos(int position) {
  position_ = position;
  update();
}

void CProgressBar::SetMax(int maximum) {
  maximum_ = maximum;
  update();
}

QRect CProgressBar::TrackRect() const {
  return QRect(marginX_, marginY_, std::max(width() - 2 * marginX_, 0), SkinBitmap(knobId_).height());
}

void CProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x5B, 0x5B, 0x65));
  const QRect track = TrackRect();
  const QPixmap& played = SkinBitmap(playedId_);
  const QPixmap& rest = SkinBitmap(restId_);
  const QPixmap& knob = SkinBitmap(knobId_);
  const int playedWidth = PlayedWidth(track.width(), position_, maximum_);
  const int barTop = track.top() + (track.height() - played.height()) / 2;
  painter.drawPixmap(track.left(), barTop, played, 0, 0, playedWidth, played.height());
  painter.drawPixmap(track.left() + playedWidth, barTop, rest, 0, 0, track.width() - playedWidth, rest.height());
  const int knobX = track.left() + KnobOffset(track.width(), knob.width(), position_, maximum_);
  painter.drawPixmap(knobX, track.top() + (track.height() - knob.height()) / 2, knob);
}

void CProgressBar::follow(int x) {
  const QRect track = TrackRect();
  position_ = PositionAtOffset(x - track.left(), track.width(), maximum_);
  update();
}

void CProgressBar::mousePressEvent(QMouseEvent* event) {
  const int x = int(event->position().x());
  const QRect track = TrackRect();
  // The right edge is excluded: with left 4 and width 200, x 203 counts and 204 does not.
  if (event->button() != Qt::LeftButton || x < track.left() || x >= track.left() + track.width()) return;
  dragging_ = true;
  // Moves the position before the signal, so a slot on clicked already reads the new value from
  // GetPos.
  follow(x);
  emit clicked();
}

void CProgressBar::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  const QPoint point = event->position().toPoint();
  if (TrackRect().contains(point)) {
    follow(point.x());
    emit dragged(position_);
  } else {
    // Clearing the flag here makes the later button release return early, which keeps released to
    // one per drag.
    dragging_ = false;
    emit released();
  }
}

void CProgressBar::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  emit released();
}

}  // namespace lumeno::sonaro
