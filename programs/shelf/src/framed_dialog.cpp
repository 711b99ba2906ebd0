// The drawn frame of the shelf's dialogs; see framed_dialog.h.
#include "framed_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "shelf_skin.h"
#include "ui/screen_area.h"

namespace lumeno::shelfapp {

namespace {

// The Windows rectangles are right- and bottom-exclusive.
QRect winRect(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

// Paints and drives windows that have no system frame. A `FrameLook` gives the measures,
// `frameHit` turns a point into a part of the frame, and the mouse handlers turn that part into
// box states, a window move or the dialog's end. The two box states index the bitmap arrays at the
// next paint, so 0, 1 and 2 must stay normal, hovered and pressed. Subclasses add their content
// through `paintClient` and `onEnter`.
FrameLook LoginFrameLook() {
  FrameLook look;
  look.size = QSize(320, 577);
  look.clientInsets = QMargins(1, 37, 1, 1);
  look.borderPen = QColor(157, 157, 157);
  look.fill = QColor(246, 246, 246);
  look.minimiseRect = winRect(272, 16, 286, 30);
  look.minimiseBitmaps[0] = 215;
  look.minimiseBitmaps[1] = 221;
  look.minimiseBitmaps[2] = 220;
  look.closeRect = winRect(296, 16, 310, 30);
  look.closeBitmaps[0] = 214;
  look.closeBitmaps[1] = 219;
  look.closeBitmaps[2] = 218;
  look.captionBand = winRect(1, 1, 319, 37);
  look.clientBand = winRect(1, 37, 318, 539);
  look.closeCode = 2;  // IDCANCEL
  return look;
}

// The settings and popup windows share this dark look and differ in size, title, close box and
// client band. The client's top inset of 47 is the 44-pixel band plus the 3-pixel border. The band
// drags the window over its whole height, except where the close box lies.
static FrameLook darkFrame(int width, int height, QRect titleText, QRect close, QRect client) {
  FrameLook look;
  look.size = QSize(width, height);
  look.clientInsets = QMargins(3, 47, 3, 3);
  look.borderPen = QColor(70, 71, 75);
  look.borderWidth = 3;
  look.fill = QColor(247, 247, 247);
  look.titleBand = winRect(0, 0, width, 44);
  look.titleTextRect = titleText;
  look.closeRect = close;
  look.closeBitmaps[0] = 254;
  look.closeBitmaps[1] = 255;
  look.closeBitmaps[2] = 253;
  look.captionBand = winRect(0, 0, width, 44);
  look.clientBand = client;
  look.closeCode = 0;
  return look;
}

FrameLook OptionFrameLook() {
  // The title rectangle reaches below the 44-pixel band, but the text is aligned to its top and so
  // starts at y 12, inside the band.
  FrameLook look = darkFrame(366, 461, winRect(15, 12, 105, 78), winRect(334, 12, 362, 26), winRect(0, 44, 360, 455));
  look.fill = QColor(255, 255, 255);
  return look;
}

FrameLook PopupFrameLook() {
  return darkFrame(306, 207, winRect(15, 12, 262, 78), winRect(274, 12, 302, 26), winRect(0, 44, 300, 201));
}

FramedDialog::FramedDialog(QWidget* owner, FrameLook look) : QDialog(owner), look_(std::move(look)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(look_.size);
  // Without tracking, move events come only while a button is held, and the boxes would never show
  // as hovered.
  setMouseTracking(true);
}

void FramedDialog::setFrameTitle(const QString& title) {
  title_ = title;
  setWindowTitle(title);
  update();
}

// The boxes lie inside the caption band, so they are tested before it; otherwise a press on them
// would drag the window. In the log-in look (300, 20) is Close, (100, 20) is Caption and (0, 0) is
// Border, the answer for whatever no band covers.
FrameHit FramedDialog::frameHit(QPoint point) const {
  if (!look_.minimiseRect.isEmpty() && look_.minimiseRect.contains(point)) return FrameHit::Minimise;
  if (look_.closeRect.contains(point)) return FrameHit::Close;
  if (look_.clientBand.contains(point)) return FrameHit::Client;
  if (look_.captionBand.contains(point)) return FrameHit::Caption;
  if (rect().contains(point)) return FrameHit::Border;
  return FrameHit::Nowhere;
}

void FramedDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so the rectangle is drawn in by half the pen's width to keep the
  // whole border inside the window: 1.5 pixels for a 3-pixel border.
  const qreal half = look_.borderWidth / 2.0;
  painter.setPen(QPen(look_.borderPen, look_.borderWidth));
  painter.setBrush(look_.fill);
  painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 2, 2);
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (!look_.titleBand.isEmpty()) painter.fillRect(look_.titleBand, look_.borderPen);
  if (!title_.isEmpty()) {
    painter.setPen(Qt::white);
    painter.setFont(ShelfFont(15, true));
    painter.drawText(look_.titleTextRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title_);
  }
  if (!look_.minimiseRect.isEmpty())
    painter.drawPixmap(look_.minimiseRect.topLeft(), ShelfBitmap(look_.minimiseBitmaps[minimiseState_]));
  painter.drawPixmap(look_.closeRect.topLeft(), ShelfBitmap(look_.closeBitmaps[closeState_]));
  // Comes last, so the dialog's picture lies over the frame. The painter still carries the pen,
  // brush and font set above.
  paintClient(painter);
}

// Repaints only on a change, as every mouse move ends up here.
void FramedDialog::setStates(int minimise, int close) {
  if (minimise == minimiseState_ && close == closeState_) return;
  minimiseState_ = minimise;
  closeState_ = close;
  update();
}

void FramedDialog::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  switch (frameHit(event->position().toPoint())) {
    case FrameHit::Minimise:
      setStates(2, 0);
      break;
    case FrameHit::Close:
      setStates(0, 2);
      break;
    case FrameHit::Caption:
      // The system moves the window while the button is held.
      if (windowHandle()) windowHandle()->startSystemMove();
      break;
    default:
      break;
  }
}

void FramedDialog::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Both answers are taken before the states are reset, because they depend on them. A box acts
  // only when the press and the release both fall on it, so sliding off before letting go cancels
  // the click.
  const bool close = closeState_ == 2 && frameHit(event->position().toPoint()) == FrameHit::Close;
  const bool minimise = minimiseState_ == 2 && frameHit(event->position().toPoint()) == FrameHit::Minimise;
  setStates(0, 0);
  if (close) done(look_.closeCode);
  if (minimise) showMinimized();
}

void FramedDialog::mouseMoveEvent(QMouseEvent* event) {
  // While the left button is held the pressed state stays, so returning to the box and releasing
  // there still counts.
  if (event->buttons() & Qt::LeftButton) return;
  const FrameHit hit = frameHit(event->position().toPoint());
  setStates(hit == FrameHit::Minimise ? 1 : 0, hit == FrameHit::Close ? 1 : 0);
}

void FramedDialog::leaveEvent(QEvent*) { setStates(0, 0); }

void FramedDialog::keyPressEvent(QKeyEvent* event) {
  // Enter is kept from `QDialog`, which would click a default button. Esc does go there and comes
  // back through `reject` as result 2.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    onEnter();
    return;
  }
  QDialog::keyPressEvent(event);
}

void FramedDialog::placeCentred(bool onOwner) {
  QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  // The owner's screen is used so that the dialog opens on the same monitor, even when it is
  // centred on the screen and not on the owner.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  QRect frame(QPoint(0, 0), size());
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  frame.moveCenter(onOwner && owner ? owner->frameGeometry().center() : area.center());
  // An owner near a screen edge could push part of the dialog outside; this brings it back into
  // the work area.
  move(ui::MovedInside(frame, area).topLeft());
}

}  // namespace lumeno::shelfapp
