// The bulk downloader's window (see main_dlg.h).
#include "main_dlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "fetchery_skin.h"
#include "ui/close_over_dialogs.h"
#include "ui/qt_text.h"

namespace lumeno::fetchery {
namespace {

// Title-strip regions by x: drag up to 521, minimise between 522 and 542,
// close beyond.
constexpr int kDragRight = 521;
constexpr int kMinimiseLeft = 522;
constexpr int kCloseLeft = 542;

}  // namespace

CMainDlg::CMainDlg(PanelHost host) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setWindowTitle(ui::ToQString(kWindowCaption));
  setObjectName(QStringLiteral("fetchery"));
  setFixedSize(kWindowWidth, kWindowHeight);
  setWindowIcon(FetcheryIcon());
  if (!host.showError) host = DefaultPanelHost(this);
  panel_ = new DownloaderPanel(paths_, std::move(host), this);
  panel_->setGeometry(1, kTitleStripHeight, kWindowWidth - 2, kWindowHeight - kTitleStripHeight - 1);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  // The drawn close box and the window manager's close work while a message
  // box blocks the window, as they do without one.
  ui::HonourCloseUnderDialogs(this, ui::CloseControl{[this](QPoint screenPoint) {
                                                       return isVisible() && OverCloseBox(mapFromGlobal(screenPoint));
                                                     },
                                                     [this] { close(); }});
}

bool CMainDlg::OverCloseBox(QPoint at) const {
  return at.y() >= 0 && at.y() < kTitleStripHeight && at.x() > kCloseLeft && at.x() < width();
}

CMainDlg::~CMainDlg() { panel_->shutdown(); }

void CMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // The title strip, with the caption and the two boxes, is the skin's.
  painter.drawPixmap(QPoint(0, 0), FetcherySkin(), kSkinTitleStrip);
  painter.setPen(QColor(0x2b, 0x5c, 0x9e));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CMainDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (event->button() != Qt::LeftButton || at.y() >= kTitleStripHeight) return QWidget::mousePressEvent(event);
  if (at.x() <= kDragRight) {
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  } else if (at.x() > kMinimiseLeft && at.x() < kCloseLeft) {
    showMinimized();
  } else if (OverCloseBox(at)) {
    close();
  }
}

void CMainDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_) move(event->globalPosition().toPoint() - dragOffset_);
}

void CMainDlg::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// A running job is stopped (its transfer cancelled) and joined before the
// window goes; an open message box ends first.
void CMainDlg::closeEvent(QCloseEvent* event) {
  if (ui::PutCloseAfterDialogs(*this, *event)) return;
  panel_->shutdown();
  event->accept();
}

}  // namespace lumeno::fetchery
