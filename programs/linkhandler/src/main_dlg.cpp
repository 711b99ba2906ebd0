// The link handler's window: see main_dlg.h.
#include "main_dlg.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/text.h"
#include "ui/qt_text.h"
#include "ui/unattended.h"

namespace lumeno::linkhandler {
namespace {

using lumeno::ui::ToQString;

// The dialog's layout in dialog units, converted at the 8-point dialog
// font's base units (6 x 13 pixels per 4 x 8 units).
int horizontalPixels(int units) { return units * 6 / 4; }
int verticalPixels(int units) { return units * 13 / 8; }

void showMessageBox(QWidget* owner, const QString& text) {
  ui::ShowMessageOrReport(owner, QString(), text);
}

}  // namespace

CMainDlg::CMainDlg(std::u16string link, LinkHandlerHost& host, StoreHosts hosts, MessagePresenter showMessage)
    : link_(std::move(link)),
      host_(host),
      hosts_(std::move(hosts)),
      showMessage_(showMessage ? std::move(showMessage) : MessagePresenter(showMessageBox)) {
  setWindowTitle(QStringLiteral("VantiroShelfProtocolHandler"));
  setFixedSize(horizontalPixels(187), verticalPixels(98));
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setGeometry(horizontalPixels(130), verticalPixels(7), horizontalPixels(50), verticalPixels(14));
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, [this] { done(IDOK); });
  report_ = new QPlainTextEdit(this);
  report_->setReadOnly(true);
  report_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  report_->setGeometry(horizontalPixels(7), verticalPixels(25), horizontalPixels(173), verticalPixels(66));
}

CMainDlg::~CMainDlg() {
  if (worker_.joinable()) worker_.join();
}

void CMainDlg::start() { QCoreApplication::postEvent(this, new QEvent(kDispatchLinkEvent)); }

bool CMainDlg::event(QEvent* event) {
  if (event->type() == kDispatchLinkEvent) {
    dispatchLink();
    return true;
  }
  if (event->type() == kLinkHandledEvent) {
    worker_.join();
    finishLink(*outcome_);
    return true;
  }
  return QDialog::event(event);
}

// The store is asked off the window's thread; the worker touches no widget.
void CMainDlg::dispatchLink() {
  worker_ = std::thread([this] {
    outcome_ = LinkDispatcher(host_, hosts_).dispatchLink(link_);
    QCoreApplication::postEvent(this, new QEvent(kLinkHandledEvent));
  });
}

void CMainDlg::finishLink(const LinkOutcome& outcome) {
  for (const std::u16string& message : outcome.messages) showMessage_(this, ToQString(message));
  if (!outcome.report) {
    QCoreApplication::exit(0);  // closed during creation: never shown
    return;
  }
  report_->setPlainText(ToQString(*outcome.report).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  show();
}

void CMainDlg::done(int result) {
  // Closing the window (Escape or the title bar) is the cancel button.
  const int code = result == QDialog::Rejected ? IDCANCEL : result;
  QDialog::done(code);
  QCoreApplication::exit(code);
}

}  // namespace lumeno::linkhandler
