// ReaderHost: the reading host, through which the reader's main window
// reaches the book on screen.  It owns the page surface (a memory device
// context over a premultiplied BGRA bitmap the window shows without a
// copy) into which the current player draws, the view settings waiting to
// be applied, the reader's log, and the open-book worker: the thread on
// which a newly chosen book runs its open steps while the window shows a
// progress bar.
//
// One book opens at a time.  OpenBook while a worker runs stops that worker
// at its next step, joins it and closes the player it was opening, then
// starts the new one.  The worker only runs the opening player's steps: it
// never touches the current player or the surface.  It hands its result to
// the window thread through the poster the program installs (a posted
// event there), and the window thread swaps the players, closes the
// previous one, moves the new one to its reading position (unless the
// person asked for another place meanwhile, KeepMoveForOpen), lays it out
// again when the window changed size meanwhile and reports progress 100.
// Progress, messages and the server-page question from the players reach
// the window thread the same way; how that question is asked without the
// window ever waiting for the store is told above
// ReaderHost::AskStoreForPlace.
//
// Names used for the same operations in part of the reader's design notes:
//   Refresh -> ApplySettings, CommitPendingSettings -> CommitSettings,
//   CommitPendingSettingsChanged -> CommitSettingsChanged,
//   RevertPendingSettings -> LoadPendingSettings, Resize -> SetClientSize,
//   CreateBackBuffer -> CreatePageSurface, DrawPage -> Redraw,
//   GoToAndDraw -> GoTo, GetReadyCode -> GetViewKind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader/book_types.h"
#include "reader/costra.h"
#include "reader/destination.h"
#include "reader/reader_config.h"
#include "reader/reader_messages.h"

namespace Qorin {

// Where a newly opened book is shown first: at the anchor named on the
// command line (`id`), or else at its last reading position.
struct OpenRequest {
  std::u16string anchor;  // empty: the last reading position

  static OpenRequest AtLastRead() { return {}; }
  static OpenRequest AtAnchor(std::u16string_view anchor) { return {std::u16string(anchor)}; }
};

// Whether opening the book at `path` may reach the network (a store book,
// an image book): OpenBook sets the network library up for it on the
// window's thread first; a local book never loads it.
bool MayReachTheNetwork(std::u16string_view path);

// The colours the host adds to selection and memo marks, and the colour of
// highlight marks.
inline constexpr COLORREF kSelectionColour = 0xEAAF7E;
inline constexpr COLORREF kMemoColour = 0xAFD3FD;
inline constexpr COLORREF kHighlightColour = RGB(252, 249, 170);
// The colour a stored note of the kind is marked with.
inline COLORREF MarkColourOf(int32_t kind) { return kind == kNoteHighlight ? kHighlightColour : kMemoColour; }

class ReaderHost {
 public:
  // Runs a task on the window thread, later (a posted event).
  using PostToWindow = std::function<void(std::function<void()> task)>;

  // The host asks `players` for the player of each book it opens; the
  // players stay there when the host ends.
  ReaderHost(ReaderConfig& config, PlayerCache& players, PostToWindow post);
  // Stops and joins the open worker and drops a store question still in
  // flight (AskStoreForPlace); the players stay in the cache.
  ~ReaderHost();
  // The program's end, once its books closed (which ends their questions'
  // requests at once): waits for the threads of the store questions, so
  // that none outlives the program.
  static void EndStoreQuestions();
  ReaderHost(const ReaderHost&) = delete;
  ReaderHost& operator=(const ReaderHost&) = delete;

  // What the program lent the players.
  const ReaderServices& Services() const { return players_.Services(); }

  // The window's progress function: 0 to 100 during an open, 100 when the
  // opened book became current, -1 when the open failed.  Called on the
  // window thread.
  void SetProgressFunction(std::function<void(int32_t)> progress) { progress_ = std::move(progress); }
  // Called on the window thread when the store keeps a position read on
  // another device for the book of the open numbered `open` (ShownOpen),
  // while that book is still the one shown.
  void SetServerPageFunction(std::function<void(int32_t open)> found) { serverPageFound_ = std::move(found); }
  // Called on the window thread when the store's notes the open numbered
  // `open` brought have changed the book's notes in the library, while that
  // book is still the one shown.
  void SetStoreNotesFunction(std::function<void(int32_t open)> arrived) { storeNotesArrived_ = std::move(arrived); }
  // Called on the window thread after the current player asked for its
  // page to be drawn again and the surface was redrawn, so the window shows it.
  void SetPageRedrawnFunction(std::function<void()> redrawn) { pageRedrawn_ = std::move(redrawn); }
  // Whether the program is ending (the session's end asked the window to
  // close): asked, on any thread, inside the players' long steps (an open's
  // layout, an idle layout step on the window's thread), which then end at
  // their next poll.  Set before the first open.
  void SetEndingQuestion(std::function<bool()> ending) { ending_ = std::move(ending); }

  // Settings.  `pending` is a copy of the configuration's view settings that
  // the window and the settings dialogs edit; CommitSettings makes it the
  // configuration's, LoadPendingSettings (a cancelled dialog) copies the
  // configuration's back, except the wide view, which keeps what the window
  // last put there.
  void LoadPendingSettings();
  void CommitSettings();
  // A change that takes effect at once, outside a dialog's pending change:
  // made to the configuration and the pending copy alike, so a later commit
  // keeps it.
  void ChangeSettingsNow(const std::function<void(ViewSettings&)>& change);
  // CommitSettings, then whether a committed setting changed since the last
  // ApplySettings, that is whether the book needs applying and drawing again.
  bool CommitSettingsChanged();
  void ApplySettings();
  ViewSettings pending;

  // Surface and drawing.
  void CreatePageSurface();
  bool SetClientSize(int32_t width, int32_t height);
  void Redraw();
  // One step of the current player's layout left from a resize or an open
  // (see COstra::ContinueLayout); true while more is left.  The step waits
  // for DrawLayoutSteps to be drawn.
  bool ContinueLayout();
  // Draws what the layout steps since the last drawing changed
  // (COstra::DrawAfterLayoutStep), once however many they were: the part of
  // the surface drawn again, empty when no step waits.
  RECT DrawLayoutSteps();
  bool LayoutStepsWaitForDrawing() const { return layoutStepsToDraw_; }
  lumeno::DeviceContext* Surface() const { return surfaceDc_.get(); }
  const lumeno::Bitmap* SurfaceBitmap() const { return surface_.get(); }
  const RECT& PageRect() const { return pageRect_; }

  // Book.
  bool OpenBook(std::u16string_view path, const OpenRequest& request);
  // The book the reader was started with ("/file:", at the anchor "id"
  // names), else the book read last while its file is there: the page is
  // made blank and its open started.  False when there is no such book or
  // its open cannot start.
  bool OpenFirstBook();
  // The page surface made blank for a book about to open.
  void ClearPage();
  // Stops a running open and waits for its worker; nothing when none runs.
  void CancelOpen();
  // Asks a running open to stop at its next step without waiting for it;
  // the next open, or the host's end, waits for its worker.
  void StopOpen();
  bool IsOpening() const { return openThread_.joinable(); }
  // A move the person asked for while an open runs, for the book it opens:
  // a later one replaces an earlier one, as on a shown book.  One that
  // names its own place (NamesItsOwnPlace) is shown instead of the open's
  // first place (the anchor or the last-read place); a turn turns from
  // that place.  Nothing when no open runs.
  void KeepMoveForOpen(const Destination& destination);
  // The move kept for the open that made the current book, once: the window
  // makes it as any move (it may wait for the layout's slices).  Another
  // open, a cancelled one and a failed one drop it.
  std::optional<Destination> TakeMoveOfOpen() { return std::exchange(openMove_, std::nullopt); }
  // Closes the current player's book; the host then has no current player.
  // Nothing when there is none, so closing twice is safe.
  void CloseCurrentBook();
  // Shows a destination in the current player and draws it when it moved.
  bool Show(const Destination& destination);
  // Show for an integer position code, read as the current player's
  // format counts places.
  bool GoTo(int32_t code, int32_t position);
  void Zoom(bool zoomIn, double factor);
  int32_t GetViewKind() const;
  int32_t HitTestPage(POINT point) const;
  COstra* CurrentPlayer() const { return currentPlayer_; }
  // The number of the open whose book is shown; 0 while none is.
  int32_t ShownOpen() const { return shownOpen_; }
  int32_t LastOpenState() const { return lastOpenState_; }
  int32_t PageCount() const { return pageCount_; }
  // The window's normal rectangle as the last session left it, and whether
  // that session ended maximised.
  const RECT& WindowRect() const { return windowRect_; }
  bool WindowMaximised() const { return windowMaximised_; }

  // Forwarders to the current player (callers make sure one exists).
  bool ObjectAtPoint(int32_t page, POINT point, EpubObjectInfo& out) const;
  void DrawSelectionBox(int32_t start, int32_t end);
  std::u16string GetSelectedText(int32_t start, int32_t end) const;
  void ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo);
  void AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo, bool save);
  bool QueryCouponList(int32_t price, std::u16string_view service);
  StoreBookInfo GetStoreBookInfo() const;
  std::u16string GetDownloadedFilePath() const;
  bool OrderWithoutPayment(std::u16string_view service);
  bool AddToCart(std::u16string_view service);
  bool DownloadAndRegister(std::u16string_view service);
  bool PayOrder(int32_t price, std::u16string_view coupon, std::u16string_view passwordFlag,
                std::u16string_view password, std::u16string_view payMethod, std::u16string_view service);
  bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag);

  ReaderLog& Log() { return log_; }
  ReaderConfig& Config() { return config_; }

 private:
  struct OpenRun;
  class Mailbox;

  void ConfigurePlayer(COstra& player, const std::shared_ptr<OpenRun>& run);
  static void OpenBookWorker(std::shared_ptr<OpenRun> run);
  void FinishOpen(const std::shared_ptr<OpenRun>& run, bool succeeded);
  // Lays the current book out again for the page's size and draws it, as
  // after any change of the window's size.
  void RelayoutForPageSize();
  static void CloseKeepingPlace(COstra& player);
  void AskStoreForPlace(COstra& player);
  // Runs a store task of the shown open off the window's thread; a true
  // answer reaches the host's function `answer` on the window's thread.
  void AskStore(std::function<bool()> question, std::function<void(int32_t)> ReaderHost::*answer);

  ReaderConfig& config_;
  PlayerCache& players_;
  PostToWindow post_;
  std::shared_ptr<ReaderHost*> alive_;  // posted tasks run only while the host lives
  std::u16string openAnchor_;
  std::optional<Destination> openMove_;
  bool layoutChanged_ = false, textOptionsChanged_ = false, imageOptionsChanged_ = false;
  bool fontChanged_ = false, marginsChanged_ = false;
  RECT windowRect_{};
  bool windowMaximised_ = false;
  int32_t pageWidth_ = 1024, pageHeight_ = 755;
  RECT pageRect_{0, 0, 1024, 755};
  bool layoutStepsToDraw_ = false;
  ReaderLog log_;
  COstra* currentPlayer_ = nullptr;
  std::shared_ptr<OpenRun> openRun_;
  std::thread openThread_;
  // Posts for workers that may outlive the host; closed when it ends.
  std::shared_ptr<Mailbox> mailbox_;
  int32_t openCount_ = 0;
  int32_t shownOpen_ = 0;
  int32_t lastOpenState_ = 0;
  int32_t pageCount_ = 0;
  std::unique_ptr<lumeno::DeviceContext> surfaceDc_;
  std::unique_ptr<lumeno::Bitmap> surface_;
  std::function<void(int32_t)> progress_;
  std::function<void(int32_t)> serverPageFound_;
  std::function<void(int32_t)> storeNotesArrived_;
  std::function<void()> pageRedrawn_;
  std::function<bool()> ending_;
};

}  // namespace Qorin
