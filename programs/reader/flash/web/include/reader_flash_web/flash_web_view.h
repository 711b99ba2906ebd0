// The Flash window of the reader: a child window laid over the page area of
// the main window, holding a web view that runs the Ruffle player (the
// project's stand-in for the Flash control, installed into the program
// folder's "ruffle" folder by scripts/install-deps).  The page, Ruffle and
// the movies come from one private URL scheme served from memory and that
// folder; every other request, navigation, window and network use is
// refused.  The control's members map onto Ruffle's player:
//   Movie      load the movie (from the scheme, never a file); the book's
//              other movies lie beside it, for the movie to load by name
//   Play       play;  StopPlay  pause
//   IsPlaying  whether it was set playing and has not stopped itself
//   Rewind     load the movie again (frame 1), keeping play or stop
//   TotalFrames the frame count the movie's header gives
//   FrameNum   Ruffle tells no frame: the frame is counted from the time
//              played at the movie's rate, up to a frame whose actions
//              stop the movie (flash_frame_clock.h); setting it rewinds
//              and plays until that frame's time has passed, then keeps
//              the state the movie had.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "reader_flash/flash_frame_clock.h"
#include "reader_flash/flash_view.h"

class QWebEnginePage;
class QWebEngineView;

namespace Qorin {

class FlashSchemeHandler;

// Registers the private URL scheme; the program calls it before it makes its
// QApplication (the web engine requires that order).
void RegisterFlashScheme();

// The window is a child of the main window, which may be destroyed first:
// then the movie simply has no window any more.
class FlashWebView : public QObject, public FlashView {
  Q_OBJECT

 public:
  // `ruffleFolder` holds Ruffle's files; `mainWindow` is the window the
  // movie lies over, and `pageOrigin` where its page surface starts in it
  // (the rectangles the player gives are on that surface).
  FlashWebView(const QString& ruffleFolder, QWidget* mainWindow, std::function<QPoint()> pageOrigin = {});
  ~FlashWebView() override;

  void PlaceWindow(const RECT& rect) override;
  void ShowWindow(bool show) override;
  bool IsWindowVisible() const override;
  bool CreateControl(const RECT& rect) override;
  bool HasControlWindow() const override;
  void MoveControl(const RECT& rect) override;
  void ShowControl(bool show) override;
  void PutMovie(const FlashMovie& movie) override;
  int32_t FrameNum() override;
  void PutFrameNum(int32_t frame) override;
  void Play() override;
  void Rewind() override;
  int32_t TotalFrames() override;
  void StopPlay() override;
  bool IsPlaying() override;
  void SetSpaceKeyHandler(std::function<void()> handler) override { spaceKey_ = std::move(handler); }

  // The picture the movie area shows now.
  QImage GrabMovie();
  // Whether Ruffle has read the current movie's header.
  bool MovieKnown() const { return movieKnown_; }
  // The window (null once the main window is gone).
  QWidget* Window() const { return window_; }

 private:
  friend class FlashPlayerPage;
  void PageMessage(const QString& message);
  void RunScript(const QString& script);
  void LoadCurrentMovie(bool playing);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

  QPointer<QWidget> mainWindow_;
  std::function<QPoint()> pageOrigin_;
  QPointer<QWidget> window_;
  QPointer<QWebEngineView> web_;
  QWebEnginePage* page_ = nullptr;
  std::unique_ptr<FlashSchemeHandler> scheme_;
  bool pageReady_ = false;
  QStringList pendingScripts_;
  bool movieKnown_ = false;
  bool movieEmpty_ = true;
  std::u16string movieName_;  // the name the current movie is served under
  int generation_ = 0;
  FlashFrameClock clock_;
  QElapsedTimer time_;
  int seekTimer_ = 0;
  std::function<void()> spaceKey_;
};

}  // namespace Qorin
