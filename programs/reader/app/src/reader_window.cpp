// The reader's plain main window (reader_window.h).
#include "reader_window.h"

#include <QCloseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "platform/text.h"
#include "ui/widget_png.h"

namespace Qorin {

// Shows the host's page surface and turns keys, resizes and open progress into calls on the host,
// which must outlive the window. The surface is created before PageRect is read for the first
// window size. OpenBook only starts an open; its outcome arrives later in OnOpenProgress, while an
// open that does not start is dealt with on the spot. GoTo and SetClientSize return whether a
// repaint is needed, and update() then leads to paintEvent, which copies the surface to the
// window.
ReaderWindow::ReaderWindow(ReaderHost& host, MessageBox showMessage, QString screenshotPath)
    : host_(host), showMessage_(std::move(showMessage)), screenshotPath_(std::move(screenshotPath)) {
  setWindowTitle(QStringLiteral("Lumeno"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->hide();
  host_.CreatePageSurface();
  const RECT& page = host_.PageRect();
  resize(page.right - page.left, page.bottom - page.top);
  host_.SetProgressFunction([this](int32_t percent) { OnOpenProgress(percent); });
}

bool ReaderWindow::OpenBook(const std::u16string& path) {
  if (host_.Surface()) host_.Surface()->fillRect(host_.PageRect(), RGB(255, 255, 255));
  progress_->setValue(0);
  progress_->show();
  bool started = host_.OpenBook(path, kGoLastRead, u"");
  if (!started) {
    progress_->hide();
    // The message has been shown; with no book on screen the reader ends.
    if (!host_.CurrentPlayer()) {
      exitCode_ = 2;
      // The zero timer puts the close off until the event loop runs, so the caller gets its false
      // first.
      QTimer::singleShot(0, this, [this] { close(); });
    }
  }
  return started;
}

// A value such as 40 only moves the bar; 100 ends the open with a drawn page, and a negative value
// ends it as failed.
void ReaderWindow::OnOpenProgress(int32_t percent) {
  if (percent >= 0) progress_->setValue(std::min(percent, 100));
  if (percent == 100) {
    progress_->hide();
    // The host draws the page into its surface first, as update() only schedules the paint that
    // copies it.
    host_.Redraw();
    update();
    if (!screenshotPath_.isEmpty()) {
      // After this paint has reached the window.
      QTimer::singleShot(0, this, [this] {
        lumeno::ui::SaveWidgetPng(*this, screenshotPath_);
        close();
      });
    }
    return;
  }
  if (percent < 0) {
    progress_->hide();
    if (showMessage_) showMessage_(lumeno::u16format(u"오류코드 (MSG:%d)", host_.LastOpenState()));
    // A failed open keeps a book that is already shown; with none, the
    // reader has nothing to show and ends.
    if (!host_.CurrentPlayer()) {
      exitCode_ = 2;
      close();
    }
  }
}

void ReaderWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so the area outside the page has to
  // be filled here.
  painter.fillRect(rect(), Qt::white);
  const lumeno::Bitmap* surface = host_.SurfaceBitmap();
  if (!surface) return;
  const RECT& page = host_.PageRect();
  // The image borrows the surface's memory, so it is built for each paint and not kept.
  QImage image(reinterpret_cast<const uchar*>(surface->bits()), surface->width(), surface->height(),
               surface->stride(), QImage::Format_ARGB32_Premultiplied);
  painter.drawImage(QPoint(0, 0), image, QRect(0, 0, page.right - page.left, page.bottom - page.top));
}

void ReaderWindow::resizeEvent(QResizeEvent*) {
  // In an 800 by 600 window the bar sits at x 200, y 570, and is 400 wide and 16 high.
  progress_->setGeometry(width() / 4, height() - 30, width() / 2, 16);
  if (host_.SetClientSize(width(), height())) update();
}

void ReaderWindow::keyPressEvent(QKeyEvent* event) {
  if (host_.IsOpening()) return;  // the players are the worker's until the open ends
  switch (event->key()) {
    case Qt::Key_Right: case Qt::Key_PageDown: case Qt::Key_Space:
      if (host_.GoTo(kGoNextPage, 0)) update();
      break;
    case Qt::Key_Left: case Qt::Key_PageUp:
      if (host_.GoTo(kGoPreviousPage, 0)) update();
      break;
    case Qt::Key_Home:
      if (host_.GoTo(kGoFirstPage, 0)) update();
      break;
    case Qt::Key_End:
      if (host_.GoTo(kGoLastPage, 0)) update();
      break;
    default:
      QWidget::keyPressEvent(event);
  }
}

void ReaderWindow::closeEvent(QCloseEvent* event) {
  // Comes before the read position is saved, because the players belong to the worker while an
  // open runs.
  host_.CancelOpen();
  QRect frame = frameGeometry();
  // QRect's right() and bottom() name the last pixel inside, while a RECT's edges lie one past it:
  // a frame at left 100 and 800 wide has right() 899 and is saved as 900.
  host_.Config().SaveWindowPosition(RECT{frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1});
  if (COstra* player = host_.CurrentPlayer()) player->SaveReadPosition();
  event->accept();
}

}  // namespace Qorin
