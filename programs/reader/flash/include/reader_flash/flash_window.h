// The own-format player's Flash window: CFlashDlg decides when a movie
// changes and where the window lies over the page, CShockwaveflash holds the
// movie control inside it and turns the player's movie operations and the
// movie area's keys into the control's members.  Both keep only the rules;
// the window itself is a FlashView made on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/types.h"
#include "reader_flash/flash_view.h"

namespace Qorin {

class CShockwaveflash {
 public:
  // Hands the control `movie` when it names another movie than the one
  // last loaded (`identity`, compared ignoring case), places the control
  // in `rect` and starts it; creates the control first when the Flash window
  // `parent` exists and it has none.  Answers whether the host has a window.
  bool LoadMovie(const std::u16string& identity, const FlashMovie& movie, FlashView* parent, const RECT& rect);
  void Play();
  // Moves a tenth of the movie on (never past five frames before its end)
  // or back (never before frame 1), and plays.
  void StepForward();
  void StepBack();
  // The last frame; the movie keeps its playing state.
  void GoToEnd();
  void StopPlay();
  void Rewind();
  // The space key in the movie area: stops a playing movie, starts a
  // stopped one.  Answers that the key was used.
  bool SpaceKey();
  // Forgets the control (its window is gone).
  void Reset();

  bool Created() const { return view_ != nullptr; }
  const RECT& Rectangle() const { return rectangle_; }
  const std::u16string& Identity() const { return identity_; }
  const std::u16string& MovieFile() const { return movie_.file; }

 private:
  FlashView* view_ = nullptr;  // the window that carries the control, once created
  RECT rectangle_{};
  FlashMovie movie_;
  std::u16string identity_;
};

class CFlashDlg {
 public:
  explicit CFlashDlg(FlashViewMaker makeView = {}) : makeView_(std::move(makeView)) {}

  // Shows the movie that `path` names over `rect` (main-window coordinates):
  // a path other than the current one (compared exactly) reloads the
  // control; a new rectangle moves the window and the control.  Answers
  // whether a movie was (re)loaded.  Without a window (none can be made)
  // nothing is loaded.
  bool ShowMovie(const std::u16string& path, const FlashMovie& movie, const RECT& rect);
  // Hides the window and shows it again, as after a new movie.
  void Reshow();
  // The player's hide and show: stop or restart the movie with the window.
  void HideFlash();
  void ShowFlash();
  // Hides the window (before a new page is drawn).
  void Hide();
  // Closes and destroys the window with its control.
  void Destroy();

  bool Exists() const { return view_ != nullptr; }
  bool Visible() const { return view_ && view_->IsWindowVisible(); }
  CShockwaveflash& Control() { return control_; }
  const std::u16string& CurrentPath() const { return currentPath_; }
  const RECT& Placement() const { return placement_; }

 private:
  FlashViewMaker makeView_;
  std::unique_ptr<FlashView> view_;
  std::u16string currentPath_;
  FlashMovie movie_;
  RECT placement_{};
  CShockwaveflash control_;
};

}  // namespace Qorin
