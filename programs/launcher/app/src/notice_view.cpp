// The update dialog's notice page (see notice_view.h).
#include "launcher/notice_view.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QResizeEvent>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "platform/process.h"
#include "ui/web_engine_start.h"

namespace lumeno::launcher {

namespace {

QString authority(const QUrl& url) {
  const int port = url.port(443);
  return port == 443 ? url.host().toLower() : url.host().toLower() + u':' + QString::number(port);
}

// Parsing the setting as an https address puts it through the same rules, so "host" and "host:443"
// compare equal.
QString normalisedHost(const QString& updateHost) { return authority(QUrl(QStringLiteral("https://") + updateHost)); }

// Links leaving the update server go to the desktop's browser, never into
// the dialog; only web addresses are handed on.
void openOutside(const QUrl& url) {
  // Addresses of any other scheme, such as file or mailto, are dropped without a message.
  if (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"))
    openWithDesktop(url.toString(QUrl::FullyEncoded).toStdU16String());
}

// Test installations point the update server at a loopback server whose
// certificate is trusted through LUMENO_CA_FILE, as the update libraries
// trust it: exactly those certificates are accepted here too.
bool trustedByCaFile(const QWebEngineCertificateError& error) {
  const QByteArray file = qgetenv("LUMENO_CA_FILE");
  if (file.isEmpty() || error.certificateChain().isEmpty()) return false;
  const QList<QSslCertificate> trusted = QSslCertificate::fromPath(QString::fromLocal8Bit(file));
  // The chain starts with the server's own certificate, so that one must itself be in the file;
  // listing only its issuer does not match.
  return trusted.contains(error.certificateChain().first());
}

class ConfinedPage : public QWebEnginePage {
 public:
  ConfinedPage(const QString& updateHost, QObject* parent) : QWebEnginePage(parent), updateHost_(updateHost) {
    connect(this, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
      if (trustedByCaFile(error)) {
        error.acceptCertificate();
      } else {
        error.rejectCertificate();
      }
    });
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
    if (isUpdateServerPage(url, updateHost_)) return true;
    // Only a link clicked in the main frame is handed to the browser. Redirects, scripts and
    // embedded frames that leave the server are refused silently, so a page cannot open browser
    // windows by itself.
    if (isMainFrame && type == NavigationTypeLinkClicked) openOutside(url);
    return false;
  }
  // A link asking for a new window opens in the desktop's browser.
  QWebEnginePage* createWindow(WebWindowType) override {
    // The request carries no address, so a temporary page receives the navigation. Its first
    // address change reveals the target, which goes to the browser, and the page is then deleted.
    auto* outside = new QWebEnginePage(this);
    connect(outside, &QWebEnginePage::urlChanged, outside, [outside](const QUrl& url) {
      openOutside(url);
      outside->deleteLater();
    });
    return outside;
  }

 private:
  QString updateHost_;
};

}  // namespace

NoticeViewKind usableNoticeViewKind() {
  return lumeno::ui::WebEngineCanStart() ? NoticeViewKind::WebPage : NoticeViewKind::Link;
}

bool isUpdateServerPage(const QUrl& url, const QString& updateHost) {
  // The whole authority must match, so "update.test.other.test" or another port fails. An address
  // with a user name is refused even on the right host.
  return url.isValid() && url.scheme() == QStringLiteral("https") && url.userInfo().isEmpty() &&
         authority(url) == normalisedHost(updateHost);
}

QUrl noticePageAddress(const QString& noticeUrl, const QString& updateHost) {
  // Strict parsing makes a malformed address invalid, so it falls back to the fixed page instead
  // of being repaired.
  const QUrl given(noticeUrl, QUrl::StrictMode);
  if (!noticeUrl.isEmpty() && isUpdateServerPage(given, updateHost)) return given;
  return QUrl(QStringLiteral("https://") + updateHost + QStringLiteral("/pc/lumeno/notice.htm"));
}

NoticeView::NoticeView(NoticeViewKind kind, const QString& updateHost, QWidget* parent)
    : QWidget(parent), updateHost_(updateHost) {
  if (kind == NoticeViewKind::WebPage) {
    webView_ = new QWebEngineView(this);
    webView_->setPage(new ConfinedPage(updateHost_, webView_));
    webView_->setContextMenuPolicy(Qt::NoContextMenu);
    // This runs for every load in the view, so a link followed inside the page that fails to load
    // also brings up the fallback.
    connect(webView_, &QWebEngineView::loadFinished, this, [this](bool ok) {
      if (ok) {
        emit pageSettled(true);
      } else {
        showLink();
      }
    });
    connect(webView_->page(), &QWebEnginePage::renderProcessTerminated, this, [this] { showLink(); });
  } else {
    // No address is set yet, so this only creates an empty label and emits nothing; showPage fills
    // it in.
    showLink();
  }
}

void NoticeView::showPage(const QUrl& address) {
  // Stored before loading, because showLink builds its text from address_ when the load fails
  // later.
  address_ = address;
  if (webView_) {
    webView_->load(address);
  } else {
    showLink();
  }
}

void NoticeView::showLink() {
  if (webView_) {
    webView_->hide();
    // This can run inside a signal of the view or its page, so deletion waits for the event loop.
    // Clearing the pointer at once makes shownKind and resizeEvent treat the view as gone, and
    // nothing creates it again.
    webView_->deleteLater();
    webView_ = nullptr;
  }
  if (!link_) {
    link_ = new QLabel(this);
    link_->setWordWrap(true);
    link_->setAlignment(Qt::AlignCenter);
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link_->setOpenExternalLinks(false);
    link_->setAutoFillBackground(true);
    connect(link_, &QLabel::linkActivated, this, [](const QString& url) { openOutside(QUrl(url)); });
    // The label may be created long after the last resize, so it takes the current size here.
    link_->setGeometry(rect());
    link_->show();
  }
  const QString shown = address_.toString(QUrl::FullyEncoded);
  // The label reads rich text, so the address is escaped both as attribute and as text: "?a=1&b=2"
  // becomes "?a=1&amp;b=2".
  link_->setText(shown.isEmpty()
                     ? QString()
                     : QStringLiteral("<a href=\"%1\">%2</a>").arg(shown.toHtmlEscaped(), shown.toHtmlEscaped()));
  if (!address_.isEmpty()) emit pageSettled(false);
}

void NoticeView::resizeEvent(QResizeEvent* event) {
  // There is no layout, so whichever child exists is sized by hand to fill the widget.
  if (webView_) webView_->setGeometry(rect());
  if (link_) link_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace lumeno::launcher
