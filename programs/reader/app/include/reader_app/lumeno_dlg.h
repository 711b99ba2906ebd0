// `CLumenoDlg`: the reader's main window, where a person reads.  A
// frameless top-level window that shows the page image the current player
// draws into the reading host's surface (wrapped, never copied), with the
// page slider along the bottom, the open-progress bar, the bookmark ribbon
// and the two page-turn arrows; the band across the top belongs to the
// toolbar.  It opens the first book, reacts to the end of every open and to
// the players' and dialogs' messages (reader_events.h), turns keys, clicks,
// the wheel and drags into page turns, scrolling, zoom, links and text
// selections, and saves the window and reading positions when it closes.
//
// Opens run on the host's open-book worker; their progress and result reach
// this window on its own thread, where the host has already made the opened
// player current.  A later open that fails keeps the book on screen; only a
// reader that never showed a book ends on a failed open.
//
// What the window opens but does not own (message boxes, settings, memos,
// highlights, the next-volume flow, image and clip windows) goes through
// ReaderDialogs.  The set-up is split from the constructor (OnInitDialog) so
// a test can place things before the first book opens.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "reader_app/frame_pacer.h"
#include "reader_app/main_window_geometry.h"
#include "reader/reader_host.h"
#include "reader_app/reader_dialogs.h"
#include "reader_toolbar/toolbar_owner.h"

class QLabel;
class QProgressBar;

namespace Qorin {

class CAlertDlg;
class CChildDlg;
class CToolTipDlg;
class PageSlider;

// The press timer counts how long the left button is held.
inline constexpr int TIMER_PRESS = 215;
inline constexpr int kPressTickMs = 100;
inline constexpr int kAlertMs = 1500;

class CLumenoDlg : public QWidget, public ToolbarOwner {
 public:
  CLumenoDlg(ReaderHost& host, ReaderDialogs& dialogs);
  ~CLumenoDlg() override;

  // The window's set-up: caption, first rectangle, controls, surface, the
  // first book, the tool-tip and the alert.  `firstBookStarted` is what
  // PrepareFirstBook answered when it ran; without it the set-up opens the
  // first book itself.
  void OnInitDialog(std::optional<bool> firstBookStarted = std::nullopt);
  // Starts opening the first book before the window is built, on the page
  // surface the window will have, so its layout runs while the window's
  // controls are made; false when it could not start.
  static bool PrepareFirstBook(ReaderHost& host);

  // Navigation.
  bool OpenBook(const std::u16string& path, const OpenRequest& request);
  // Every move of the book takes this one road, whoever asks (keys, clicks,
  // the slider, links, the dialogs' posted moves, the store's place): the
  // player prepares it one slice at a time while it needs layout
  // (COstra::PrepareMove), the window's events handled and the progress bar
  // shown between slices, and it is made once it can be at once, the page
  // controls refreshed.  A move asked meanwhile replaces the waiting one,
  // and another book shown drops it.
  void Move(const Destination& destination);
  // A page move the person pressed (a key, the wheel, a turn arrow): while
  // a book opens it is kept for that book, else made at once.
  void PressMove(const Destination& destination);
  void PreviousPage() { PressMove(Destination::Back()); }
  void NextPage() { PressMove(Destination::Forward()); }
  void FirstPage() { PressMove(Destination::First()); }
  void LastPage() { PressMove(Destination::Last()); }
  void ZoomIn();
  void ZoomOut();
  void ScrollView(int32_t horizontal, int32_t vertical);
  void UpdatePageControls() override;
  // Whether the resized book is still being laid out in idle steps.
  bool LayingOut() const { return layoutTimer_.isActive() || host_.LayoutStepsWaitForDrawing(); }
  // Whether a move waits for the slices of its layout.
  bool MoveWaiting() const { return waitingMove_.has_value(); }

  // Commands of the toolbar and the tool-tip.
  void ShowSettings() override;
  void ShowSearch() override;
  void ShowContents() override;
  void AddBookmarkHere() override;
  void SetSinglePage(bool onePage) override;
  void ToggleMaximise() override;
  void ToggleWideView() override;
  void SearchSelectedText();
  // Commits the pending settings and, when any changed, lays out and shows
  // the page again (after a settings dialog or a zoom from one).
  void ApplyPendingAfterZoom();
  void ShowMarkForPage() override;
  void RunMemoDialog(int32_t start, int32_t end);

  // The toast: shows `text` over the bottom edge for 1.5 seconds and
  // returns at once; a newer text takes its place and its time.
  void ShowAlert(const std::u16string& text);

  // Notes and store gates.
  bool RequireLogin() override;
  void SaveReadPosition();
  void AddHighlight();
  // The store found the member unknown: notes and saved positions stop for
  // the rest of the run.
  void ClearLoggedIn() { loggedIn_ = false; }
  void SetNextVolumeAvailable(bool available) { nextVolumeAvailable_ = available; }

  // Keys and the wheel from any of the reader's windows; yes when consumed.
  bool HandleReaderKey(QEvent* event) override;
  // The progress of an open: 0..100, 100 when the book became current, -1
  // when the open failed.
  void OnOpenProgress(int32_t percent);
  // Saves the positions and closes the book; runs once.
  void OnClosing();
  // Ends the reader: OnClosing, then the window closes.
  void OnCancel() override;

  // Called each time an opened book has been drawn and shown.
  void SetBookShownFunction(std::function<void()> shown) { bookShown_ = std::move(shown); }

  ReaderHost& Host() override { return host_; }
  bool BookOpened() const override { return bookOpened_; }
  bool IsReversed() const { return reversed_; }
  bool IsLoggedIn() const { return loggedIn_; }
  bool IsWideView() const override { return wideView_; }
  bool IsMaximised() const override { return maximised_; }
  bool IsTwoPage() const { return twoPage_; }
  int ExitCode() const { return exitCode_; }
  int32_t SelectionStart() const { return selectionStart_; }
  int32_t SelectionEnd() const { return selectionEnd_; }
  const std::u16string& SelectedText() const { return selectedText_; }
  int PressTicks() const { return pressTicks_; }
  // The page image's place in the client area.
  QRect PageArea() const;

  // The toolbar's view of the window.
  QWidget* OwnerWindow() override { return this; }
  void ShowMessageBox(const std::u16string& text) override { dialogs_.ShowMessageBox(text); }
  void ToolbarMouseMove(QPoint point, bool leftHeld) override { OnMouseMove(point, leftHeld); }

  // The child windows, for the toolbar and tests.
  CChildDlg* Toolbar() const { return toolbar_; }
  CToolTipDlg* ToolTip() const { return toolTip_; }
  CAlertDlg* Alert() const { return alert_; }
  PageSlider* Slider() const { return slider_; }
  QProgressBar* Progress() const { return progress_; }
  QLabel* BookmarkMark() const { return mark_; }
  QLabel* LeftArrow() const { return leftArrow_; }
  QLabel* RightArrow() const { return rightArrow_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Set-up and layout (lumeno_dlg.cpp).
  void PlaceControls(int w, int h);
  // The window's first place: the normal rectangle remembered, or, when the
  // last session ended maximised, the work area around it.
  static QRect InitialRect(const ReaderHost& host);
  // The normal rectangle remembered, kept on the screens.
  static QRect NormalRect(const ReaderHost& host);
  // The window's rectangle maximised in a work area.
  static QRect MaximisedRect(const QRect& work);
  // The rectangle the window has when neither maximised nor in the wide
  // view: what is remembered at the close, beside whether it is maximised.
  QRect NormalGeometry() const;
  void OpenFirstBook(std::optional<bool> started);
  // The progress of an open that has started.
  void ShowOpening();
  // The progress bar's share done (0 to 100), painted with the window.
  void SetProgress(int32_t percent);
  void OnOpenFinished(bool succeeded);
  // A move a dialog posted.
  void OnPlayerNavigate(const Destination& destination);
  // One slice of the waiting move, or the move made once it can be.
  void NextMoveSlice();
  // Shows the destination and refreshes the page controls; a turn past
  // either end of the book asks for the adjacent volume instead.
  void MakeMove(const Destination& destination);
  // True when a store answer for the open numbered `open` is not to be
  // acted on now: dropped for a book no longer shown, or handed to `again`
  // later while a dialog is up.
  bool WaitsForTheShownOpen(int32_t open, void (CLumenoDlg::*again)(int32_t));
  // The store keeps a place read on another device for the open numbered
  // `open` (ReaderHost::ShownOpen).
  void OnServerPageFound(int32_t open);
  // The store's notes the open brought changed the book's notes: they are
  // read again and drawn.
  void OnStoreNotesArrived(int32_t open);
  void OnSliderClicked(int windowX);
  void ApplySliderColours();
  // The page area takes the window's new size: the page shown is laid out
  // at once, the rest of the book in idle steps.
  void ResizePages();
  void ContinueLayout();
  // What the slices since the last frame changed: the idle steps' footers,
  // the slider's page count, a waiting move's progress.
  void DrawSlicesFrame();
  void UpdateSlider();
  QRect ScreenWorkArea() const;
  static QRect WorkAreaAt(QPoint point);

  // Input (lumeno_dlg_input.cpp).
  void OnMouseWheel(QWheelEvent* event);
  void TurnByWheelDuringOpen(int delta);
  void OnLButtonDown(QPoint point);
  void OnMouseMove(QPoint point, bool leftHeld);
  void OnLButtonUp(QPoint point);
  void OnRButtonDown(QPoint point);
  void TurnZonesClicked(QPoint point);
  void FollowLink(QPoint point);
  void OpenWebLink(QPoint point);
  void ClickObjectAt(QPoint point);
  void PlayAudioClip(QPoint point);
  void ShowFullSizeImage(QPoint point);
  void DragSelect(QPoint point);
  // Shows the selection tool-tip for a release at `point` beside the lines
  // `top` to `bottom` the selection covers.
  void RedrawAfterSearch();
  void PlaceToolTip(QPoint point, int32_t top, int32_t bottom, int32_t start, int32_t end);
  // The lines a note of [start, end) under `point` covers: from the point's
  // line up and down while the text at the point's x belongs to the note.
  std::pair<int32_t, int32_t> NoteLines(QPoint point, int32_t start, int32_t end);
  void UpdateCursor(QPoint point);
  bool CtrlHeld() const;

  // Notes (lumeno_dlg_notes.cpp).
  void OnNotesChanged(bool reapply);
  void ShowEndOfBookHint();

  ReaderHost& host_;
  ReaderDialogs& dialogs_;
  CChildDlg* toolbar_ = nullptr;
  PageSlider* slider_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* mark_ = nullptr;
  QLabel* leftArrow_ = nullptr;
  QLabel* rightArrow_ = nullptr;
  CToolTipDlg* toolTip_ = nullptr;
  CAlertDlg* alert_ = nullptr;
  // Hides the alert: no wait of the window's thread holds it up, so a key
  // held meanwhile cannot nest what it starts inside that wait.
  QTimer alertTimer_;
  QTimer pressTimer_;
  // Runs the steps of a resized book's layout while the window is idle.
  QTimer layoutTimer_;
  // Runs the slices of a waiting move (Move), which the idle steps leave to
  // it; the open whose book it was asked of.
  QTimer moveTimer_;
  std::optional<Destination> waitingMove_;
  // The share of the waiting move done, for the next frame to show; none
  // while the move has not needed a slice.
  std::optional<int32_t> moveProgress_;
  FramePacer frames_{*this, [this] { DrawSlicesFrame(); }};
  int32_t waitingMoveOpen_ = 0;

  int pressTicks_ = 0;
  bool bookOpened_ = false, everOpened_ = false;
  bool twoPage_ = false, wideView_ = false, maximised_ = false;
  // Where the restore button returns the maximised window, and where the
  // end of the wide view returns it.
  QRect normalRect_, beforeWideRect_;
  int32_t pageCount_ = 0, currentPage_ = 0;
  bool hasAnchor_ = false;
  int32_t selectionAnchor_ = 0, selectionEndPos_ = 0;
  // Where the selection began, and the height of a line there.
  QPoint anchorPoint_;
  int32_t lineHeight_ = 0;
  int32_t selectionStart_ = 0, selectionEnd_ = 0;
  std::u16string selectedText_;
  ShelvaneBookInfo bookRecord_{};
  bool reversed_ = false;
  bool nextVolumeAvailable_ = false;
  // The store is being asked about the adjacent volume (the check after an
  // open, or the flow at either end): a turn past the end meanwhile is
  // dropped, so a held key never stacks questions.
  bool askingStore_ = false;
  bool loggedIn_ = true;
  bool buttonDown_ = false, moved_ = false;
  QPoint lastMousePoint_;
  bool closed_ = false;
  std::function<void()> bookShown_;
  int exitCode_ = 0;
};

}  // namespace Qorin
