// The shelf's main window; see main_dlg.h.
#include "main_dlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <cstdio>

#include "db/damaged_file_notice.h"
#include "db/library_recovery.h"
#include "db/write_waiting_out_holds.h"
#include "library_view.h"
#include "login_dlg.h"
#include "migration_dlg.h"
#include "option_dlg.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
#include "runenv/run_env.h"
#include "runenv/running_programs.h"
#include "shelf/book_folder_import.h"
#include "shelf/book_shelf.h"
#include "shelf/order_list.h"
#include "shelf_skin.h"
#include "shelfapp/library_writes.h"
#include "storebook/book_kinds.h"
#include "sub2_dlg.h"
#include "toast.h"
#include "ui/close_over_dialogs.h"
#include "ui/qt_text.h"
#include "ui/strip_button.h"
#include "ui/unattended.h"
#include "ui/window_message_relay.h"
#include "ui/window_tasks.h"
#include "window_frame.h"

namespace lumeno::shelfapp {

namespace {

constexpr int kTopBarHeight = 36;
constexpr int kTabStripHeight = 51;
const QString kListDownloadNotice = QStringLiteral("책파일 다운로드 중입니다.");
// A list handed over from elsewhere than the store is never fetched: the
// person is told where the books can be had instead.
const QString kRefusedListNotice =
    QStringLiteral("스토어의 주소가 아니어서 책을 받지 않았습니다.\n구매목록에서 책을 받아 주세요.");
// A preview address in a store list that is on no store host is never
// opened; the person hears how many and where previews can be opened.
const QString kRefusedPreviewNotice = QStringLiteral(
    "스토어의 주소가 아니어서\n미리보기 %1권을 열지 않았습니다.\n스토어의 책 화면에서 미리보기를 열어 주세요.");

}  // namespace

CMainDlg::CMainDlg() : storeHosts_(StoreHosts::fromSettings()) {
  setWindowTitle(ui::ToQString(kShelfCaption));
  setObjectName(QStringLiteral("shelf"));
  setWindowIcon(QIcon(ShelfKeyedBitmap(128)));
  // One title bar: the skinned top bar is the window's caption.
  const auto* frame = new WindowFrame(*this, kTopBarHeight);
  // Its close box and the window manager's close work while the settings,
  // the log-in or a message box is open, as they do without one.
  ui::HonourCloseUnderDialogs(this, frame->closeBox());
  runLoginDialog_ = [](CLoginDlg& dialog) { return dialog.exec(); };
}

CMainDlg::~CMainDlg() {
  relay_.reset();
  // A list request in flight ends now rather than at the store's time-out.
  closing_.request_stop();
  waitForListDownloads();
  // The download strip's transfer and the order list's query are
  // cancelled and their workers joined before the data object goes.
  if (libraryView_) libraryView_->closeDownloads();
  delete orderView_;
  orderView_ = nullptr;
  freeBookTasks_.clear();
  loginDialog_.reset();
}

// Says once, at the start that found them, which library files were damaged,
// what came back of them and where they were kept (or that one could not be
// moved, and what to look at); a damaged list is then rebuilt from the book
// files by the import that follows.  An unattended run says it on the
// standard error.
void CMainDlg::reportDamagedLibrary() {
  const auto& damaged = shelf_->getLibrary()->damagedFiles();
  if (damaged.empty()) return;
  for (const library_files::DamagedFile& file : damaged) {
    if (file.cause == library_files::DamageCause::RecordUnreadable)
      std::fprintf(stderr, "VantiroShelf: a line of the library's recovery record %s does not read: %s\n",
                   file.file.c_str(), file.recordLine.c_str());
    else if (file.cause == library_files::DamageCause::KeptChangeRefused)
      std::fprintf(stderr, "VantiroShelf: %lld waiting note changes the notes file refused are kept in %s.\n",
                   static_cast<long long>(file.rowsCarried), file.keptAs.c_str());
    else if (file.keptAs.empty())
      std::fprintf(stderr, "VantiroShelf: a damaged library file could not be moved aside: %s.\n", file.file.c_str());
    else
      std::fprintf(stderr, "VantiroShelf: a damaged library file was kept as %s.\n", file.keptAs.c_str());
  }
  const QString title = QStringLiteral("내서재 복구");
  const QString message = ui::ToQString(library_files::damagedLibraryNotice(damaged));
  // A standard message box: the skinned popup's fixed box has no room for
  // the paths.
  ui::ShowMessageOrReport(this, title, message, QMessageBox::Warning);
  // Seen: a start that ended before (a kill, a log-out) tells it again.
  library_files::forgetToldDamage(damaged);
}

bool CMainDlg::onInitDialog(bool serveMessages, bool migrate) {
  shelf_ = shelf::VantiroShelf::create();
  if (!shelf_) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
  }
  // Books an older import left half-written come back even in a library
  // already marked migrated.
  shelf::BookFolderImport(shelf_).repairFileRowsWithoutEntry();
  if (migrate) reportDamagedLibrary();
  if (migrate && !shelf_->getRegistry()->isMigrated()) {
    CMigrationDlg migration(this);
    migration.setLibrary(shelf_);
    migration.exec();
  }
  resize(1022, 753);
  setMinimumSize(600, 400);

  libraryTab_ = new ui::StripButton(this, kSkinProgram, 243, 3);
  libraryTab_->setText(QStringLiteral("내서재"));
  libraryTab_->setObjectName(QStringLiteral("libraryTab"));
  orderTab_ = new ui::StripButton(this, kSkinProgram, 244, 3);
  orderTab_->setText(QStringLiteral("구매목록"));
  orderTab_->setObjectName(QStringLiteral("orderTab"));
  settingsButton_ = new ui::StripButton(this, kSkinProgram, 245, 3);
  settingsButton_->setText(QStringLiteral("설정"));
  portalButton_ = new ui::StripButton(this, kSkinProgram, 246, 3);
  portalButton_->setText(QStringLiteral("E북포탈 가기"));
  connect(libraryTab_, &QAbstractButton::clicked, this, [this] { onTabButton(kIdLibraryTab); });
  connect(orderTab_, &QAbstractButton::clicked, this, [this] { onTabButton(kIdOrderTab); });
  connect(settingsButton_, &QAbstractButton::clicked, this,
          [this] { showMenu(1, QPoint(width() - 292, kTopBarHeight + 50)); });
  connect(portalButton_, &QAbstractButton::clicked, this,
          [this] { showMenu(2, QPoint(width() - 166, kTopBarHeight + 50)); });

  content_ = new QStackedWidget(this);
  libraryView_ = new CSub1Dlg(content_, this, shelf_);
  content_->addWidget(libraryView_);
  content_->setCurrentWidget(libraryView_);
  layoutControls();
  updateTabImages();

  const std::u16string version = getFileVersionText();
  if (version != shelf_->getRegistry()->getVersion()) shelf_->getRegistry()->setVersion(version);

  if (serveMessages) relay_ = std::make_unique<ui::WindowMessageRelay>(kShelfCaption, this, true);
  // The start command line acts like one handed over later.
  actOnUrl([&] {
    std::u16string url;
    CRunEnv(startCommandLine_).GetValue(u"url", url);
    return url;
  }());
  return true;
}

void CMainDlg::layoutControls() {
  const int contentWidth = width();
  const int contentTop = kTopBarHeight;
  libraryTab_->setGeometry(20, 46, 90, 40);
  orderTab_->setGeometry(110, 46, 90, 40);
  settingsButton_->setGeometry(contentWidth - 202, contentTop + 10, 80, 30);
  portalButton_->setGeometry(contentWidth - 115, contentTop + 10, 100, 30);
  content_->setGeometry(0, contentTop + kTabStripHeight, contentWidth, height() - contentTop - kTabStripHeight);
}

void CMainDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) layoutControls();
  update();
}

void CMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(240, 240, 240));
  painter.drawPixmap(QRect(0, 0, width(), kTopBarHeight), ShelfBitmap(242));
  const QPixmap& logo = ShelfBitmap(235);
  painter.drawPixmap((width() - 236) / 2, 0, logo);
  painter.drawPixmap(QRect(0, kTopBarHeight, width(), kTabStripHeight), ShelfBitmap(249));
}

void CMainDlg::closeEvent(QCloseEvent* event) {
  if (ui::PutCloseAfterDialogs(*this, *event)) return;
  QWidget::closeEvent(event);
}

bool CMainDlg::event(QEvent* event) {
  if (event->type() == ui::WindowMessageEvent::kType) {
    const auto* message = static_cast<ui::WindowMessageEvent*>(event);
    if (message->id() == WindowMessage::CommandLine) {
      onCopyData(message->commandLine());
    } else if (message->id() == WindowMessage::Raise) {
      showNormal();
      raise();
      activateWindow();
    } else if (message->id() == WindowMessage::Close) {
      close();
    }
    return true;
  }
  // Back from the reader (its window closed, this one active again): the
  // book just read shows its reading state.
  if (event->type() == QEvent::WindowActivate && libraryView_) libraryView_->refreshReadingState();
  return QWidget::event(event);
}

void CMainDlg::onCopyData(std::u16string_view commandLine) {
  // Each command line on its own: a key of an earlier message never acts
  // again (a list address is not fetched twice by a later line without one).
  std::u16string url;
  CRunEnv(commandLine).GetValue(u"url", url);
  actOnUrl(url);
}

void CMainDlg::actOnUrl(std::u16string_view url) {
  const ShelfUrl action = classifyShelfUrl(url, storeHosts_);
  switch (action.action) {
    case UrlAction::Nothing:
      return;
    case UrlAction::Refused:
      showToast(kRefusedListNotice, 4000);
      return;
    case UrlAction::DownloadList:
      showToast(kListDownloadNotice, 2500);
      startListDownload(action.listAddress);
      return;
    case UrlAction::LogIn:
    case UrlAction::LogInOrderList:
      // A log-in result counts only with the token of a web log-in this
      // shelf started; any page or program could send one without.
      if (!loginTokens_.redeem(url)) return;
      applyLoginResult(url);
      if (action.action == UrlAction::LogInOrderList) switchView(kOrderView, -1);
      return;
  }
}

void CMainDlg::applyLoginResult(std::u16string_view url) {
  if (loginDialog_ && loginDialog_->isVisible()) loginDialog_->done(kLoginByWeb);
  FW::RefPtr<shelf::User> user = shelf::User::create();
  user->setMemberNum(getUrlParam(url, u"member_num"));
  user->setAdult(equalsIgnoreCase(getUrlParam(url, u"adult_yn"), u"True"));
  shelf_->setUser(user);
  if (orderView_ && currentView_ == kOrderView) orderView_->selectTab(-1);
}

void CMainDlg::startListDownload(std::u16string address) {
  std::lock_guard lock(listMutex_);
  listThreads_.emplace_back([this, address = std::move(address)] { listDownloadThread(address); });
}

void CMainDlg::listDownloadThread(const std::u16string& address) {
  shelf::OrderList orders({}, closing_.get_token());
  const DTOListPtr<OrderDTO> rows = orders.getListAt(address);
  if (!rows) return;
  DTOList<OrderDTO> merged;
  int refusedPreviews = 0;
  for (const auto& row : *rows) {
    const std::u16string& preview = row->getPreviewUrl();
    if (!preview.empty()) {
      // A preview opens in the reader or the player, and only from the store.
      if (!storeHosts_.isStoreAddress(preview)) {
        ++refusedPreviews;
        continue;
      }
      const BookKind* kind = bookKindOfPathExactly(preview);
      if (kind && kind->readerBookType == kBookPaud) {
        openAudioBookUrl(preview);
      } else {
        openBookUrl(preview);
      }
      continue;
    }
    switch (row->getKind()) {
      case OrderDTO::kBook:
      case OrderDTO::kSerialEntry:
      case OrderDTO::kSeriesEntry:
        merged.push_back(row);
        break;
      default:
        break;
    }
  }
  // One batch of the library, all rows or none, so a try that met another
  // program's hold can be made again.
  shelf::BookShelf merge(shelf_->getLibraryRef());
  DTOListPtr<BookDTO> added;
  const auto closing = [&] { return closing_.stop_requested(); };
  const int32_t shelfId = merged.empty() ? 0 : shelf_->defaultBookshelfIdWaitingOutHolds(closing);
  const bool written = merged.empty() || writeWaitingOutHolds(
                                             [&] {
                                               added = merge.addRows(u"", merged, shelfId);
                                               return added != nullptr;
                                             },
                                             closing);
  if (closing_.stop_requested()) return;
  QString notWritten;
  if (written) {
    for (const auto& row : merged)
      shelf_->addCoverImageJob(row->getKind() == OrderDTO::kSerialEntry ? row->getSerialNum() : row->getBookNum());
    std::lock_guard lock(listMutex_);
    if (added)
      for (auto& entry : *added) pendingDownloads_.push_back(std::move(entry));
  } else {
    const SQLiteFailure cause = lastSQLiteFailure();
    std::vector<std::u16string> titles;
    for (const auto& row : merged) titles.push_back(row->getTitle());
    notWritten = QString::fromStdU16String(LibraryWriteFailureText(u"스토어 목록의 책을 서재에 추가하지 못하였습니다.",
                                                                   cause, u"추가하지 못한 책: " + NamedTitles(titles)));
  }
  // The library changed even when every row was known: the view reads it again.
  ui::RunOnWindowThread(this, [this, refusedPreviews, notWritten] { onListReady(refusedPreviews, notWritten); });
}

void CMainDlg::onListReady(int refusedPreviews, const QString& notWritten) {
  if (!notWritten.isEmpty()) {
    showToast(notWritten, CToast::kRefusalDuration);
  } else if (refusedPreviews > 0) {
    showToast(kRefusedPreviewNotice.arg(refusedPreviews), 4000);
  }
  DTOList<BookDTO> taken;
  {
    std::lock_guard lock(listMutex_);
    taken.swap(pendingDownloads_);
  }
  if (!libraryView_) return;
  libraryView_->resetView();
  // The linked books are fetched at once (those already downloaded are
  // left as they are).
  if (!taken.empty()) libraryView_->downloadBooks(taken);
}

void CMainDlg::waitForListDownloads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(listMutex_);
    threads.swap(listThreads_);
  }
  for (auto& thread : threads) thread.join();
}

size_t CMainDlg::pendingDownloadCount() {
  std::lock_guard lock(listMutex_);
  return pendingDownloads_.size();
}

void CMainDlg::switchView(int view, int /*listIndex*/) {
  if (view == currentView_) return;
  currentView_ = view;
  if (view == kLibraryView) {
    libraryView_->resetView();
    content_->setCurrentWidget(libraryView_);
  } else {
    if (!orderView_) {
      orderView_ = new CSub2Dlg(content_, shelf_,
                                [this](const DTOList<BookDTO>& records) { switchView(kLibraryView, 1, records); });
      orderView_->setObjectName(QStringLiteral("orderView"));
      content_->addWidget(orderView_);
      orderView_->selectTab(0);
    } else {
      orderView_->selectTab(-1);
    }
    content_->setCurrentWidget(orderView_);
  }
  updateTabImages();
}

void CMainDlg::switchView(int view, int listIndex, const DTOList<BookDTO>& records) {
  switchView(view, listIndex);
  if (!libraryView_) return;
  libraryView_->resetView();
  libraryView_->downloadBooks(records);
}

void CMainDlg::updateTabImages() {
  libraryTab_->pinImage(currentView_ == kLibraryView ? 1 : -1);
  orderTab_->pinImage(currentView_ == kOrderView ? 1 : -1);
}

void CMainDlg::onTabButton(int id) {
  if (id == kIdLibraryTab) {
    switchView(kLibraryView, -1);
    return;
  }
  if (!shelf_->getUser() && !runLogin(kOrderListCommandAddress)) return;
  switchView(kOrderView, -1);
}

bool CMainDlg::runLogin(std::u16string_view returnAddress) {
  loginDialog_ = std::make_unique<CLoginDlg>(this);
  loginDialog_->setShelf(shelf_);
  loginDialog_->setCallbackUrl(loginTokens_.issue(returnAddress));
  return runLoginDialog_(*loginDialog_) == 1;
}

void CMainDlg::logout() {
  VantiroRegistry* registry = shelf_->getRegistry();
  registry->saveAutoLogin(true, registry->getId(), u"");
  shelf_->setUser({});
  switchView(kLibraryView, 1);
}

void CMainDlg::showToast(const QString& text, int milliseconds) {
  CToast::showNotice(toast_, this, text, milliseconds);
}

std::vector<int> CMainDlg::menuCommands(int menuKind) const {
  if (menuKind == 2) return {kCmdStore, kCmdWebNovel, kCmdWebtoon, kCmdLibrary};
  const bool signedIn = static_cast<bool>(shelf_->getUser());
  return {kCmdSettings, kCmdGuide, kCmdFreeBooks, kCmdOpenFile, signedIn ? kCmdLogout : kCmdLogin};
}

void CMainDlg::showMenu(int menuKind, QPoint clientPoint) {
  static const std::map<int, QString> kEntries = {
      {kCmdSettings, QStringLiteral("기본설정")},
      {kCmdGuide, QStringLiteral("이용안내")},
      {kCmdFreeBooks, QStringLiteral("무료 도서 받기")},
      {kCmdOpenFile, QStringLiteral("파일 열어보기")},
      {kCmdLogout, QStringLiteral("로그아웃")},
      {kCmdLogin, QStringLiteral("로그인")},
      {kCmdStore, QStringLiteral("Vantiro 서점")},
      {kCmdWebNovel, QStringLiteral("웹소설")},
      {kCmdWebtoon, QStringLiteral("웹툰")},
      {kCmdLibrary, QStringLiteral("전자도서관")},
  };
  QMenu menu(this);
  menu.setFont(ShelfFont(13, false));
  for (int command : menuCommands(menuKind)) {
    menu.addAction(kEntries.at(command), this, [this, command, menuKind] {
      if (menuKind == 2) {
        onPortalCommand(command);
      } else {
        onConfigCommand(command);
      }
    });
  }
  menu.exec(mapToGlobal(clientPoint));
}

void CMainDlg::onConfigCommand(int command) {
  switch (command) {
    case kCmdSettings: {
      COptionDlg options(this);
      options.setShelf(shelf_);
      options.exec();
      break;
    }
    case kCmdGuide:
      openWebPage(u"/mRoute.asp?page_type=guide&os=pc&login=N");
      break;
    case kCmdFreeBooks:
      getFreeBooks();
      break;
    case kCmdOpenFile:
      openLocalFile();
      break;
    case kCmdLogout:
      logout();
      break;
    case kCmdLogin:
      runLogin(kCommandAddress);
      break;
    default:
      break;
  }
}

void CMainDlg::onPortalCommand(int command) {
  switch (command) {
    case kCmdStore:
      openWebPage(kHomePagePath);
      break;
    case kCmdWebNovel:
      openWebPage(u"/mRoute.asp?site=talemoor&page_type=main&os=pc&login=N");
      break;
    case kCmdWebtoon:
      openWebPage(u"/mRoute.asp?site=webtoon&page_type=main&os=pc&login=N");
      break;
    case kCmdLibrary:
      openWebPage(u"/b2b.asp");
      break;
    default:
      break;
  }
}

void CMainDlg::openWebPage(std::u16string_view path) { openWithDesktop(storeWebPage(path)); }

void CMainDlg::openLocalFile() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open epub/pdf file(*.epub, *.pdf) as"),
                                                    QString(), QStringLiteral("epub File(*.epub);;pdf File(*.pdf)"));
  if (!path.isEmpty()) importLocalFile(path.toStdU16String());
}

void CMainDlg::importLocalFile(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  if (!kind || kind->readerBookType != kBookEpub) return;
  libraryView_->importLocalEpub(path);
}

void CMainDlg::getFreeBooks() {
  auto task = std::make_unique<shelf::AutoFreeTask>(shelf_, [this](bool written, SQLiteFailure cause) {
    ui::RunOnWindowThread(this, [this, written, cause] {
      libraryView_->resetView();
      if (!written)
        showToast(
            QString::fromStdU16String(LibraryWriteFailureText(u"무료 도서를 서재에 추가하지 못하였습니다.", cause, {})),
            CToast::kRefusalDuration);
    });
  });
  task->start();
  freeBookTasks_.push_back(std::move(task));
}

}  // namespace lumeno::shelfapp
