// The update dialog's notice page: the update server's page shown in a
// QWebEngineView, over HTTPS only and confined to the update server (any
// other link opens in the desktop's browser); or, where the web engine
// cannot run (no display it can use, no sandbox it may start), the page's
// address as a link, so the update goes on without it.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QWebEngineView;

namespace lumeno::launcher {

enum class NoticeViewKind { WebPage, Link };

// WebPage when the web engine can start in this process: Chromium ends the
// whole process rather than fail when it is run as root with its sandbox on.
NoticeViewKind usableNoticeViewKind();

// The page to show: `noticeUrl` from the manifest when it is an https
// address on the update server `updateHost` ("host" or "host:port"), else
// the server's fixed notice page "https://<host>/pc/lumeno/notice.htm".
QUrl noticePageAddress(const QString& noticeUrl, const QString& updateHost);

// True when `url` may be shown inside the dialog: https on `updateHost`.
bool isUpdateServerPage(const QUrl& url, const QString& updateHost);

class NoticeView : public QWidget {
  Q_OBJECT
 public:
  NoticeView(NoticeViewKind kind, const QString& updateHost, QWidget* parent = nullptr);

  void showPage(const QUrl& address);
  // Which form is on screen now: a page that failed to load or a web
  // engine that died falls back to the link.
  NoticeViewKind shownKind() const { return webView_ ? NoticeViewKind::WebPage : NoticeViewKind::Link; }
  const QUrl& address() const { return address_; }
  // The web view while it is shown, else null.
  QWebEngineView* webView() const { return webView_; }

 signals:
  // The page finished loading (true) or the view fell back to the link.
  void pageSettled(bool shown);

 private:
  void showLink();
  void resizeEvent(QResizeEvent* event) override;

  QString updateHost_;
  QUrl address_;
  QWebEngineView* webView_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace lumeno::launcher
