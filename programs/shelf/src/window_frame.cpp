// The shelf's own window frame; see window_frame.h.
#include "window_frame.h"

#include <QMouseEvent>
#include <QWindow>

#include "shelf_skin.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {

namespace {

// Gives a window without a system frame its caption boxes, resize handles and caption band. The
// constructor strips the frame, creates four boxes and eight handles as children of the window,
// and then watches the window's events. layout() derives every position from the window's current
// size and maximised state, and the event filter runs it again when either changes. Moves and
// resizes are only started here: the press is handed to the window system through the window's
// QWindow.
constexpr int kBoxWidth = 36;
constexpr int kEdge = 4;     // how thick the resize handles along the edges are
constexpr int kCorner = 12;  // how far a corner's handle reaches

// An invisible handle that resizes the window from one edge or corner.
class ResizeHandle : public QWidget {
 public:
  // The comparisons are exact, so a corner, which has two edges set, never counts as horizontal or
  // vertical. Top with left, or bottom with right, gets the falling diagonal cursor; the other two
  // corners get the rising one.
  ResizeHandle(QWidget* window, Qt::Edges edges) : QWidget(window), edges_(edges) {
    const bool horizontal = edges == Qt::LeftEdge || edges == Qt::RightEdge;
    const bool vertical = edges == Qt::TopEdge || edges == Qt::BottomEdge;
    const bool falling = edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
    setCursor(horizontal ? Qt::SizeHorCursor
              : vertical ? Qt::SizeVerCursor
              : falling  ? Qt::SizeFDiagCursor
                         : Qt::SizeBDiagCursor);
  }
  Qt::Edges edges() const { return edges_; }

 protected:
  // windowHandle() is null until the native window exists. The event stays accepted, so a press on
  // the top handle does not travel on to the window, where the filter would start a move instead.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemResize(edges_);
  }

 private:
  Qt::Edges edges_;
};

ui::StripButton* captionBox(QWidget& window, int strip, const QString& name) {
  auto* box = new ui::StripButton(&window, kSkinProgram, strip, 3);
  // The name lets the box be found with findChild and in style sheets. Without focus, a click on a
  // box leaves the keyboard where it was.
  box->setObjectName(name);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

WindowFrame::WindowFrame(QWidget& window, int captionHeight)
    : QObject(&window), window_(window), captionHeight_(captionHeight) {
  // Qt hides a window that is already showing when its flags change, so build the frame before the
  // window is shown.
  window_.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint);
  minimise_ = captionBox(window_, 360, QStringLiteral("minimiseBox"));
  maximise_ = captionBox(window_, 361, QStringLiteral("maximiseBox"));
  restore_ = captionBox(window_, 362, QStringLiteral("restoreBox"));
  close_ = captionBox(window_, 363, QStringLiteral("closeBox"));
  minimise_->setToolTip(QStringLiteral("최소화"));
  maximise_->setToolTip(QStringLiteral("최대화"));
  restore_->setToolTip(QStringLiteral("이전 크기로"));
  close_->setToolTip(QStringLiteral("닫기"));
  connect(minimise_, &QAbstractButton::clicked, &window_, &QWidget::showMinimized);
  connect(maximise_, &QAbstractButton::clicked, &window_, &QWidget::showMaximized);
  connect(restore_, &QAbstractButton::clicked, &window_, &QWidget::showNormal);
  connect(close_, &QAbstractButton::clicked, &window_, &QWidget::close);
  const Qt::Edges edges[] = {Qt::LeftEdge,
                             Qt::RightEdge,
                             Qt::TopEdge,
                             Qt::BottomEdge,
                             Qt::TopEdge | Qt::LeftEdge,
                             Qt::TopEdge | Qt::RightEdge,
                             Qt::BottomEdge | Qt::LeftEdge,
                             Qt::BottomEdge | Qt::RightEdge};
  // handles_ and edges must keep the same length; their order is free, as each handle carries its
  // own edges.
  for (size_t i = 0; i < handles_.size(); ++i) handles_[i] = new ResizeHandle(&window_, edges[i]);
  // Installed only now because the filter calls layout(), which uses every box and handle.
  window_.installEventFilter(this);
  layout();
}

void WindowFrame::layout() {
  const int width = window_.width(), height = window_.height();
  const bool maximised = window_.isMaximized();
  // Boxes are placed from the right edge: in a window 1022 wide, close starts at 986, maximise at
  // 950 and minimise at 914.
  close_->setGeometry(width - kBoxWidth, 0, kBoxWidth, captionHeight_);
  maximise_->setGeometry(width - 2 * kBoxWidth, 0, kBoxWidth, captionHeight_);
  // Both boxes share one place, and the maximised state decides which of them shows.
  restore_->setGeometry(maximise_->geometry());
  minimise_->setGeometry(width - 3 * kBoxWidth, 0, kBoxWidth, captionHeight_);
  maximise_->setVisible(!maximised);
  restore_->setVisible(maximised);
  for (QWidget* handle : handles_) {
    const Qt::Edges edges = static_cast<ResizeHandle*>(handle)->edges();
    // Edge strips stop short of the corners: at 1022 by 753 the right handle stands at x 1018, y
    // 12, and is 4 wide and 729 high.
    const int x = edges & Qt::LeftEdge ? 0 : edges & Qt::RightEdge ? width - kEdge : kCorner;
    const int y = edges & Qt::TopEdge ? 0 : edges & Qt::BottomEdge ? height - kEdge : kCorner;
    const bool corner = (edges & (Qt::LeftEdge | Qt::RightEdge)) && (edges & (Qt::TopEdge | Qt::BottomEdge));
    int w = edges & (Qt::LeftEdge | Qt::RightEdge) ? kEdge : width - 2 * kCorner;
    int h = edges & (Qt::TopEdge | Qt::BottomEdge) ? kEdge : height - 2 * kCorner;
    if (corner) {
      handle->setGeometry(edges & Qt::LeftEdge ? 0 : width - kCorner, edges & Qt::TopEdge ? 0 : height - kCorner,
                          kCorner, kCorner);
      // The mask keeps an L of two arms 4 thick along the window's edges, so the inner 8 by 8 of
      // the corner's square still passes clicks to what lies below.
      handle->setMask(QRegion(edges & Qt::LeftEdge ? 0 : kCorner - kEdge, 0, kEdge, kCorner) +
                      QRegion(0, edges & Qt::TopEdge ? 0 : kCorner - kEdge, kCorner, kEdge));
    } else {
      handle->setGeometry(x, y, w, h);
    }
    // A maximised window is not resized by its edges; the top edge under
    // the caption boxes stays theirs.
    handle->setVisible(!maximised);
    handle->raise();
  }
  // Raised after the handles, so the close box also wins over the top right corner's handle where
  // they overlap.
  for (QWidget* box : {static_cast<QWidget*>(minimise_), static_cast<QWidget*>(maximise_),
                       static_cast<QWidget*>(restore_), static_cast<QWidget*>(close_)})
    box->raise();
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::WindowStateChange:
      layout();
      break;
    case QEvent::MouseButtonPress: {
      const auto* press = static_cast<QMouseEvent*>(event);
      // The band ends before captionHeight_: with a height of 40, y 39 drags and y 40 does not. A
      // press on a child gets here only if the child ignored it.
      if (press->button() == Qt::LeftButton && press->position().y() < captionHeight_ && window_.windowHandle()) {
        window_.windowHandle()->startSystemMove();
        return true;
      }
      break;
    }
    case QEvent::MouseButtonDblClick: {
      const auto* click = static_cast<QMouseEvent*>(event);
      if (click->button() == Qt::LeftButton && click->position().y() < captionHeight_) {
        if (window_.isMaximized()) window_.showNormal();
        else window_.showMaximized();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace lumeno::shelfapp
