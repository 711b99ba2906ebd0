// The full-size picture viewer; see img_dlg.h.
#include "reading_dialogs/img_dlg.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>


namespace Qorin {

namespace {
// Shows one picture at full size and lets a left drag move the part in view. SetPicture only
// stores the source; the next paint decodes it and sizes the window. The mouse handlers then
// change scroll_, the picture point shown at the window's top left, and painting copies from
// there. A right click ends the dialog.
constexpr int kMinSide = 100;
}

CImgDlg::CImgDlg(QWidget* owner) : QDialog(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("원본 이미지 - 마우스 우클릭시 창 닫힘"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(kMinSide, kMinSide);
  if (QScreen* screen = QGuiApplication::primaryScreen()) screenLimit_ = screen->availableGeometry().size();
  UpdateCursor();
}

void CImgDlg::SetPicture(std::u16string path, std::vector<uint8_t> bytes) {
  path_ = std::move(path);
  bytes_ = std::move(bytes);
  loaded_ = false;
  update();
}

// Bytes win over the path when both are set.
void CImgDlg::LoadPicture() {
  QImage decoded;
  if (!bytes_.empty())
    decoded.loadFromData(bytes_.data(), qsizetype(bytes_.size()));
  else if (!path_.empty())
    decoded.load(QString::fromStdU16String(path_));
  if (decoded.width() < 1 || decoded.height() < 1) return;  // a picture that does not decode shows nothing
  // Transparent parts show as white, the page's colour.
  picture_ = QImage(decoded.size(), QImage::Format_RGB32);
  picture_.fill(Qt::white);
  QPainter(&picture_).drawImage(0, 0, decoded);
  const QSize full = picture_.size();
  view_ = full.boundedTo(screenLimit_.isValid() ? screenLimit_ : full);
  scroll_ = QPoint(0, 0);
  loaded_ = true;
  // A 60x300 picture gives a maximum of 100x300; without the expansion the maximum width would
  // fall below the minimum of 100.
  setMaximumSize(full.expandedTo(QSize(kMinSide, kMinSide)));
  setGeometry(0, 0, view_.width(), view_.height());
}

void CImgDlg::paintEvent(QPaintEvent*) {
  if (!loaded_) LoadPicture();
  QPainter painter(this);
  // Qt clears no background for an opaque-paint widget, so the area a small picture leaves bare
  // must be filled here.
  painter.fillRect(rect(), palette().window());
  if (!picture_.isNull()) painter.drawImage(QPoint(0, 0), picture_, QRect(scroll_, size()));
}

void CImgDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  view_ = size();
  if (scroll_ != QPoint(0, 0)) {
    scroll_ = QPoint(0, 0);
    update();
  }
}

void CImgDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    done(1);
    return;
  }
  if (event->button() == Qt::LeftButton) {
    dragState_ = 1;
    UpdateCursor();
  }
  QDialog::mousePressEvent(event);
}

void CImgDlg::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!(event->buttons() & Qt::LeftButton)) {
    dragState_ = 0;
    return;
  }
  // The first move after a press only records the drag's starting point.
  if (dragState_ == 1) {
    lastPoint_ = point;
    dragState_ = 2;
    return;
  }
  if (dragState_ != 2) return;
  const QPoint before = scroll_;
  // With a picture 2000 wide, a view 800 wide, scroll 100 and a move from x 300 to 250, scroll
  // becomes 300 + 100 - 250 = 150, held within 0 to 1200. The size test keeps the clamp's upper
  // bound above zero.
  if (view_.width() < picture_.width())
    scroll_.setX(std::clamp(lastPoint_.x() + scroll_.x() - point.x(), 0, picture_.width() - view_.width()));
  if (view_.height() < picture_.height())
    scroll_.setY(std::clamp(lastPoint_.y() + scroll_.y() - point.y(), 0, picture_.height() - view_.height()));
  lastPoint_ = point;
  if (scroll_ != before) update();
}

void CImgDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragState_ = 0;
    UpdateCursor();
  }
  QDialog::mouseReleaseEvent(event);
}

void CImgDlg::UpdateCursor() { setCursor(dragState_ != 0 ? Qt::ClosedHandCursor : Qt::OpenHandCursor); }

}  // namespace Qorin
