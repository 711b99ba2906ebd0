// The page slider; see page_slider.h.
#include "reader_app/page_slider.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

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

// The slider's own wheel would move the knob and not the page: the wheel
// is the window's, which turns the page, and the slider follows the page
// shown.  Taken here either way, so that Qt never hands it on a second time.
void PageSlider::wheelEvent(QWheelEvent* event) {
  event->accept();
  QWidget* window = parentWidget();
  if (!window) return;
  QWheelEvent forwarded(mapToParent(event->position()), event->globalPosition(), event->pixelDelta(),
                        event->angleDelta(), event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                        event->source());
  QCoreApplication::sendEvent(window, &forwarded);
}

}  // namespace Qorin
