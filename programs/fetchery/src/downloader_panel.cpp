// The bulk downloader's panel (see downloader_panel.h).
#include "downloader_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>

#include "fetchery/local_books.h"
#include "fetchery_skin.h"
#include "platform/text.h"
#include "runenv/store_host_settings.h"
#include "shelf/store_failure.h"
#include "skin_push_button.h"
#include "storebook/book_kinds.h"
#include "ui/qt_text.h"
#include "ui/store_messages.h"
#include "ui/window_tasks.h"
#include "webbit/webbit.h"

namespace lumeno::fetchery {
namespace {

using lumeno::ui::ToQString;


// The tab strip, in panel coordinates (the window's (9, 51) below its
// 26-pixel title strip and 1-pixel frame).
constexpr int kTabLeft = 8;
constexpr int kTabTop = 25;
constexpr int kTabWidth = 86;
// One pixel more than the width, which leaves a gap between tabs that belongs to neither: tab 2
// starts at 8 + 2 * 87 = 182 and ends before 268, and tab 3 starts at 269.
constexpr int kTabPitch = 87;
constexpr int kTabHeight = 23;

SkinPushButton* makeButton(QWidget* parent, const QString& text, QRect geometry) {
  auto* button = new SkinPushButton(text, parent);
  button->setGeometry(geometry);
  return button;
}

// What a person is told of a store that asked for a later try, or whose
// server failed: the request was tried again and may well pass later; a
// store that refused is told by each request in its own words.
QString storeTroubleText(DownloadOutcome outcome) {
  // Outcomes other than these two give an empty text, so a caller has to sort out refusals,
  // cancellations and unreachable stores itself.
  if (outcome == DownloadOutcome::StoreBusy) return ToQString(shelf::storeFailureText(shelf::StoreFailure::Busy));
  if (outcome == DownloadOutcome::StoreFailed)
    return ToQString(shelf::storeFailureText(shelf::StoreFailure::ServerFailed));
  return {};
}

// What a person is told when a list did not come; nothing for a cancelled
// one (a newer list took its place) or a refused reply (shown empty).
QString listFailureText(const RequestFailure& failure) {
  // The order of the tests matters: silent outcomes leave first, then those where the store did
  // answer, so the switch on the transfer's error code is reached just for a store that was not
  // reached.
  const DownloadOutcome outcome = FailureOutcome(failure);
  if (outcome == DownloadOutcome::Cancelled || outcome == DownloadOutcome::StoreRefused) return {};
  if (outcome != DownloadOutcome::StoreUnreached) return storeTroubleText(outcome);
  switch (failure.error) {
    case QUVOWEBBIT_ERROR_TIMEOUT:
      return QStringLiteral("목록을 받는 시간이 초과되었습니다. 잠시 후 다시 시도해 주세요.");
    case QUVOWEBBIT_ERROR_RESPONSE_TOO_LARGE:
      return QStringLiteral("목록이 너무 커서 받지 못하였습니다.");
    default:
      return QStringLiteral("목록을 받지 못하였습니다. 네트워크 연결을 확인해 주세요.");
  }
}

// What a person is told when the log-in did not go through: a store that
// never answered, or asked for a later try, refused no password.
QString loginFailureText(const RequestFailure& failure) {
  // Anything not named here, a cancelled request included, ends up with the unreachable text, so
  // `login` tests for `Cancelled` before it shows the result.
  const DownloadOutcome outcome = FailureOutcome(failure);
  if (outcome == DownloadOutcome::StoreRefused) return QStringLiteral("로그인에 실패하였습니다.");
  if (outcome == DownloadOutcome::StoreBusy || outcome == DownloadOutcome::StoreFailed)
    return storeTroubleText(outcome);
  return ui::StoreUnreachableText();
}

// What a person is told while the store keeps a request waiting.
QString storeWaitText(int seconds) {
  return QStringLiteral("스토어가 혼잡합니다. %1초 뒤 다시 시도합니다.").arg(seconds);
}

// A note in the panel's top right corner, above the tabs.
void drawCornerNote(QPainter& painter, const QString& note) {
  painter.setPen(QColor(0x55, 0x55, 0x55));
  painter.drawText(QRect(8, 4, 546, 18), Qt::AlignRight, note);
}

}  // namespace

// The job's reports, posted to the panel's thread.
class DownloaderPanel::JobReports : public JobListener {
 public:
  // The job calls these methods on its own thread, where widgets must not be touched. Each one
  // therefore turns its arguments into values the posted task owns, and the task does the widget
  // work; a captured reference to `title` or `log` could outlive its string.
  explicit JobReports(DownloaderPanel& panel) : panel_(panel) {}

  void bookStarted(const std::u16string& title) override {
    post([this, text = ToQString(title)] { panel_.bookTitle_->setText(text); });
  }
  void bookProgress(int64_t total, int64_t done) override {
    // A known total resizes the bar just when it differs from the current maximum. A report of
    // (1000, 250) gives the range 0 to 1000 and the value 250; (0, 0) puts the bar back to 0 for
    // the next book. Without a total, `done` is capped at the maximum left from before.
    post([this, total, done] {
      if (total > 0 && total != panel_.bookBar_->maximum()) panel_.bookBar_->setRange(0, static_cast<int>(total));
      if (total == 0 && done == 0) panel_.bookBar_->setValue(0);
      else panel_.bookBar_->setValue(static_cast<int>(std::min<int64_t>(done, panel_.bookBar_->maximum())));
    });
  }
  void overallProgress(int done, int count) override {
    post([this, done, count] {
      // A `QProgressBar` with the range 0 to 0 turns into an endless busy indicator, so the
      // maximum is kept at 1 or more.
      panel_.overallBar_->setRange(0, std::max(count, 1));
      panel_.overallBar_->setValue(done);
    });
  }
  void logChanged(const std::u16string& log) override {
    post([this, text = ToQString(log)] {
      // The report carries the whole log, not the new line, so the text is replaced. That resets
      // the view, hence the scroll back to the end.
      panel_.log_->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
      panel_.log_->verticalScrollBar()->setValue(panel_.log_->verticalScrollBar()->maximum());
    });
  }
  void jobEnded() override {
    post([this] { panel_.jobEnded(); });
  }

 private:
  void post(std::function<void()> task) { ui::RunOnWindowThread(&panel_, std::move(task)); }
  DownloaderPanel& panel_;
};

// The panel shows errors and opens pages through these two functions alone, so another host can
// take them over without any dialog. `owner` is held as a bare pointer and has to outlive the
// host.
PanelHost DefaultPanelHost(QWidget* owner) {
  return {[owner](const QString& caption, const QString& text) { QMessageBox::critical(owner, caption, text); },
          [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); }};
}

// Builds the log-in controls alone; the list and progress controls stay null until `setView` first
// needs them, which is why other methods test `list_` and `log_`. `reports_` is made while the
// panel is still being constructed, which works because `JobReports` merely stores the reference.
DownloaderPanel::DownloaderPanel(const DownloaderPaths& paths, PanelHost host, QWidget* parent)
    : QWidget(parent),
      paths_(paths),
      host_(std::move(host)),
      settings_(readLoginSettings()),
      device_(paths.installFolder()),
      reports_(std::make_unique<JobReports>(*this)) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  createLoginControls();
  waitNote_ = new QLabel(this);
  waitNote_->setObjectName(QStringLiteral("storeWait"));
  waitNote_->setAlignment(Qt::AlignCenter);
  waitNote_->setStyleSheet(QStringLiteral("background: #fff8e1; border: 1px solid #e0b84c; color: #333333;"));
  waitNote_->hide();
  waitPoll_ = new QTimer(this);
  // The timer is not started here. `runRequest` and `beginJob` start it, and `showStoreWait` stops
  // it once neither a request nor a job is running.
  waitPoll_->setInterval(200);
  connect(waitPoll_, &QTimer::timeout, this, [this] { showStoreWait(); });
}

DownloaderPanel::~DownloaderPanel() { shutdown(); }

// Ends the background work while the members it uses still exist. The job is joined even if
// `jobEnded` has joined it before, so `TransferJob::join` has to bear a second call.
void DownloaderPanel::shutdown() {
  if (job_) {
    job_->stop();
    job_->join();
  }
  // All requests are asked to stop and the store's current one is cancelled before `clear()`,
  // because destroying a `jthread` joins it, and that wait blocks the calling thread.
  for (auto& [number, request] : requests_) request.request_stop();
  if (!requests_.empty()) store_.cancelRequest();
  requests_.clear();
}

QString DownloaderPanel::logText() const { return log_ ? log_->toPlainText() : QString(); }

// ---- views -----------------------------------------------------------------

void DownloaderPanel::createLoginControls() {
  site_ = new QComboBox(this);
  site_->setObjectName(QStringLiteral("site"));
  site_->addItem(QStringLiteral("vantiro"));
  site_->setGeometry(181, 150, 200, 24);
  userId_ = new QLineEdit(ToQString(settings_.lastId), this);
  userId_->setObjectName(QStringLiteral("userId"));
  userId_->setProperty("controlId", 10010);
  userId_->setGeometry(181, 182, 200, 24);
  userId_->setPlaceholderText(QStringLiteral("아이디"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("password"));
  password_->setProperty("controlId", 10011);
  password_->setEchoMode(QLineEdit::Password);
  password_->setGeometry(181, 214, 200, 24);
  password_->setPlaceholderText(QStringLiteral("비밀번호"));
  rememberId_ = new QCheckBox(QStringLiteral("아이디 저장"), this);
  rememberId_->setChecked(settings_.rememberId);
  rememberId_->setGeometry(181, 244, 200, 22);
  loginButton_ = makeButton(this, QStringLiteral("로그인"), QRect(181, 272, 200, 30));
  loginButton_->setObjectName(QStringLiteral("loginButton"));
  // Enter in the id field moves on to the password, and Enter there does the same as the button.
  // Both go through `onAction`, so the busy check covers the keyboard as well.
  connect(userId_, &QLineEdit::returnPressed, password_, [this] { password_->setFocus(); });
  connect(password_, &QLineEdit::returnPressed, this, [this] { onAction(); });
  connect(loginButton_, &QAbstractButton::clicked, this, [this] { onAction(); });
}

void DownloaderPanel::createListControls() {
  unfinishedButton_ = makeButton(this, QStringLiteral("미완료 선택"), QRect(8, 54, 88, 26));
  selectAllButton_ = makeButton(this, QStringLiteral("전체 선택"), QRect(100, 54, 80, 26));
  selectAllButton_->setObjectName(QStringLiteral("selectAllButton"));
  const char* filterNames[] = {"전체", "전자책", "독점연재"};
  const QRect filterPlaces[] = {{186, 56, 52, 22}, {240, 56, 64, 22}, {306, 56, 82, 22}};
  for (int i = 0; i < 3; ++i) {
    filters_[i] = new QRadioButton(QString::fromUtf8(filterNames[i]), this);
    filters_[i]->setGeometry(filterPlaces[i]);
    // Button i sends `kFilterAll + i`, and `onFilter` subtracts `kFilterAll` again to find the
    // button, so the captions must stay in the order of the filter constants. `clicked` is used
    // because, unlike `toggled`, it does not fire on `setChecked` from code.
    connect(filters_[i], &QRadioButton::clicked, this, [this, i] { onFilter(kFilterAll + i); });
  }
  filters_[0]->setChecked(true);
  copyButton_ = makeButton(this, QStringLiteral("618복사"), QRect(390, 54, 74, 26));
  downloadButton_ = makeButton(this, QStringLiteral("다운로드"), QRect(468, 54, 86, 26));
  downloadButton_->setObjectName(QStringLiteral("downloadButton"));
  connect(unfinishedButton_, &QAbstractButton::clicked, this, [this] { selectUnfinished(); });
  connect(selectAllButton_, &QAbstractButton::clicked, this, [this] { selectAll(); });
  connect(copyButton_, &QAbstractButton::clicked, this, [this] { startCopy(); });
  connect(downloadButton_, &QAbstractButton::clicked, this, [this] { onAction(); });

  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("productList"));
  list_->setGeometry(8, 84, 546, 282);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({QStringLiteral("구매일"), QStringLiteral("제목"), QStringLiteral("종류"),
                          QStringLiteral("저자"), QStringLiteral("완료")});
  const int widths[] = {104, 236, 48, 100, 38};
  for (int column = 0; column < 5; ++column) list_->setColumnWidth(column, widths[column]);
  list_->header()->setSectionsClickable(true);
  list_->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; "
                                      "border-bottom: 1px solid #d8d8d8; }"));
  // The widget's own sorting stays off: it would compare the cell texts, while `sortByColumn`
  // compares the product entries behind the lines.
  connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { sortByColumn(column); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { onListDoubleClick(item); });

  adultLink_ = new QLabel(QStringLiteral("<a href=\"adult\">[성인인증받기]</a>"), this);
  adultLink_->setGeometry(438, 408, 116, 18);
  connect(adultLink_, &QLabel::linkActivated, this, [this] {
    host_.openUrl(QStringLiteral("https://%1/member/adult_check.asp").arg(ToQString(storeWebHost())));
  });
}

void DownloaderPanel::createProgressControls() {
  bookTitle_ = new QLabel(this);
  bookTitle_->setGeometry(8, 28, 546, 20);
  bookBar_ = new QProgressBar(this);
  bookBar_->setGeometry(8, 52, 546, 16);
  bookBar_->setTextVisible(false);
  overallBar_ = new QProgressBar(this);
  overallBar_->setObjectName(QStringLiteral("overallBar"));
  overallBar_->setGeometry(8, 74, 546, 16);
  // Shows finished books against the job's size, such as "2 / 3".
  overallBar_->setFormat(QStringLiteral("%v / %m"));
  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("jobLog"));
  log_->setReadOnly(true);
  log_->setGeometry(8, 98, 546, 284);
  stopButton_ = makeButton(this, QStringLiteral("중지"), QRect(374, 392, 88, 28));
  backButton_ = makeButton(this, QStringLiteral("목록으로"), QRect(466, 392, 88, 28));
  backButton_->setObjectName(QStringLiteral("backButton"));
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  // Both buttons lead to `onAction`, which decides by the view and not by the button. What keeps
  // the back button from stopping a running job is that `beginJob` disables it until `jobEnded`.
  connect(stopButton_, &QAbstractButton::clicked, this, [this] { onAction(); });
  connect(backButton_, &QAbstractButton::clicked, this, [this] { onAction(); });
}

// Switches views by showing and hiding controls, creating a view's controls on its first use.
// Callers rely on this: `beginJob` touches `log_` and `login` fills `list_` right after calling
// it.
void DownloaderPanel::setView(PanelView view) {
  view_ = view;
  const bool login = view == PanelView::Login;
  const bool list = view == PanelView::List;
  // Downloading, Copying and Finished share one set of controls, so the log stays readable after
  // the job ends.
  const bool progress = !login && !list;
  for (QWidget* control : std::initializer_list<QWidget*>{site_, userId_, password_, rememberId_, loginButton_})
    control->setVisible(login);
  if (list && !list_) createListControls();
  if (progress && !log_) createProgressControls();
  if (list_) {
    for (QWidget* control : std::initializer_list<QWidget*>{unfinishedButton_, selectAllButton_, downloadButton_, list_})
      control->setVisible(list);
    // The copy button, the filters and the adult link are left out of the loop above because they
    // depend on the tab as well as the view.
    refreshListControls();
  }
  if (log_) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{bookTitle_, bookBar_, overallBar_, log_, stopButton_, backButton_})
      control->setVisible(progress);
  }
  // The note's place depends on the view, so a note still showing has to move along.
  if (waitNote_->isVisible()) placeWaitNote();
  update();
}

// `currentTab_` counts the store's tabs, not the shown ones. For a device tab the fixed name is
// returned, whatever the store's spelling, so that comparisons with `kDeviceTabName` hold for both
// device tabs.
std::u16string DownloaderPanel::currentTabName() const {
  if (store_.isDeviceTab(currentTab_)) return std::u16string(kDeviceTabName);
  return store_.tabName(store_.shownTab(currentTab_));
}

// The device-copy button and the filters belong to some tabs only; the
// adult link to some tabs for members without the adult check.
void DownloaderPanel::refreshListControls() {
  if (!list_) return;
  const bool list = view_ == PanelView::List;
  const std::u16string name = currentTabName();
  const bool device = name == kDeviceTabName;
  copyButton_->setVisible(list && (device || name == u"연재"));
  for (QRadioButton* filter : filters_) filter->setVisible(list && device);
  const bool adultTab = name == u"전자책" || name == u"대여" || device;
  adultLink_->setVisible(list && adultTab && !store_.isAdult());
}

// ---- actions ---------------------------------------------------------------

void DownloaderPanel::onAction() {
  // A log-in that waits for a busy store gives way to a new one.
  if (busy_ && !(view_ == PanelView::Login && waitSeconds_ > 0)) return;
  // One entry point serves log-in, download, stop and back; the current view picks the action.
  // While a request runs the call is dropped, except for a log-in that is counting down to a
  // retry, which `login` then replaces.
  switch (view_) {
    case PanelView::Login:
      login();
      break;
    case PanelView::List:
      startDownload();
      break;
    case PanelView::Downloading:
    case PanelView::Copying:
      stop();
      break;
    case PanelView::Finished:
      showListView();
      break;
  }
}

// Runs `work` on its own thread; the function it returns is then run on the window's thread, where
// it may use widgets. A new request replaces those still running: they are told to stop, and their
// answers are dropped even if they arrive.
void DownloaderPanel::runRequest(std::function<std::function<void()>(std::stop_token, uint64_t)> work) {
  if (!requests_.empty()) {
    for (auto& [number, request] : requests_) request.request_stop();
    store_.cancelRequest();
  }
  busy_ = true;
  setCursor(Qt::WaitCursor);
  waitPoll_->start();
  update();
  const int number = ++lastRequest_;
  // Taken on the window's thread after the cancel and before the new thread starts, so the
  // ticket's place in the order of requests does not depend on when that thread gets to run.
  const uint64_t ticket = store_.requestTicket();
  requests_.emplace(number, std::jthread([this, number, ticket, work = std::move(work)](std::stop_token stop) {
    auto apply = work(stop, ticket);
    ui::RunOnWindowThread(this, [this, number, apply = std::move(apply)] {
      // Comes before the number check so that a replaced request's thread is cleared away too. If
      // request 4 ends after 5 has started, its thread is joined, but its answer is discarded and
      // the panel stays busy for 5.
      requestEnded(number);
      if (number != lastRequest_) return;
      busy_ = false;
      unsetCursor();
      showStoreWait();
      // Asked before the answer is applied: a message box the answer shows
      // paints the panel already without the loading note.
      update();
      apply();
    });
  }));
}

void DownloaderPanel::showStoreWait() {
  // A running job counts just in its two views: `job_` is kept after the job ends, so the pointer
  // alone says nothing about work under way.
  const bool running = busy_ || (job_ && (view_ == PanelView::Downloading || view_ == PanelView::Copying));
  if (!running) waitPoll_->stop();
  const int seconds = running ? store_.retryWaitSeconds() : 0;
  // The timer asks five times a second while the figure counts whole seconds, so most calls end
  // here without touching the note. `waitSeconds_` is also what lets `onAction` start a new log-in
  // during a wait.
  if (seconds == waitSeconds_) return;
  waitSeconds_ = seconds;
  if (seconds <= 0) {
    waitNote_->hide();
    return;
  }
  waitNote_->setText(storeWaitText(seconds));
  placeWaitNote();
  waitNote_->show();
  waitNote_->raise();
}

// Where the view's own content would be: under the log-in's fields, over
// the product list, over the job's log.
void DownloaderPanel::placeWaitNote() {
  const QRect area = view_ == PanelView::Login ? QRect(8, 306, 546, 40)
                     : view_ == PanelView::List ? QRect(8, 84, 546, 282)
                                                 : QRect(8, 98, 546, 284);
  const int textWidth = waitNote_->fontMetrics().horizontalAdvance(waitNote_->text());
  // The text gets 32 pixels of margin, then at least 320 and at most the area's width: a text of
  // 250 gives 320, one of 400 gives 432, and one of 600 is held at 546.
  QRect note(0, 0, std::min(std::max(textWidth + 32, 320), area.width()), 36);
  note.moveCenter(area.center());
  waitNote_->setGeometry(note);
}

// The thread has handed over its answer and is ending.
void DownloaderPanel::requestEnded(int number) {
  // Must run on the window's thread, since a thread cannot join itself. The wait is short, as
  // handing over the answer was the thread's last step. A number no longer in the map, as after
  // `shutdown`, is ignored.
  const auto request = requests_.find(number);
  if (request == requests_.end()) return;
  request->second.join();
  requests_.erase(request);
}

void DownloaderPanel::login() {
  // All fields are read here and captured by value, because the request's thread may not touch
  // widgets.
  const std::u16string site = site_->currentText().toStdU16String();
  const std::u16string id(trim(std::u16string_view(userId_->text().toStdU16String())));
  settings_.rememberId = rememberId_->isChecked();
  // The setting is saved before anything is checked, so the id is remembered even when the log-in
  // fails; with the box unticked, an id stored earlier is overwritten with nothing.
  settings_.lastId = settings_.rememberId ? id : std::u16string();
  writeLoginSettings(settings_);
  const std::u16string password = password_->text().toStdU16String();
  if (id.empty() || password.empty()) {
    host_.showError(QStringLiteral("로그인"), QStringLiteral("아이디 패스워드는 1자리 이상 입력해 주세요."));
    return;
  }
  runRequest([this, site, id, password](std::stop_token, uint64_t ticket) -> std::function<void()> {
    RequestFailure failure;
    bool loggedIn = store_.login(site, id, password, &failure, ticket);
    // The tab names are read once per log-in, here, off the window's
    // thread; a log-in whose tabs did not come shows nothing to choose
    // from, so it is told as not done.
    if (loggedIn && store_.tabCount(&failure) == 0 && (failure.error != 0 || failure.status != 0)) {
      store_.logout();
      loggedIn = false;
    }
    return [this, loggedIn, failure] {
      if (!loggedIn) {
        password_->clear();
        // A cancelled log-in was replaced by a newer one or by closing, so a message about it
        // would be misleading.
        if (FailureOutcome(failure) != DownloadOutcome::Cancelled)
          host_.showError(QStringLiteral("로그인"), loginFailureText(failure));
        return;
      }
      // `storeTab` gives -1 when there is no such tab; 0 is used then, which keeps `currentTab_` a
      // usable index.
      currentTab_ = std::max(store_.storeTab(0), 0);
      setView(PanelView::List);
      rebuildList();
    };
  });
}

// A tab or a filter chosen while a list loads replaces that list.
void DownloaderPanel::selectTab(int shown) {
  // Turns the shown position into the store's tab index. The two differ once the device tabs are
  // merged, and both device tabs have the same shown position, so a click on the merged tab while
  // either is current changes nothing.
  const int tab = store_.storeTab(shown);
  if (tab < 0 || store_.shownTab(currentTab_) == shown) return;
  currentTab_ = tab;
  rebuildList();
}

void DownloaderPanel::onFilter(int filter) {
  // Just the "전체" filter merges the two device tabs. The others go to one of them, and if the
  // store has no such tab the current one stays.
  merge_ = filter == kFilterAll;
  if (filter == kFilterBooks && store_.deviceTab(0) >= 0) currentTab_ = store_.deviceTab(0);
  if (filter == kFilterSerials && store_.deviceTab(1) >= 0) currentTab_ = store_.deviceTab(1);
  filters_[filter - kFilterAll]->setChecked(true);
  rebuildList();
}

// The products and the book folder's scan are read off the window's
// thread; the list shows what they gave.
void DownloaderPanel::rebuildList() {
  // Lines and entries are emptied together, because a line finds its entry by an index into
  // `entries_`.
  list_->clear();
  entries_.clear();
  listedProducts_ = 0;
  refreshListControls();
  update();
  if (store_.shownTabCount() == 0) return;
  // Copied for the request's thread: the fields may change under a later click while this list is
  // still loading.
  const int tab = currentTab_;
  const bool merge = merge_;
  const std::u16string root = paths_.bookRoot();
  runRequest([this, tab, merge, root](std::stop_token stop, uint64_t ticket) -> std::function<void()> {
    auto listing = listProducts(store_, tab, merge, root, ticket, stop);
    // The lines are built here, off the window's thread, and before `listing` is moved into the
    // answer. `std::function` needs a copyable callable, which the `shared_ptr` allows whether or
    // not the items can be copied.
    auto lines = std::make_shared<ProductListItems>(listing.entries);
    return [this, listing = std::move(listing), lines]() mutable {
      // Read before `listing` is moved away. The list is filled before the message opens, so the
      // window behind the box is already up to date.
      const QString failure = listFailureText(listing.failure);
      fillList(std::move(listing), lines->take());
      if (!failure.isEmpty()) host_.showError(QStringLiteral("목록"), failure);
    };
  });
}

void DownloaderPanel::fillList(ProductListing listing, QList<QTreeWidgetItem*> lines) {
  entries_ = std::move(listing.entries);
  listedProducts_ = listing.listed;
  list_->clear();
  // No column counts as sorted in a fresh list, so the first header click sorts ascending, even on
  // the column used before.
  sortColumn_ = -1;
  list_->addTopLevelItems(lines);
  refreshListControls();
  update();
}

void DownloaderPanel::selectUnfinished() {
  // The flag flips, not the single boxes: all "N" lines get the same state, whatever was ticked by
  // hand, and "Y" lines keep theirs.
  unfinishedFlag_ = !unfinishedFlag_;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->text(kDoneColumn) == QStringLiteral("N"))
      item->setCheckState(0, unfinishedFlag_ ? Qt::Checked : Qt::Unchecked);
  }
}

void DownloaderPanel::selectAll() {
  allFlag_ = !allFlag_;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    list_->topLevelItem(i)->setCheckState(0, allFlag_ ? Qt::Checked : Qt::Unchecked);
}

// Returns copies in the order the lines now stand, so a job works through the books as the person
// sorted them. The entries themselves are never reordered; the index kept in the line leads back
// to the right one.
std::vector<ProductEntry> DownloaderPanel::checkedEntries(bool downloadedOnly) const {
  std::vector<ProductEntry> chosen;
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->checkState(0) != Qt::Checked) continue;
    if (downloadedOnly && item->text(kDoneColumn) != QStringLiteral("Y")) continue;
    const size_t index = static_cast<size_t>(item->data(0, Qt::UserRole).toInt());
    if (index < entries_.size()) chosen.push_back(entries_[index]);
  }
  return chosen;
}

void DownloaderPanel::startDownload() {
  auto chosen = checkedEntries(false);
  if (chosen.empty()) {
    host_.showError(QStringLiteral("선택"), QStringLiteral("선택된 책이 없습니다."));
    return;
  }
  beginJob(PanelView::Downloading).startDownload(std::move(chosen), store_, paths_);
}

void DownloaderPanel::startCopy() {
  // Ticked lines without a file are left out silently, since there is nothing to copy. If none
  // remain, the message is the same as for an empty choice.
  auto chosen = checkedEntries(true);
  if (chosen.empty()) {
    host_.showError(QStringLiteral("선택"), QStringLiteral("선택된 책이 없습니다."));
    return;
  }
  // Asked before `beginJob`, so that a missing library or device leaves the person in the list
  // with the ticks intact.
  const int status = device_.status();
  if (status == shelf::kDeviceNoLibrary) {
    host_.showError(QStringLiteral("W618"), QStringLiteral("qztW618.dll 로딩에 실패 하였습니다."));
    return;
  }
  if (status == shelf::kDeviceNotConnected) {
    host_.showError(QStringLiteral("W618"), QStringLiteral("W618 단말기와 PC가 연결되지 않았습니다."));
    return;
  }
  beginJob(PanelView::Copying).startCopy(std::move(chosen), device_);
}

TransferJob& DownloaderPanel::beginJob(PanelView view) {
  // Has to come first, as it creates the log and buttons used below on the first job.
  setView(view);
  log_->clear();
  bookTitle_->clear();
  stopButton_->setEnabled(true);
  backButton_->setEnabled(false);
  // Replaces the previous job, which `jobEnded` joined before the list could be opened again. The
  // new job reports through the same `reports_` object.
  job_ = std::make_unique<TransferJob>(*reports_);
  waitPoll_->start();
  return *job_;
}

// Merely asks the job to end and does not wait, so the window stays responsive; the view changes
// when the job's own end report reaches `jobEnded`.
void DownloaderPanel::stop() {
  if (job_) job_->stop();
}

void DownloaderPanel::jobEnded() {
  // Runs on the window's thread through the posted report, as the job's thread could not join
  // itself. The view is changed before `showStoreWait`, which then sees no running job, stops the
  // timer and hides the note.
  if (job_) job_->join();
  setView(PanelView::Finished);
  showStoreWait();
  stopButton_->setEnabled(false);
  backButton_->setEnabled(true);
}

void DownloaderPanel::showListView() {
  setView(PanelView::List);
  // Reads the list and the book folder afresh, so books just downloaded are marked as done.
  rebuildList();
}

void DownloaderPanel::onListDoubleClick(QTreeWidgetItem* item) {
  if (!item || item->text(kDoneColumn) != QStringLiteral("Y")) return;
  const size_t index = static_cast<size_t>(item->data(0, Qt::UserRole).toInt());
  if (index >= entries_.size()) return;
  const std::u16string path = bookPath(entries_[index]);
  if (path.empty()) return;
  // An extension of no known kind gives null and opens as a book. The audio player's thread is
  // detached and nothing waits for it, so it holds copies of the paths and may outlive the panel.
  const BookKind* kind = bookKindOfPathExactly(path);
  if (kind && kind->group == kAudioBookGroup) {
    // Closing a running player may take a moment; the start waits for it
    // off the window's thread.
    std::thread([paths = paths_, path] { paths.openAudioBook(path); }).detach();
  } else {
    paths_.openBook(path);
  }
}

void DownloaderPanel::sortByColumn(int column) {
  // A repeated click flips the direction and another column starts ascending: clicks on 1, 1, 0
  // give ascending, descending, ascending.
  sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
  sortColumn_ = column;
  // Taking a line out hands its ownership to this vector without deleting it, and adding it back
  // returns it to the widget. `entries_` keeps its order, so the indexes in the lines stay valid.
  std::vector<QTreeWidgetItem*> items;
  while (list_->topLevelItemCount() > 0) items.push_back(list_->takeTopLevelItem(0));
  const bool ascending = sortAscending_;
  // The direction goes into `compareEntries` instead of reversing the result, which lets episodes
  // of one title stay ascending in both directions. The stable sort keeps equal lines as they
  // stood.
  std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return compareEntries(entries_[static_cast<size_t>(a->data(0, Qt::UserRole).toInt())],
                          entries_[static_cast<size_t>(b->data(0, Qt::UserRole).toInt())], column, ascending) < 0;
  });
  for (QTreeWidgetItem* item : items) list_->addTopLevelItem(item);
}

// ---- drawing ---------------------------------------------------------------

QRect DownloaderPanel::tabRect(int shown) const {
  return QRect(kTabLeft + shown * kTabPitch, kTabTop, kTabWidth, kTabHeight);
}

void DownloaderPanel::mousePressEvent(QMouseEvent* event) {
  if (view_ == PanelView::List && event->button() == Qt::LeftButton) {
    const int count = store_.shownTabCount();
    // Clicks in the one-pixel gap or outside the strip match no rectangle and fall through to the
    // base class.
    for (int shown = 0; shown < count; ++shown)
      if (tabRect(shown).contains(event->position().toPoint())) selectTab(shown);
  }
  QWidget::mousePressEvent(event);
}

void DownloaderPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QPixmap& skin = FetcherySkin();
  if (view_ == PanelView::Login) {
    painter.drawPixmap(QPoint((width() - kSkinLoginBanner.width()) / 2, 90), skin, kSkinLoginBanner);
    // The log-in reads the tabs too, which a store may make long.
    if (busy_) drawCornerNote(painter, QStringLiteral("불러오는 중…"));
    return;
  }
  if (view_ != PanelView::List) {
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.drawText(QRect(8, 4, 546, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     view_ == PanelView::Copying ? QStringLiteral("W-618 복사") : QStringLiteral("다운로드"));
    return;
  }
  const int count = store_.shownTabCount();
  // With a device tab of either kind current, this is the merged tab's position, so that tab is
  // drawn as selected.
  const int current = store_.shownTab(currentTab_);
  painter.setPen(QColor(0xb8, 0xc4, 0xd6));
  painter.drawLine(kTabLeft, kTabTop + kTabHeight, width() - 8, kTabTop + kTabHeight);
  for (int shown = 0; shown < count; ++shown) {
    const QRect tab = tabRect(shown);
    const bool selected = shown == current;
    painter.drawPixmap(tab.topLeft(), skin, selected ? kSkinCurrentTab : kSkinTab);
    painter.setPen(selected ? Qt::white : QColor(0x33, 0x33, 0x33));
    painter.drawText(tab, Qt::AlignCenter, ToQString(store_.tabName(shown)));
  }
  // Hints under the list, by the current tab's name.
  const std::u16string name = currentTabName();
  QStringList hints;
  if (name == u"전자책" || name == u"대여")
    hints << QStringLiteral("다운로드가 완료된 전자책/오디오북을 더블 클릭하면 Lumeno/오디오플레이어가 실행됩니다.");
  if (name == u"연재")
    hints << QStringLiteral("다운로드가 완료된 연재를 더블 클릭하면 Lumeno가 실행됩니다.")
          << QStringLiteral("다운로드가 완료된 책만 W-618 복사가 가능합니다.");
  if (name == kDeviceTabName) hints << QStringLiteral("다운로드가 완료된 책만 W-618 복사가 가능합니다.");
  painter.setPen(QColor(0x55, 0x55, 0x55));
  // The list ends at 84 + 282 = 366. Two hints take the rows at 370 and 388 and end at 406, just
  // above the adult line at 408, so a third would run into it.
  int y = 370;
  for (const QString& hint : hints) {
    painter.drawText(QRect(8, y, 546, 18), Qt::AlignLeft | Qt::AlignVCenter, hint);
    y += 18;
  }
  if (adultLink_ && adultLink_->isVisible())
    painter.drawText(QRect(8, 408, 430, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("성인인증을 받지 않은 회원일 경우, 성인도서가 목록에 노출되지 않습니다. "));
  if (busy_)
    drawCornerNote(painter, QStringLiteral("불러오는 중…"));
  else if (listedProducts_ > static_cast<int>(entries_.size()))
    drawCornerNote(painter, QStringLiteral("전체 %1개 중 처음 %2개만 표시합니다.")
                                .arg(QLocale(QLocale::Korean).toString(listedProducts_))
                                .arg(QLocale(QLocale::Korean).toString(static_cast<int>(entries_.size()))));
}

}  // namespace lumeno::fetchery
