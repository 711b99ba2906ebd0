// The reader's main window: set-up, layout, painting, opening books and the
// window's messages (lumeno_dlg.h).  Input is in lumeno_dlg_input.cpp, the
// notes and store gates in lumeno_dlg_notes.cpp.
#include "reader_app/lumeno_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>
#include <variant>

#include "reader_app/alert_dlg.h"
#include "reader_app/page_slider.h"
#include "platform/text.h"
#include "reader_app/reader_events.h"
#include "reader_toolbar/child_dlg.h"
#include "reader_app/reader_skin.h"
#include "reader_app/tool_tip_dlg.h"
#include "reader/open_failure_messages.h"
#include "ui/close_over_dialogs.h"
#include "ui/window_pixels.h"

namespace Qorin {
namespace {

// How often a notice that waits for another dialog looks again.
constexpr int kNoticeWaitMs = 200;

RECT toRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect toQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QLabel* makePicture(QWidget* parent, int bitmap) {
  auto* label = new QLabel(parent);
  label->setPixmap(ReaderSkin(bitmap));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

CLumenoDlg::CLumenoDlg(ReaderHost& host, ReaderDialogs& dialogs) : host_(host), dialogs_(dialogs) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
  setObjectName(QStringLiteral("reader"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWindowIcon(QIcon(ReaderSkin(IDI_LUMENO)));
  setMinimumSize(kMinWindowWidth, kMinWindowHeight);
  setMaximumSize(kMaxWindowWidth, kMaxWindowHeight);
  pressTimer_.setInterval(kPressTickMs);
  pressTimer_.setObjectName(QStringLiteral("TIMER_PRESS"));
  connect(&pressTimer_, &QTimer::timeout, this, [this] { ++pressTicks_; });
  layoutTimer_.setSingleShot(true);
  layoutTimer_.setInterval(0);
  connect(&layoutTimer_, &QTimer::timeout, this, &CLumenoDlg::ContinueLayout);
  moveTimer_.setSingleShot(true);
  moveTimer_.setInterval(0);
  connect(&moveTimer_, &QTimer::timeout, this, &CLumenoDlg::NextMoveSlice);
  alertTimer_.setSingleShot(true);
  alertTimer_.setTimerType(Qt::PreciseTimer);
  alertTimer_.setInterval(kAlertMs);
  connect(&alertTimer_, &QTimer::timeout, this, [this] { alert_->hide(); });
}

CLumenoDlg::~CLumenoDlg() {
  // The host outlives the window: nothing it calls back may reach it.
  host_.SetProgressFunction(nullptr);
  host_.SetServerPageFunction(nullptr);
  host_.SetStoreNotesFunction(nullptr);
  host_.SetPageRedrawnFunction(nullptr);
}

void CLumenoDlg::OnInitDialog(std::optional<bool> firstBookStarted) {
  setWindowTitle(QStringLiteral("Lumeno"));
  const QRect initial = InitialRect(host_);
  setGeometry(initial);
  // Before the toolbar is made: it shows the restore button at once.
  if (host_.WindowMaximised()) {
    normalRect_ = NormalRect(host_);
    maximised_ = true;
  }

  slider_ = new PageSlider(this, [this](int x) { OnSliderClicked(x); });
  slider_->setObjectName(QStringLiteral("pageSlider"));
  slider_->setAutoFillBackground(true);
  slider_->hide();
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  // The default style draws the bar's rounded, anti-aliased edges through
  // Qt's shared painting threads and waits for them: on a busy machine that
  // wait held the window most of a frame on each step of a far move.  Plain
  // boxes are filled on the window's own thread.
  progress_->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(base); }"
                                          "QProgressBar::chunk { background: palette(highlight); }"));
  progress_->hide();
  mark_ = makePicture(this, IDB_BOOKMARK_MARK);
  mark_->setObjectName(QStringLiteral("readerMark"));
  mark_->hide();
  leftArrow_ = makePicture(this, IDB_LEFT_ARROW);
  rightArrow_ = makePicture(this, IDB_RIGHT_ARROW);
  toolbar_ = new CChildDlg(*this);
  toolbar_->OnInitDialog();
  PlaceControls(initial.width(), initial.height());

  twoPage_ = wideView_ = false;
  // Both are kept as they are when the first book started opening before
  // the window was built (PrepareFirstBook).
  host_.CreatePageSurface();
  host_.SetProgressFunction([this](int32_t percent) { OnOpenProgress(percent); });
  // The question goes to this window only, never to another reader's.
  host_.SetServerPageFunction([this](int32_t open) { PostReaderMessage(this, WM_SERVER_PAGE_FOUND, open); });
  host_.SetStoreNotesFunction([this](int32_t open) { OnStoreNotesArrived(open); });
  // An image page that arrived after it was drawn as "loading".
  host_.SetPageRedrawnFunction([this] { update(); });
  host_.SetClientSize(initial.width(), initial.height());

  toolTip_ = new CToolTipDlg(*this);
  alert_ = new CAlertDlg(*this);
  alert_->SetMainSize(initial.width(), initial.height());
  OpenFirstBook(firstBookStarted);
}

QRect CLumenoDlg::InitialRect(const ReaderHost& host) {
  const QRect normal = NormalRect(host);
  return host.WindowMaximised() ? MaximisedRect(WorkAreaAt(normal.center())) : normal;
}

QRect CLumenoDlg::NormalRect(const ReaderHost& host) {
  QScreen* screen = QGuiApplication::primaryScreen();
  RECT virtualScreen = screen ? toRect(screen->virtualGeometry()) : RECT{0, 0, kDefaultWindowWidth, kDefaultWindowHeight};
  // A window not yet placed stands at the screens' origin.
  return toQRect(ComputeInitialRect(host.WindowRect(), virtualScreen, toRect(WorkAreaAt(QPoint(0, 0)))));
}

QRect CLumenoDlg::MaximisedRect(const QRect& work) {
  return QRect(work.left(), work.top(), work.width() - 1, work.height() - 1);
}

QRect CLumenoDlg::NormalGeometry() const {
  if (maximised_) return normalRect_;
  if (wideView_) return beforeWideRect_;
  return geometry();
}

bool CLumenoDlg::PrepareFirstBook(ReaderHost& host) {
  const QRect initial = InitialRect(host);
  host.CreatePageSurface();
  host.SetClientSize(initial.width(), initial.height());
  return host.OpenFirstBook();
}

QRect CLumenoDlg::ScreenWorkArea() const { return WorkAreaAt(geometry().center()); }

QRect CLumenoDlg::WorkAreaAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, kDefaultWindowWidth, kDefaultWindowHeight);
}

void CLumenoDlg::PlaceControls(int w, int h) {
  if (!slider_) return;
  slider_->setGeometry(76, h - 23, w - 152, 21);
  progress_->setGeometry((w - 270) / 2, h / 2, 270, 10);
  mark_->setGeometry(w - 46, wideView_ ? 1 : 89, 32, 63);
  leftArrow_->setGeometry(24, h / 2, 16, 34);
  rightArrow_->setGeometry(w - 40, h / 2, 16, 34);
  toolbar_->PlaceInWindow(w);
  // The narrowest window gets the toolbar's narrow buttons.
  toolbar_->SetCompact(w == kCompactWindowWidth);
}

QRect CLumenoDlg::PageArea() const {
  if (wideView_) return rect();
  return QRect(2, kToolbarBand, width() - 4, height() - 90);
}

void CLumenoDlg::paintEvent(QPaintEvent*) {
  lumeno::ui::PrepareWindowPixels(*this);
  QPainter painter(this);
  // The toolbar's band and the etched edge around the client area.
  painter.fillRect(rect(), QColor(252, 250, 242));
  const lumeno::Bitmap* surface = host_.SurfaceBitmap();
  if (surface) {
    QImage image(reinterpret_cast<const uchar*>(surface->bits()), surface->width(), surface->height(),
                 surface->stride(), QImage::Format_ARGB32_Premultiplied);
    const QRect area = PageArea();
    painter.drawImage(area.topLeft(), image, QRect(QPoint(0, 0), area.size()));
  }
  if (!wideView_) qDrawShadeRect(&painter, rect(), palette(), true, 1);
}

void CLumenoDlg::resizeEvent(QResizeEvent*) {
  host_.CommitSettings();
  ResizePages();
  PlaceControls(width(), height());
  if (alert_) alert_->SetMainSize(width(), height());
  update();
}

void CLumenoDlg::ResizePages() {
  host_.SetClientSize(width(), height());
  layoutTimer_.start();
}

void CLumenoDlg::ContinueLayout() {
  // A waiting move's slices lay out what it needs first; the steps go on
  // once it is made.
  if (closed_ || host_.IsOpening() || waitingMove_) return;
  if (host_.ContinueLayout()) layoutTimer_.start();
  frames_.Ask();
}

void CLumenoDlg::DrawSlicesFrame() {
  // The open's end draws the window whole.
  if (closed_ || host_.IsOpening()) return;
  // Only what the steps drew again is painted again.
  const RECT drawn = host_.DrawLayoutSteps();
  const QRect area = PageArea();
  update(QRect(area.left() + drawn.left, area.top() + drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top) &
         area);
  UpdateSlider();
  if (waitingMove_ && moveProgress_) {
    progress_->setRange(0, 100);
    SetProgress(*moveProgress_);
    progress_->show();
  }
}

void CLumenoDlg::ApplySliderColours() {
  QColor colour(252, 250, 242);
  if (host_.GetViewKind() == kViewEpub) {
    const std::u16string& background = host_.Config().view.bgName;
    if (background == u"white") colour = Qt::white;
    if (background == u"dgray") colour = QColor(214, 210, 202);
    if (background == u"black") colour = Qt::black;
  }
  QPalette palette = slider_->palette();
  palette.setColor(QPalette::Window, colour);
  slider_->setPalette(palette);
}

// ---- Opening books ----------------------------------------------------------

bool CLumenoDlg::OpenBook(const std::u16string& path, const OpenRequest& request) {
  host_.ClearPage();
  if (!host_.OpenBook(path, request)) return false;
  ShowOpening();
  return true;
}

void CLumenoDlg::ShowOpening() {
  update();
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->show();
}

void CLumenoDlg::OpenFirstBook(std::optional<bool> started) {
  if (started ? *started : host_.OpenFirstBook()) {
    ShowOpening();
    return;
  }
  dialogs_.ShowMessageBox(u"책파일이 정상적으로 로드되지 못했습니다.");
  exitCode_ = 2;
  // After the set-up has returned, so the window exists when it closes.
  QTimer::singleShot(0, this, [this] { OnCancel(); });
}

void CLumenoDlg::OnOpenProgress(int32_t percent) {
  // The last step, whose bar is hidden as the page shows, is never painted.
  if (percent >= 0) SetProgress(percent);
  if (percent == 100) SendReaderMessage(this, WM_OPEN_DONE);
  if (percent < 0) SendReaderMessage(this, WM_OPEN_FAILED);
}

// QProgressBar repaints at once on every step it shows, as for work that
// keeps the window's thread busy.  An open runs on a thread of its own and a
// move's slices leave the window's loop a turn between them, so the step is
// left to the window's next paint, with whatever else changed meanwhile,
// instead of adding a paint of its own to the slice's hold.  Updates
// enabled again ask for a paint whatever the value: a step the bar already
// shows (most of a far move's frames) asks for none.
void CLumenoDlg::SetProgress(int32_t percent) {
  const int value = std::clamp(percent, 0, 100);
  if (progress_->value() == value) return;
  progress_->setUpdatesEnabled(false);
  progress_->setValue(value);
  progress_->setUpdatesEnabled(true);
}

void CLumenoDlg::OnOpenFinished(bool succeeded) {
  // Opening the book's notes opened the library: damage it found there is
  // told first, whatever became of the book.  A notice the window's close
  // took away (the session ended while it was up) was not seen: the next
  // start shows it again, and this one ends as it would without it.  That
  // close may still be waiting for the box's loop to return.  Another
  // dialog still open (the settings, opened during a slow open) is no close:
  // the notice was answered over it.
  if (const std::u16string notice = host_.Services().TakeLibraryNotice(); !notice.empty()) {
    dialogs_.ShowMessageBox(notice);
    if (closed_ || lumeno::ui::CloseWaitsForDialogs(*this)) return;
    host_.Services().LibraryNoticeWasSeen();
  }
  COstra* player = host_.CurrentPlayer();
  // A page key pressed during the open waits as any move does (a move of
  // the book shown before went with it), and draws the page it lands on:
  // the page stays blank under the bar meanwhile.
  if (succeeded && player) {
    waitingMove_ = host_.TakeMoveOfOpen();
    waitingMoveOpen_ = host_.ShownOpen();
  }
  const bool moveOfOpen = succeeded && player && waitingMove_;
  // A failed first open has no player to ask.
  if (player) {
    player->LoadBookRecord();
    bookRecord_ = player->GetBookRecord();
  } else {
    bookRecord_ = ShelvaneBookInfo{};
  }
  reversed_ = bookRecord_.reader_type[0] == u'R';
  const int32_t side = reversed_ ? 1 : 0;
  host_.ChangeSettingsNow([side](ViewSettings& view) { view.pageDirection = view.whichSideIsFirst = side; });
  if (player) {
    player->SetPageDirection(side);
    player->SetFirstSide(side);
  }
  // The bar stays as the move's own until it is made, however soon.
  if (moveOfOpen) {
    moveProgress_ = 0;
  } else {
    progress_->hide();
  }
  if (succeeded && player) {
    everOpened_ = true;
    if (host_.GetViewKind() == kViewEpub) dialogs_.ApplyHighlightMarks(*this);
    if (!moveOfOpen) host_.Redraw();
    if (host_.GetViewKind() == kViewQzxFlash) {
      slider_->hide();
    } else {
      UpdatePageControls();
      ShowMarkForPage();
      if (reversed_) ShowAlert(u"이 책은 반대 방향(←)으로 보는 책입니다.");
      update();
    }
    ApplySliderColours();
    toolbar_->UpdateForPlayer();
    // The desktop names a document's window after the document; the
    // program's own name stays at the end, where the window lists look.
    const std::u16string title = player->GetTitle();
    setWindowTitle(title.empty() ? QStringLiteral("Lumeno") : QString::fromStdU16String(title) + QStringLiteral(" - Lumeno"));
    if (player->IsStorePurchase() && !std::exchange(askingStore_, true)) {
      dialogs_.CheckNextVolume(*this);
      askingStore_ = false;
    }
    bookOpened_ = true;
    // Before the idle layout's first step is queued: what waits for the
    // book to be shown does not wait for that step too.
    if (bookShown_) bookShown_();
    // A book is shown before all of it is laid out; the rest follows in
    // idle steps.
    layoutTimer_.start();
    // Unless a later move (asked during the alert) replaced it already.
    if (moveOfOpen && waitingMove_ && !moveTimer_.isActive()) NextMoveSlice();
    return;
  }
  // The open's code names the message of its cause, and that message says
  // what to do; an open that names none is most often a damaged book file.
  // The code stays below the text for a report.
  const int32_t state = host_.LastOpenState();
  const std::u16string code = lumeno::u16format(u"오류코드 (MSG:%d)", state);
  std::u16string advice = state != 0 ? host_.Config().messages.GetText(state) : std::u16string();
  if (advice.empty()) advice = host_.Config().messages.GetText(kMessageDamagedBook);
  dialogs_.ShowMessageBox(advice.empty() ? code : advice + u"\r\n" + code);
  // A reader that shows a book keeps it; one that never did has nothing
  // left to show and ends.
  if (everOpened_ && host_.CurrentPlayer()) {
    host_.Redraw();
    update();
    return;
  }
  bookOpened_ = false;
  exitCode_ = 2;
  OnCancel();
}

// ---- Page controls ----------------------------------------------------------

void CLumenoDlg::UpdatePageControls() {
  UpdateSlider();
  toolTip_->hide();
  update();
  ShowEndOfBookHint();
}

void CLumenoDlg::UpdateSlider() {
  COstra* player = host_.CurrentPlayer();
  pageCount_ = player ? player->GetPageCount() : 0;
  currentPage_ = player ? player->GetCurrentPage() : 0;
  // The slider counts pages from 0, as the page a click on it asks for does,
  // whatever the player's numbering; its far end is one past the last page
  // (SliderTargetPage).
  const int32_t shown = player ? std::max(0, currentPage_ - player->FirstPageNumber()) : 0;
  slider_->setRange(0, pageCount_);
  slider_->setValue(reversed_ ? pageCount_ - shown : shown);
}

void CLumenoDlg::ShowMarkForPage() {
  COstra* player = host_.CurrentPlayer();
  mark_->setVisible(player && player->IsPageBookmarked());
}

void CLumenoDlg::OnSliderClicked(int windowX) {
  COstra* player = host_.CurrentPlayer();
  if (!player || host_.IsOpening()) return;
  // The knob follows the page once it is shown.
  const QRect bar = slider_->geometry();
  Move(Destination::AtPage(
      PageIndex{SliderTargetPage(windowX, bar.left(), bar.left() + bar.width(), player->GetPageCount(), reversed_)}));
}

// ---- Moves --------------------------------------------------------------------

void CLumenoDlg::Move(const Destination& destination) {
  // The players are the worker's until an open ends.
  if (closed_ || host_.IsOpening() || !host_.CurrentPlayer()) return;
  waitingMove_ = destination;
  waitingMoveOpen_ = host_.ShownOpen();
  NextMoveSlice();
}

void CLumenoDlg::NextMoveSlice() {
  if (!waitingMove_) return;
  COstra* player = host_.CurrentPlayer();
  if (closed_ || host_.IsOpening() || !player || waitingMoveOpen_ != host_.ShownOpen()) {
    // The book the move was asked of is gone; an open owns the bar now.
    waitingMove_.reset();
    moveProgress_.reset();
    if (!host_.IsOpening()) progress_->hide();
    return;
  }
  if (const std::optional<int32_t> percent = player->PrepareMove(*waitingMove_)) {
    // The slice counted more pages (the page shown stays): the next frame
    // shows them with the progress.
    moveProgress_ = percent;
    frames_.Ask();
    moveTimer_.start();
    return;
  }
  const Destination move = std::move(*waitingMove_);
  waitingMove_.reset();
  // A move that waited held the idle layout steps back; they go on now.
  if (std::exchange(moveProgress_, std::nullopt)) {
    progress_->hide();
    layoutTimer_.start();
  }
  MakeMove(move);
}

void CLumenoDlg::MakeMove(const Destination& destination) {
  const auto* turn = std::get_if<Destination::Turn>(&destination.where);
  if (COstra* player = host_.CurrentPlayer();
      turn && !(turn->step > 0 ? player->CanGoForward() : player->CanGoBack())) {
    // At either end the adjacent volume's flow takes over; a right-to-left
    // PDF's next volume lies backwards.
    const bool backwardsIsNext = reversed_ && host_.GetViewKind() == kViewPdf;
    if (std::exchange(askingStore_, true)) return;
    dialogs_.OpenAdjacentVolume(*this, (turn->step > 0) != backwardsIsNext ? 1 : 0);
    askingStore_ = false;
    return;
  }
  host_.Show(destination);
  UpdatePageControls();
  ShowMarkForPage();
  update();
}

void CLumenoDlg::OnPlayerNavigate(const Destination& destination) {
  using D = Destination;
  // The host's own moves at an open, posted, only refresh the page controls.
  const bool moves = std::visit(ForEachPlace{
                                    [](const D::FirstPage&) { return true; },
                                    [](const D::Turn&) { return true; },
                                    [](const D::LastPage&) { return true; },
                                    [](const D::Page&) { return true; },
                                    [](const D::PaperPage&) { return true; },
                                    [](const D::Position&) { return true; },
                                    [](const D::Bookmark&) { return true; },
                                    [](const D::Relayout&) { return true; },
                                    [](const D::Link&) { return true; },
                                    [](const D::LastRead&) { return false; },
                                    [](const D::Anchor&) { return false; },
                                    [](const D::Stay&) { return false; },
                                },
                                destination.where);
  if (moves) return Move(destination);
  if (host_.IsOpening()) return;
  UpdatePageControls();
  ShowMarkForPage();
  update();
}

bool CLumenoDlg::WaitsForTheShownOpen(int32_t open, void (CLumenoDlg::*again)(int32_t)) {
  // What the store answered for an open whose book is no longer shown is dropped.
  if (open != host_.ShownOpen()) return true;
  // A question opened over another dialog (the open's store check) would
  // keep that dialog on screen, its work done, until answered, and a note
  // list open over the window reads the list a reload replaces: the notice
  // waits for the dialog to close.
  if (!QApplication::activeModalWidget()) return false;
  QTimer::singleShot(kNoticeWaitMs, this, [this, open, again] { (this->*again)(open); });
  return true;
}

void CLumenoDlg::OnServerPageFound(int32_t open) {
  if (WaitsForTheShownOpen(open, &CLumenoDlg::OnServerPageFound)) return;
  COstra* player = host_.CurrentPlayer();
  // The answer may bring the bookmarks the open could not read.
  ShowMarkForPage();
  // The question only learnt that the store keeps another place; whether
  // it lies on another page is told here, where the book is laid out.
  if (!player || !player->ServerReadPageDiffers()) return;
  // The place stored here, read once another program let the notes file
  // go, is offered the same way.
  const ReaderDialogs::Answer answer = dialogs_.AskForAnswer(
      player->OffersStoredPlace() ? u"읽던 위치를 이제 읽었습니다. 읽던 페이지로 이동 하겠습니까?"
                                  : u"다른 기기에서 읽던 페이지로 이동 하겠습니까?");
  // A box ended by the window's close, or over a book closed meanwhile,
  // was not answered for this book: the next open asks again.
  player = host_.CurrentPlayer();
  if (answer == ReaderDialogs::Answer::Nothing || !player || open != host_.ShownOpen()) return;
  if (answer == ReaderDialogs::Answer::Yes) {
    player->SaveServerReadPage();
    Move(Destination::LastReadPlace());
  } else {
    // The place read here stands over the store's from now on.
    SaveReadPosition();
    player->DeclineServerReadPage();
  }
  update();
}

void CLumenoDlg::OnStoreNotesArrived(int32_t open) {
  if (WaitsForTheShownOpen(open, &CLumenoDlg::OnStoreNotesArrived)) return;
  OnNotesChanged(true);
}

bool CLumenoDlg::event(QEvent* event) {
  if (const NavigateEvent* move = AsNavigateEvent(event)) {
    OnPlayerNavigate(move->destination);
    return true;
  }
  const ReaderEvent* message = AsReaderEvent(event);
  if (!message) return QWidget::event(event);
  switch (int(event->type())) {
    case WM_OPEN_DONE: OnOpenFinished(true); break;
    case WM_OPEN_FAILED: OnOpenFinished(false); break;
    case WM_SERVER_PAGE_FOUND: OnServerPageFound(message->wParam); break;
    case WM_HIDE_TOOLTIP: toolTip_->hide(); break;
    case WM_NOTES_CHANGED: OnNotesChanged(message->lParam != 0); break;
    default: break;
  }
  return true;
}

// ---- Commands ---------------------------------------------------------------

void CLumenoDlg::ShowSettings() {
  toolTip_->hide();
  dialogs_.ShowSettings(*this);
}

void CLumenoDlg::ApplyPendingAfterZoom() {
  if (!host_.CommitSettingsChanged()) return;
  toolTip_->hide();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  host_.ApplySettings();
  UpdatePageControls();
  QGuiApplication::restoreOverrideCursor();
  update();
}

void CLumenoDlg::ShowSearch() {
  if (COstra* player = host_.CurrentPlayer()) {
    player->ShowSearch(u"");
    RedrawAfterSearch();
  } else {
    host_.Config().messages.ShowMessage(0, 24);
  }
}

// The ended search's marks leave the page, drawn anew.
void CLumenoDlg::RedrawAfterSearch() {
  host_.Redraw();
  update();
}

void CLumenoDlg::SearchSelectedText() {
  if (COstra* player = host_.CurrentPlayer()) {
    player->ShowSearch(selectedText_);
    RedrawAfterSearch();
  } else {
    host_.Config().messages.ShowMessage(0, 24);
  }
}

void CLumenoDlg::ShowContents() {
  if (COstra* player = host_.CurrentPlayer()) {
    player->ShowContents();
  } else {
    host_.Config().messages.ShowMessage(0, 24);
  }
}

void CLumenoDlg::AddBookmarkHere() {
  COstra* player = host_.CurrentPlayer();
  if (!bookOpened_ || !player) {
    host_.Config().messages.ShowMessage(0, 24);
    return;
  }
  player->AddBookmark(0);
  ShowMarkForPage();
}

void CLumenoDlg::RunMemoDialog(int32_t start, int32_t end) { dialogs_.RunMemoDialog(*this, start, end); }

void CLumenoDlg::SetSinglePage(bool onePage) {
  toolTip_->hide();
  twoPage_ = !onePage;
  // Image books and PDF keep their own two-page setting.
  const int32_t kind = host_.GetViewKind();
  if (kind == kViewPdf || kind == kViewQzxImage) {
    host_.pending.imageTwoPageView = twoPage_;
  } else {
    host_.pending.twoPageView = twoPage_;
  }
  update();
}

void CLumenoDlg::ToggleMaximise() {
  // The window is the person's while a book opens too: the book is laid out
  // for the size the window has once it opened.
  if (!bookOpened_ && !host_.IsOpening()) {
    host_.Config().messages.ShowMessage(0, 41);
    return;
  }
  toolTip_->hide();
  const QRect work = ScreenWorkArea();
  if (maximised_) {
    setGeometry(normalRect_);
    maximised_ = false;
  } else {
    normalRect_ = geometry();
    setGeometry(MaximisedRect(work));
    maximised_ = true;
  }
  toolbar_->SetMaximisedLook(maximised_);
  ResizePages();
  UpdatePageControls();
}

void CLumenoDlg::ToggleWideView() {
  toolTip_->hide();
  const QRect work = ScreenWorkArea();
  if (wideView_) {
    wideView_ = false;
    setMaximumSize(kMaxWindowWidth, kMaxWindowHeight);
    setGeometry(beforeWideRect_);
    mark_->setPixmap(ReaderSkin(IDB_BOOKMARK_MARK));
  } else {
    beforeWideRect_ = geometry();
    wideView_ = true;
    // The wide view fills the monitor whatever its size.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(work);
  }
  PlaceControls(width(), height());
  ResizePages();
  UpdatePageControls();
}

void CLumenoDlg::ShowAlert(const std::u16string& text) {
  alert_->SetMainSize(width(), height());
  alert_->SetText(text);
  alert_->PlaceAndShowText();
  alert_->show();
  alertTimer_.start();
}

// ---- Closing ----------------------------------------------------------------

void CLumenoDlg::OnClosing() {
  if (closed_) return;
  closed_ = true;
  // A box still open (the window closed by the session's end) would keep
  // the program running with nobody to answer it; the windows this one
  // owns (a picture viewer, the clip player) close with it.
  dialogs_.CloseMessageBoxes();
  lumeno::ui::CloseOwnedWindows(*this);
  // A running open stops at the end of the step it is in (a large book's
  // package is read in one): the window closes at once, and the host's end
  // waits for that step.
  host_.StopOpen();
  host_.Config().SaveWindowPosition(toRect(NormalGeometry()), maximised_);
  SaveReadPosition();
  host_.CloseCurrentBook();
  pressTimer_.stop();
  layoutTimer_.stop();
}

void CLumenoDlg::OnCancel() {
  // With a dialog open, closing waits for its end (closeEvent).
  if (!lumeno::ui::ModalDialogsOpen()) OnClosing();
  close();
}

void CLumenoDlg::closeEvent(QCloseEvent* event) {
  // A panel or dialog still running over the window ends first; the close
  // comes again once its event loop has returned.
  if (lumeno::ui::PutCloseAfterDialogs(*this, *event)) return;
  OnClosing();
  event->accept();
}

}  // namespace Qorin
