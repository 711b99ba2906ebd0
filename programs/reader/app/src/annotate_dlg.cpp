// The annotation window; see annotate_dlg.h.
#include "reader_app/annotate_dlg.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_app/reader_events.h"

namespace Qorin {
namespace {

// Pages through a book's annotation in a modal dialog. The buttons call SetPage directly, while
// page keys and mouse releases post a reader message to the dialog itself, which event turns into
// the same call. SetPage keeps the number in range and asks for a repaint, and paintEvent draws
// that page through an off-screen bitmap. The layout comes from the caller, and PlaceLayout refits
// its rectangle whenever the window is shown or resized.
QPushButton* makeButton(QDialog* dialog, const QString& text) {
  auto* button = new QPushButton(text, dialog);
  // Enter and Space turn pages here; they must not press a button.
  button->setAutoDefault(false);
  // The event filter is installed on the dialog alone, so the keys must go there and not to a
  // focused button.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

CAnnotateDlg::CAnnotateDlg(AnnotationLayout& layout, QWidget* parent) : QDialog(parent), layout_(layout) {
  setWindowTitle(QStringLiteral("주석"));
  setMinimumSize(400, 300);
  resize(420, 360);
  first_ = makeButton(this, QStringLiteral("|<"));
  previous_ = makeButton(this, QStringLiteral("<"));
  next_ = makeButton(this, QStringLiteral(">"));
  last_ = makeButton(this, QStringLiteral(">|"));
  close_ = makeButton(this, QStringLiteral("닫기"));
  connect(first_, &QPushButton::clicked, this, [this] { SetPage(1); });
  connect(previous_, &QPushButton::clicked, this, [this] { SetPage(currentPage_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { SetPage(currentPage_ + 1); });
  connect(last_, &QPushButton::clicked, this, [this] { SetPage(layout_.GetPageCount()); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  installEventFilter(this);
}

void CAnnotateDlg::SetPage(int32_t page) {
  if (!layout_.HasBook()) return;
  // With 5 pages, 0 becomes 1 and 6 becomes 5. The inner max keeps the upper bound at 1 or more
  // when the layout counts no pages, since std::clamp needs its bounds in order.
  currentPage_ = std::clamp(page, 1, std::max(1, layout_.GetPageCount()));
  update();
}

void CAnnotateDlg::PlaceLayout() {
  // At 420 by 360 the text gets 20, 20 to 400, 320; the strip below it is left to the buttons and
  // the footer.
  layout_.SetRect(RECT{20, 20, width() - 20, height() - 40});
}

void CAnnotateDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlaceLayout();
}

void CAnnotateDlg::resizeEvent(QResizeEvent*) {
  const int l = 0, r = width(), y = height() - 35;
  first_->setGeometry(l + 10, y, 40, 25);
  previous_->setGeometry(l + 60, y, 40, 25);
  next_->setGeometry(l + 140, y, 40, 25);
  last_->setGeometry(l + 190, y, 40, 25);
  close_->setGeometry(r - 70, y, 60, 25);
  PlaceLayout();
}

void CAnnotateDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (layout_.HasBook()) {
    std::unique_ptr<lumeno::Bitmap> page = lumeno::Bitmap::create(width(), height());
    if (page) {
      lumeno::DeviceContext dc;
      dc.selectBitmap(page.get());
      dc.fillRect(RECT{0, 0, width(), height()}, RGB(255, 255, 255));
      layout_.DrawPage(&dc, currentPage_, POINT{20, 20});
      dc.selectBitmap(nullptr);
      // QImage wraps the bitmap's own pixels without copying them, so the bitmap must live until
      // drawImage returns.
      QImage image(reinterpret_cast<const uchar*>(page->bits()), page->width(), page->height(), page->stride(),
                   QImage::Format_ARGB32_Premultiplied);
      painter.drawImage(0, 0, image);
    }
  }
  // The page footer sits in the gap between "<" and ">" (centred on 150 it
  // would lie under ">").
  const QString footer = QStringLiteral("%1 / %2").arg(currentPage_).arg(layout_.GetPageCount());
  const int textWidth = painter.fontMetrics().horizontalAdvance(footer);
  painter.setPen(Qt::black);
  // 120 is the middle of the gap, as "<" ends at 100 and ">" starts at 140. drawText takes the
  // baseline, hence the ascent added to the top of the line.
  painter.drawText(120 - textWidth / 2, height() - 30 + painter.fontMetrics().ascent(), footer);
}

void CAnnotateDlg::mouseReleaseEvent(QMouseEvent* event) {
  const bool rightHalf = event->position().x() >= width() / 2.0;
  PostReaderMessage(this, rightHalf ? WM_ANNOTATION_NEXT_PAGE : WM_ANNOTATION_PREV_PAGE);
  update();
}

bool CAnnotateDlg::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Backspace: case Qt::Key_PageUp: case Qt::Key_Left: case Qt::Key_Insert: case Qt::Key_Delete:
      PostReaderMessage(this, WM_ANNOTATION_PREV_PAGE);
      // Answering true keeps the key from QDialog; keys not listed here, such as Escape, still
      // reach it and keep their usual effect.
      return true;
    case Qt::Key_Clear: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Space: case Qt::Key_PageDown:
    case Qt::Key_Right:
      PostReaderMessage(this, WM_ANNOTATION_NEXT_PAGE);
      return true;
    default:
      return false;
  }
}

bool CAnnotateDlg::event(QEvent* event) {
  switch (int(event->type())) {
    case WM_ANNOTATION_NEXT_PAGE: SetPage(currentPage_ + 1); return true;
    case WM_ANNOTATION_PREV_PAGE: SetPage(currentPage_ - 1); return true;
    default: return QDialog::event(event);
  }
}

// The runner can be called after its owner is gone: the guarded pointer is then null and the
// dialog opens without a parent. exec returns once the dialog has closed, so the layout is needed
// only during the call.
AnnotationWindowRunner AnnotationWindowOver(QWidget* owner) {
  QPointer<QWidget> guarded(owner);
  return [guarded](AnnotationLayout& layout) {
    CAnnotateDlg dialog(layout, guarded.data());
    dialog.exec();
  };
}

}  // namespace Qorin
