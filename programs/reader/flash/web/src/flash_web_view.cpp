// The reader's Flash window over a web view running Ruffle; see
// flash_web_view.h.
#include "reader_flash_web/flash_web_view.h"

#include <algorithm>
#include <utility>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "platform/text.h"
#include "reader_flash/flash_movie_reader.h"

// The page is a resource of this static library, which the linker keeps
// only when something names it (and the macro works outside namespaces).
static void initFlashPageResource() { Q_INIT_RESOURCE(flash_player); }

namespace Qorin {
namespace {

const QByteArray kScheme = QByteArrayLiteral("lumeno-flash");
const QString kPageUrl = QStringLiteral("lumeno-flash://player/index.html");
const QString kMoviePath = QStringLiteral("/movie/");
const QString kRufflePath = QStringLiteral("/ruffle/");

QString jsString(const QString& text) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Only the private scheme and the in-memory workers Ruffle makes reach the
// network stack; anything else (http, file, ...) is blocked.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const QString scheme = info.requestUrl().scheme();
    if (scheme != QLatin1String(kScheme) && scheme != QLatin1String("blob") && scheme != QLatin1String("data"))
      info.block(true);
  }
};

}  // namespace

// Serves the player page, Ruffle's files (plain names inside its folder)
// and the current movies: the one played and the book's others beside it,
// by name below the movie's own address; every other address fails.
class FlashSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit FlashSchemeHandler(QString ruffleFolder) : ruffleFolder_(std::move(ruffleFolder)) {}

  // The address the movies of `generation` lie under.
  static QString MovieFolder(int generation) { return kMoviePath + QString::number(generation) + u'/'; }

  void SetMovies(int generation, const FlashMovie& movie, const std::u16string& name) {
    movieFolder_ = MovieFolder(generation);
    movies_ = movie.neighbours;
    movies_.insert(movies_.begin(), FlashMovieFile{name, movie.bytes});
  }

  void requestStarted(QWebEngineUrlRequestJob* job) override {
    const QUrl url = job->requestUrl();
    const QString path = url.path();
    QByteArray bytes;
    QByteArray type;
    if (url.host() != QLatin1String("player")) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    if (path == QLatin1String("/index.html")) {
      QFile page(QStringLiteral(":/reader_flash/flash_player.html"));
      if (!page.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::RequestFailed);
      bytes = page.readAll();
      type = "text/html";
    } else if (!movieFolder_.isEmpty() && path.startsWith(movieFolder_)) {
      const FlashMovieFile* movie = Movie(path.mid(movieFolder_.size()).toStdU16String());
      if (!movie || movie->bytes.empty()) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      bytes = QByteArray(movie->bytes.data(), qsizetype(movie->bytes.size()));
      type = "application/x-shockwave-flash";
    } else if (path.startsWith(kRufflePath)) {
      const QString name = path.mid(kRufflePath.size());
      if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      QFile file(QDir(ruffleFolder_).filePath(name));
      if (!file.open(QIODevice::ReadOnly)) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      bytes = file.readAll();
      type = name.endsWith(QLatin1String(".wasm")) ? "application/wasm" : "text/javascript";
    } else {
      return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(type, buffer);
  }

 private:
  // The movie of that name, in any case (the book's movies lay in a folder
  // that ignores case); the first one named wins.
  const FlashMovieFile* Movie(const std::u16string& name) const {
    for (const FlashMovieFile& movie : movies_)
      if (lumeno::equalsIgnoreCase(movie.name, name)) return &movie;
    return nullptr;
  }

  QString ruffleFolder_;
  QString movieFolder_;
  std::vector<FlashMovieFile> movies_;
};

// The page of the player: it hears the page's reports, opens no windows
// and stays on the player page.
class FlashPlayerPage : public QWebEnginePage {
 public:
  FlashPlayerPage(QWebEngineProfile* profile, FlashWebView* view) : QWebEnginePage(profile), view_(view) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
    if (message.startsWith(QLatin1String("lumeno-flash:"))) view_->PageMessage(message.mid(13));
  }
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return isMainFrame && url == QUrl(kPageUrl);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

 private:
  FlashWebView* view_;
};

void RegisterFlashScheme() {
  if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme) return;
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Not a local scheme: the engine treats those like files, which the
  // page may not reach.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

FlashWebView::FlashWebView(const QString& ruffleFolder, QWidget* mainWindow, std::function<QPoint()> pageOrigin)
    : mainWindow_(mainWindow),
      pageOrigin_(std::move(pageOrigin)),
      window_(new QWidget(mainWindow)),
      scheme_(std::make_unique<FlashSchemeHandler>(ruffleFolder)) {
  window_->setCursor(Qt::PointingHandCursor);
  window_->hide();
  initFlashPageResource();
  time_.start();
}

FlashWebView::~FlashWebView() {
  // The view and its page go before the profile (a child of this object)
  // and the profile's scheme handler.
  delete window_;
  delete page_;
}

void FlashWebView::PlaceWindow(const RECT& rect) {
  if (!window_) return;
  const QPoint origin = pageOrigin_ ? pageOrigin_() : QPoint();
  window_->setGeometry(origin.x() + rect.left, origin.y() + rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void FlashWebView::ShowWindow(bool show) {
  if (!window_) return;
  window_->setVisible(show);
  if (show) window_->raise();
}

bool FlashWebView::IsWindowVisible() const { return window_ && window_->isVisible(); }

bool FlashWebView::CreateControl(const RECT& rect) {
  if (web_) return true;
  if (!window_) return false;
  // A private profile: nothing of the movies is kept on disk.
  auto* profile = new QWebEngineProfile(this);
  profile->installUrlSchemeHandler(kScheme, scheme_.get());
  profile->setUrlRequestInterceptor(new LocalOnly(profile));
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  web_ = new QWebEngineView(window_);
  page_ = new FlashPlayerPage(profile, this);
  web_->setPage(page_);
  web_->setContextMenuPolicy(Qt::NoContextMenu);
  web_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  connect(web_, &QWebEngineView::loadFinished, this, [this](bool ok) {
    pageReady_ = ok;
    if (!ok) return;
    for (const QString& script : std::exchange(pendingScripts_, {})) page_->runJavaScript(script);
  });
  web_->load(QUrl(kPageUrl));
  web_->show();
  // Keys and clicks reach the engine's own child widget.
  web_->installEventFilter(this);
  if (QWidget* proxy = web_->focusProxy()) proxy->installEventFilter(this);
  return true;
}

bool FlashWebView::HasControlWindow() const { return web_ != nullptr; }

void FlashWebView::MoveControl(const RECT& rect) {
  if (web_) web_->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void FlashWebView::ShowControl(bool show) {
  if (web_) web_->setVisible(show);
}

void FlashWebView::PutMovie(const FlashMovie& movie) {
  ++generation_;
  const size_t slash = movie.file.find_last_of(u"/\\");
  const std::u16string name = slash == std::u16string::npos ? movie.file : movie.file.substr(slash + 1);
  movieName_ = name.empty() ? u"movie.swf" : name;
  scheme_->SetMovies(generation_, movie, movieName_);
  movieKnown_ = false;
  movieEmpty_ = movie.bytes.empty();
  clock_.SetMovie(ReadFlashMovie(movie.bytes).value_or(FlashMovieFacts{}));
  LoadCurrentMovie(true);
}

void FlashWebView::LoadCurrentMovie(bool playing) {
  if (seekTimer_) killTimer(std::exchange(seekTimer_, 0));
  clock_.Restart(time_.elapsed(), playing);
  // Without a movie (none found, or a damaged one) the window stays empty.
  const QString url =
      movieEmpty_ ? QString()
                  : QStringLiteral("lumeno-flash://player") + FlashSchemeHandler::MovieFolder(generation_) +
                        QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdU16String(movieName_)));
  RunScript(QStringLiteral("lumenoLoad(%1, %2)").arg(jsString(url), playing ? "true" : "false"));
}

int32_t FlashWebView::FrameNum() { return clock_.Frame(time_.elapsed()); }

void FlashWebView::PutFrameNum(int32_t frame) {
  const bool playing = clock_.Playing(time_.elapsed());
  LoadCurrentMovie(true);
  const int64_t wait = clock_.TimeToFrame(std::clamp(frame, 1, std::max(1, clock_.TotalFrames())));
  if (wait == 0) {
    if (!playing) StopPlay();
    return;
  }
  if (!playing) seekTimer_ = startTimer(int(std::min<int64_t>(wait, 600000)), Qt::PreciseTimer);
}

void FlashWebView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != seekTimer_) return QObject::timerEvent(event);
  killTimer(std::exchange(seekTimer_, 0));
  StopPlay();
}

void FlashWebView::Play() {
  clock_.Play(time_.elapsed());
  RunScript(QStringLiteral("lumenoPlay()"));
}

void FlashWebView::Rewind() { LoadCurrentMovie(clock_.Playing(time_.elapsed())); }

int32_t FlashWebView::TotalFrames() { return clock_.TotalFrames(); }

void FlashWebView::StopPlay() {
  if (seekTimer_) killTimer(std::exchange(seekTimer_, 0));
  clock_.Stop(time_.elapsed());
  RunScript(QStringLiteral("lumenoPause()"));
}

bool FlashWebView::IsPlaying() { return clock_.Playing(time_.elapsed()); }

QImage FlashWebView::GrabMovie() {
  QWidget* shown = web_ ? static_cast<QWidget*>(web_) : window_.data();
  return shown ? shown->grab().toImage() : QImage();
}

void FlashWebView::PageMessage(const QString& message) {
  const qsizetype space = message.indexOf(u' ');
  const QString kind = message.left(space);
  if (kind != QLatin1String("meta")) return;
  movieKnown_ = true;
}

void FlashWebView::RunScript(const QString& script) {
  if (!page_) return;
  if (pageReady_)
    page_->runJavaScript(script);
  else
    pendingScripts_.append(script);
}

bool FlashWebView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded && watched == web_) {
    // The engine makes its drawing widget late; it gets the filter too.
    if (QWidget* proxy = web_->focusProxy()) proxy->installEventFilter(this);
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    if (spaceKey_) spaceKey_();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
    return true;
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // The main window hears it as a release with no position.
    if (mainWindow_) {
      QCoreApplication::postEvent(mainWindow_, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(0, 0), QPointF(0, 0),
                                                        Qt::RightButton, Qt::NoButton, Qt::NoModifier));
    }
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace Qorin
