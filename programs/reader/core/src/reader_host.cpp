// The reading host of reader_host.h: opening books on the open-book worker,
// the settings flow and the page surface.
#include "reader/reader_host.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader/open_gate.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"
#include "webbit/http_transfer.h"
#include "webbit/webbit.h"

namespace Qorin {

namespace {

// The page surface is filled whole as soon as a book opens: its pages are
// made present at once (the part past its last huge page too).
std::unique_ptr<lumeno::Bitmap> makePageSurface(int32_t width, int32_t height) {
  std::unique_ptr<lumeno::Bitmap> surface = lumeno::Bitmap::create(width, height);
  if (surface) lumeno::prepareForWriting(surface->bits(), size_t(surface->stride()) * size_t(surface->height()));
  return surface;
}

}  // namespace

// One open: what the worker needs and what it hands back.  The worker reads
// `player` and `stop` and writes the results before it posts them; the
// window thread reads the results only after the post arrives.
struct ReaderHost::OpenRun {
  COstra* player = nullptr;
  std::atomic<bool> stop{false};
  std::weak_ptr<ReaderHost*> host;
  PostToWindow post;
  ReaderLog* log = nullptr;
  int32_t pageCount = 0;
  int32_t state = 0;
};

// Posts a worker's task to the window's thread while the host lives: the
// poster may reach objects that end with the program's window, so nothing
// is posted once the host closed the mailbox.  Closing waits at most for a
// post under way, never for the worker.
class ReaderHost::Mailbox {
 public:
  explicit Mailbox(PostToWindow post) : post_(std::move(post)) {}
  void Post(std::function<void()> task) {
    std::lock_guard hold(lock_);
    if (post_) post_(std::move(task));
  }
  void Close() {
    std::lock_guard hold(lock_);
    post_ = nullptr;
  }

 private:
  std::mutex lock_;
  PostToWindow post_;
};

// The threads of the store questions of every host: a question's thread is
// left to finish on its own, and the next question joins the threads that
// have (which takes no time), so no ended thread is kept.
class StoreQuestionThreads {
 public:
  static StoreQuestionThreads& Of() {
    static StoreQuestionThreads threads;
    return threads;
  }
  // A program that did not join them (a test's) leaves them to the process's end.
  ~StoreQuestionThreads() {
    for (Running& question : running_) question.thread.detach();
  }
  void Start(std::function<void()> work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done]() mutable {
      work();
      work = nullptr;  // what the question shares goes before the thread is told done
      *done = true;
    });
    std::lock_guard hold(lock_);
    std::erase_if(running_, [](Running& ended) {
      if (!*ended.done) return false;
      ended.thread.join();
      return true;
    });
    running_.push_back({std::move(thread), std::move(done)});
  }
  void JoinAll() {
    std::vector<Running> running;
    {
      std::lock_guard hold(lock_);
      running.swap(running_);
    }
    for (Running& question : running) question.thread.join();
  }

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex lock_;
  std::vector<Running> running_;
};

ReaderHost::ReaderHost(ReaderConfig& config, PlayerCache& players, PostToWindow post)
    : config_(config),
      players_(players),
      post_(std::move(post)),
      alive_(std::make_shared<ReaderHost*>(this)),
      mailbox_(std::make_shared<Mailbox>(post_)) {
  windowRect_ = config_.windowRect;
  windowMaximised_ = config_.windowMaximised;
  LoadPendingSettings();
  if (!config_.defaultShelfFolder.empty()) log_.SetPath(config_.bookFolder / "lumeno.log");
}

ReaderHost::~ReaderHost() {
  mailbox_->Close();
  CancelOpen();
  alive_.reset();
}

void ReaderHost::EndStoreQuestions() { StoreQuestionThreads::Of().JoinAll(); }

// ---- Settings -------------------------------------------------------------

void ReaderHost::LoadPendingSettings() {
  const bool widePageView = pending.widePageView;
  pending = config_.view;
  pending.widePageView = widePageView;
}

void ReaderHost::CommitSettings() {
  const ViewSettings& now = config_.view;
  auto differs = [&](auto... fields) { return ((now.*fields != pending.*fields) || ...); };
  auto note = [](bool changed, std::initializer_list<bool*> flags) {
    if (changed)
      for (bool* flag : flags) *flag = true;
  };
  using V = ViewSettings;
  bool* text = &textOptionsChanged_;
  bool* image = &imageOptionsChanged_;
  note(differs(&V::skinFolderName, &V::bgName), {text});
  note(differs(&V::heightMargin, &V::widthMargin), {&marginsChanged_, text});
  note(differs(&V::textAlign, &V::lineSpace, &V::useSameFont, &V::defaultFontSize, &V::defaultFont),
       {&fontChanged_, text});
  note(differs(&V::twoPageView, &V::widePageView), {&layoutChanged_, text});
  note(differs(&V::showPosPercent, &V::showPBPage, &V::showEBPage, &V::showTitle), {text});
  note(differs(&V::showImgRatio, &V::showIBPage), {image});
  note(differs(&V::imageTwoPageView), {&layoutChanged_, image});
  pending.BuildBaseFont();
  config_.view = pending;
}

void ReaderHost::ChangeSettingsNow(const std::function<void(ViewSettings&)>& change) {
  change(config_.view);
  change(pending);
}

bool ReaderHost::CommitSettingsChanged() {
  CommitSettings();
  return layoutChanged_ || textOptionsChanged_ || imageOptionsChanged_ || fontChanged_ || marginsChanged_;
}

void ReaderHost::ApplySettings() {
  // Once applied a change is done with: the next apply sends only what
  // changed after it.
  auto clearFlags = [&] {
    layoutChanged_ = textOptionsChanged_ = imageOptionsChanged_ = fontChanged_ = marginsChanged_ = false;
  };
  COstra* player = currentPlayer_;
  if (!player) {
    clearFlags();
    return;
  }
  // The player compares the settings with those it holds, so what did not
  // change lays nothing out again.
  player->SetViewSettings(config_.view);
  Destination::Change change = Destination::Change::Font;
  if (layoutChanged_) {
    player->SetClientSize(pageRect_.right - pageRect_.left, pageRect_.bottom - pageRect_.top);
    pageCount_ = player->Paginate();
    change = Destination::Change::Paginated;
  } else if (marginsChanged_ && fontChanged_) {
    change = Destination::Change::FontAndMargins;
  } else if (marginsChanged_) {
    change = Destination::Change::Margins;
  }
  player->Show(Destination::AfterChange(change));
  Redraw();
  clearFlags();
}

// ---- Surface ----------------------------------------------------------------

void ReaderHost::CreatePageSurface() {
  pageRect_ = RECT{0, 0, pageWidth_, pageHeight_};
  if (surfaceDc_) return;
  surface_ = makePageSurface(pageWidth_, pageHeight_);
  surfaceDc_ = std::make_unique<lumeno::DeviceContext>();
  surfaceDc_->selectBitmap(surface_.get());
}

bool ReaderHost::SetClientSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return false;
  if (surfaceDc_ && (width > pageWidth_ || height > pageHeight_)) {
    std::unique_ptr<lumeno::Bitmap> grown = makePageSurface(width, height);
    if (!grown) return false;
    surfaceDc_->selectBitmap(grown.get());
    surface_ = std::move(grown);
  }
  if (width == pageWidth_ && height == pageHeight_) return false;
  pageWidth_ = width;
  pageHeight_ = height;
  pageRect_ = RECT{0, 0, width, height};
  if (surfaceDc_) RelayoutForPageSize();
  return true;
}

void ReaderHost::RelayoutForPageSize() {
  layoutChanged_ = textOptionsChanged_ = imageOptionsChanged_ = true;
  ApplySettings();
}

bool ReaderHost::ContinueLayout() {
  if (!currentPlayer_ || IsOpening()) return false;
  const bool more = currentPlayer_->ContinueLayout();
  pageCount_ = currentPlayer_->GetPageCount();
  layoutStepsToDraw_ = true;
  return more;
}

RECT ReaderHost::DrawLayoutSteps() {
  // The open's end draws the page whole.
  if (IsOpening()) return RECT{};
  if (!std::exchange(layoutStepsToDraw_, false) || !currentPlayer_ || !surfaceDc_) return RECT{};
  return currentPlayer_->DrawAfterLayoutStep(surfaceDc_.get(), pageRect_);
}

void ReaderHost::Redraw() {
  if (!currentPlayer_ || !surfaceDc_) return;
  currentPlayer_->DrawPage(surfaceDc_.get(), pageRect_);
  layoutStepsToDraw_ = false;
}

// ---- Opening a book ---------------------------------------------------------

// A store book (its file's name tells the store's number and file type)
// talks to the store about its notes and its next volume; an image book
// fetches its pages.  A file of a store's type under a name of its own
// (a copy, a sample) has no keys to ask the store about, and opens as a
// local book.
bool MayReachTheNetwork(std::u16string_view path) {
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(path);
  const lumeno::BookFileName keys = lumeno::parseBookFileName(path, lumeno::NameReading::Reader);
  return (kind && kind->group == lumeno::kImageBookGroup) || (!keys.letter.empty() && !keys.number.empty());
}

bool ReaderHost::OpenBook(std::u16string_view path, const OpenRequest& request) {
  if (currentPlayer_ && lumeno::equalsIgnoreCase(currentPlayer_->BookPath(), path)) return false;
  CancelOpen();
  log_.Write(u"OpenBook S");
  COstra* player = players_.GetPlayerForBook(path);
  if (!player) {
    config_.messages.ShowMessage(0, 10);
    return false;
  }
  // The network library is set up here, on the window's thread, before the
  // open's worker and the threads it starts may make a request (its set-up
  // is not safe beside other threads): once for the library module's
  // requests and once for this program's own.  A book that never reaches
  // the network never loads it.
  if (MayReachTheNetwork(path)) {
    QuvoWebbit_setUp();
    lumeno::webbit::setUpTransfers();
  }
  openAnchor_ = request.anchor;
  auto run = std::make_shared<OpenRun>();
  run->player = player;
  run->host = alive_;
  run->post = post_;
  run->log = &log_;
  ConfigurePlayer(*player, run);
  log_.Write(u"OpenBook Thread S");
  try {
    openThread_ = std::thread(&ReaderHost::OpenBookWorker, run);
  } catch (const std::system_error&) {
    return false;
  }
  openRun_ = std::move(run);
  return true;
}

bool ReaderHost::OpenFirstBook() {
  const ReaderConfig& config = config_;
  std::u16string path;
  OpenRequest request = OpenRequest::AtLastRead();
  if (!config.fileArg.empty()) {
    // The argument is the path whole ("\\" may belong to a name); only a
    // path naming nothing that way is read in Windows form.
    path = lumeno::fromNativePath(lumeno::diskPath(config.fileArg));
    // A paper-book page (`pbpage`) opens the book at its last reading
    // position as a plain open does: the store's paper-page numbers name no
    // page of a laid-out book, and no player keeps a table from one to the
    // other (no paper-page callback is installed), so the number is not
    // carried.  An `id` beside it is not looked at.
    if (config.pbpageArg.empty() && !config.idArg.empty()) request = OpenRequest::AtAnchor(config.idArg);
  } else if (!config.lastReadBookFilePath.empty() &&
             std::filesystem::is_regular_file(std::filesystem::path(config.lastReadBookFilePath))) {
    path = config.lastReadBookFilePath;
  } else {
    return false;
  }
  const bool started = OpenBook(path, request);
  // The worker lays the book out without drawing, so the page is cleared
  // while it already runs.
  ClearPage();
  return started;
}

void ReaderHost::ClearPage() {
  if (surfaceDc_) surfaceDc_->fillRect(pageRect_, RGB(255, 255, 255));
}

void ReaderHost::StopOpen() {
  if (openRun_) openRun_->stop = true;
}

void ReaderHost::KeepMoveForOpen(const Destination& destination) {
  if (IsOpening()) openMove_ = destination;
}

void ReaderHost::CancelOpen() {
  openMove_.reset();
  if (!openRun_) return;
  openRun_->stop = true;
  if (openThread_.joinable()) openThread_.join();
  // The abandoned player may be partly open; it stays in the cache, so its
  // engine is released now rather than at the end of the run.
  if (openRun_->player != currentPlayer_) openRun_->player->CloseBook();
  openRun_.reset();
}

void ReaderHost::ConfigurePlayer(COstra& player, const std::shared_ptr<OpenRun>& run) {
  const ReaderConfig& c = config_;
  std::weak_ptr<ReaderHost*> host = alive_;
  std::weak_ptr<OpenRun> weakRun = run;
  PostToWindow post = post_;
  player.SetMessageCallback([host, post](int32_t id, int32_t extra) {
    if (!post) return;
    post([host, id, extra] {
      if (auto self = host.lock()) (*self)->config_.messages.ShowMessage(extra, id);
    });
  });
  // A page that arrives later is drawn only while its player is the one
  // shown: a book closed or replaced in between draws nothing.
  COstra* asking = &player;
  player.SetRedrawCallback([host, post, asking] {
    if (!post) return;
    post([host, asking] {
      auto self = host.lock();
      if (!self || (*self)->currentPlayer_ != asking) return;
      (*self)->Redraw();
      if ((*self)->pageRedrawn_) (*self)->pageRedrawn_();
    });
  });
  player.SetLogCallback([host](std::u16string_view text) {
    if (auto self = host.lock()) (*self)->log_.Write(text);
  });
  // A close or the next open stops this one inside its long steps too, so
  // the window's end waits for no content file to be laid out whole; the
  // program's end also stops the idle layout steps that follow the open.
  player.SetStopQuestion([weakRun, ending = ending_] {
    const auto run = weakRun.lock();
    return (run && run->stop) || (ending && ending());
  });
  player.SetDC(surfaceDc_.get());
  player.SetClientSize(pageRect_.right - pageRect_.left, pageRect_.bottom - pageRect_.top);
  player.SetBookUrl(c.urlArg);
  player.SetViewSettings(c.view);
  // A player reports per element or character, millions of times for a long
  // book; the window hears only the changes.  Called on the open's thread only.
  player.SetProgressCallback([host, weakRun, post, shown = -1](int32_t percent) mutable {
    if (!post || percent == shown) return;
    shown = percent;
    post([host, weakRun, percent] {
      auto self = host.lock();
      auto run = weakRun.lock();
      if (self && run && (*self)->openRun_ == run && (*self)->progress_) (*self)->progress_(percent);
    });
  });
}

void ReaderHost::OpenBookWorker(std::shared_ptr<OpenRun> run) {
  COstra& player = *run->player;
  WaitAtTheTestsOpenGate(run->stop);
  if (run->stop) return;
  run->log->Write(u"OpenBook S : " + player.BookPath());
  bool succeeded = false;
  try {
    succeeded = player.IsReady() && !run->stop && player.PrepareBook() && !run->stop && player.ReadBook() &&
                !run->stop && player.BuildBook() && !run->stop && (run->pageCount = player.Paginate()) > 0;
  } catch (const std::bad_alloc&) {
    // A hostile book can ask for more memory than there is: its open fails,
    // and the reader and the book it shows stay.
    succeeded = false;
  }
  if (run->stop) return;
  if (!succeeded) {
    run->state = player.GetStateValue();
    player.CloseBook();
  }
  if (!run->post) return;
  std::weak_ptr<ReaderHost*> host = run->host;
  std::weak_ptr<OpenRun> weakRun = run;
  run->post([host, weakRun, succeeded] {
    auto self = host.lock();
    auto done = weakRun.lock();
    if (self && done) (*self)->FinishOpen(done, succeeded);
  });
}

void ReaderHost::FinishOpen(const std::shared_ptr<OpenRun>& run, bool succeeded) {
  if (run != openRun_) return;  // an open that was cancelled meanwhile
  if (openThread_.joinable()) openThread_.join();
  openRun_.reset();
  if (!succeeded) {
    openMove_.reset();
    lastOpenState_ = run->state;
    if (progress_) progress_(-1);
    return;
  }
  lastOpenState_ = 0;
  if (currentPlayer_ && currentPlayer_ != run->player) CloseKeepingPlace(*currentPlayer_);
  currentPlayer_ = run->player;
  pageCount_ = run->pageCount;
  config_.lastReadBookFilePath = currentPlayer_->BookPath();
  config_.lastReaderState = 2;
  // A place the person asked for during the open is newer than the one
  // the book was opened for.
  if (!openMove_ || !NamesItsOwnPlace(*openMove_))
    currentPlayer_->Show(openAnchor_.empty() ? Destination::LastReadPlace() : Destination::AtAnchor(openAnchor_));
  openAnchor_.clear();
  // The window is the person's during an open: one maximised or restored
  // meanwhile has the book laid out again for its size, around the place
  // shown, as any resize does.
  if (currentPlayer_->ClientWidth() != pageWidth_ || currentPlayer_->ClientHeight() != pageHeight_)
    RelayoutForPageSize();
  if (surfaceDc_) surfaceDc_->fillRect(pageRect_, RGB(255, 255, 255));
  shownOpen_ = ++openCount_;
  AskStoreForPlace(*currentPlayer_);
  if (progress_) progress_(100);
}

// The store's question for the place read on another device, and the wait
// for the store's notes the open brings.  The window's
// thread numbers each open it makes current (shownOpen_; a close sets 0)
// and takes from the player the tasks of that open, each sharing with the
// notes context only the library's table and the book's keys, so that
// it may outlive the context, the player and this host.  A thread of its
// own runs each, and nobody waits for it: closing the book or the
// window and opening the next book return at once.  The context closed
// with its book cancels the tasks' requests and waits, so the threads end
// at once too, whatever the store does; only the program's very end joins
// such threads (EndStoreQuestions), after its books closed.  A true answer
// is posted through the mailbox (closed when the host ends) with the open's
// number; on the window's thread the host drops it unless that open's book
// is still the one shown, and the window, which may wait for a modal dialog
// before it asks the person, drops it in turn when the book shown changed
// meanwhile.  Only then does the notes context compare the places, reading
// no more of the layout than the content file of the last-read place.
void ReaderHost::AskStoreForPlace(COstra& player) {
  AskStore(player.ServerReadPageQuestion(), &ReaderHost::serverPageFound_);
  AskStore(player.StoreNotesArrival(), &ReaderHost::storeNotesArrived_);
}

void ReaderHost::AskStore(std::function<bool()> question, std::function<void(int32_t)> ReaderHost::*answer) {
  if (!question) return;
  std::weak_ptr<ReaderHost*> host = alive_;
  const int32_t open = shownOpen_;
  try {
    StoreQuestionThreads::Of().Start([question = std::move(question), mailbox = mailbox_, host, open, answer] {
      if (!question()) return;
      mailbox->Post([host, open, answer] {
        auto self = host.lock();
        if (!self || (*self)->shownOpen_ != open || !((*self)->*answer)) return;
        ((*self)->*answer)(open);
      });
    });
  } catch (const std::system_error&) {
    // No thread for the task: the book is read without its answer.
  }
}

// ---- Book operations --------------------------------------------------------

// A shown book handed over for another keeps its place; the window's own
// close saves it before `CloseCurrentBook`.
void ReaderHost::CloseKeepingPlace(COstra& player) {
  player.SaveReadPosition();
  player.CloseBook();
}

void ReaderHost::CloseCurrentBook() {
  if (!currentPlayer_) return;
  // A store question still in flight for this book is dropped.
  shownOpen_ = 0;
  // The window saves the place first, behind its log-in gate.
  currentPlayer_->CloseBook();
  currentPlayer_ = nullptr;
  pageCount_ = 0;
}

bool ReaderHost::Show(const Destination& destination) {
  if (!currentPlayer_) return false;
  const bool moved = currentPlayer_->Show(destination);
  if (moved) Redraw();
  return moved;
}

bool ReaderHost::GoTo(int32_t code, int32_t position) {
  return currentPlayer_ && Show(currentPlayer_->DestinationOfCode(code, position, u""));
}

void ReaderHost::Zoom(bool zoomIn, double factor) {
  if (!currentPlayer_) return;
  int32_t kind = currentPlayer_->GetViewKind();
  if (kind != kViewQzxImage && kind != kViewPdf) return;
  double zoom = currentPlayer_->GetZoom();
  zoom = zoomIn ? zoom * factor : zoom / factor;
  zoom = std::clamp(zoom, 0.2, 3.0);
  if ((factor == 1.1 && zoom > 0.95 && zoom < 1.05) || (factor == 1.01 && zoom > 0.992 && zoom < 1.01)) zoom = 1.0;
  currentPlayer_->SetZoom(zoom);
  ApplySettings();
}

int32_t ReaderHost::GetViewKind() const { return currentPlayer_ ? currentPlayer_->GetViewKind() : kViewNone; }

int32_t ReaderHost::HitTestPage(POINT point) const {
  if (!currentPlayer_) return 0;
  return currentPlayer_->HitTestPage(POINT{point.x - pageRect_.left, point.y - pageRect_.top});
}

bool ReaderHost::ObjectAtPoint(int32_t page, POINT point, EpubObjectInfo& out) const {
  return currentPlayer_->ObjectAtPoint(page, POINT{point.x - pageRect_.left, point.y - pageRect_.top}, out);
}

void ReaderHost::DrawSelectionBox(int32_t start, int32_t end) {
  currentPlayer_->DrawSelectionBox(surfaceDc_.get(), pageRect_, start, end, kSelectionColour);
}

std::u16string ReaderHost::GetSelectedText(int32_t start, int32_t end) const {
  return currentPlayer_->GetSelectedText(start, end);
}

void ReaderHost::ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) {
  currentPlayer_->ModifyScrap(HighlightRecord{kind, start, end, kMemoColour, 100, std::u16string(memo)});
}

void ReaderHost::AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo,
                          bool save) {
  currentPlayer_->AddScrap(HighlightRecord{kind, start, end, colour, 100, std::u16string(memo)}, save);
}

bool ReaderHost::QueryCouponList(int32_t price, std::u16string_view service) {
  return currentPlayer_->QueryCouponList(price, service);
}
StoreBookInfo ReaderHost::GetStoreBookInfo() const { return currentPlayer_->GetStoreBookInfo(); }
std::u16string ReaderHost::GetDownloadedFilePath() const { return currentPlayer_->GetDownloadedFilePath(); }
bool ReaderHost::OrderWithoutPayment(std::u16string_view service) {
  return currentPlayer_->OrderWithoutPayment(service);
}
bool ReaderHost::AddToCart(std::u16string_view service) { return currentPlayer_->AddToCart(service); }
bool ReaderHost::DownloadAndRegister(std::u16string_view service) {
  return currentPlayer_->DownloadAndRegister(service);
}
bool ReaderHost::PayOrder(int32_t price, std::u16string_view coupon, std::u16string_view passwordFlag,
                          std::u16string_view password, std::u16string_view payMethod, std::u16string_view service) {
  return currentPlayer_->PayOrder(price, coupon, passwordFlag, password, payMethod, service);
}
bool ReaderHost::ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) {
  return currentPlayer_->ValidatePassword(password, passwordFlag);
}

}  // namespace Qorin
