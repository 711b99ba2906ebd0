// The page slider; see page_slider.h.
#include "reader_app/page_slider.h"

#include <QMouseEvent>

namespace Qorin {

PageSlider::PageSlider(QWidget* parent, std::function<void(int)> pageAsked)
    : QSlider(Qt::Horizontal, parent), pageAsked_(std::move(pageAsked)) {
  setFocusPolicy(Qt::NoFocus);
}

void PageSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  pageAsked_(mapToParent(event->position().toPoint()).x());
}

void PageSlider::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_) pageAsked_(mapToParent(event->position().toPoint()).x());
}

void PageSlider::mouseReleaseEvent(QMouseEvent*) { pressed_ = false; }

}  // namespace Qorin
