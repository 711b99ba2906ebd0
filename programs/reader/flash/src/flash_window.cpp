// The rules of the Flash window and its movie control; see flash_window.h.
#include "reader_flash/flash_window.h"

#include <algorithm>

#include "platform/text.h"

namespace Qorin {
namespace {

// Decides when a movie is reloaded, moved, shown or stopped, and passes that on to a FlashView.
// CFlashDlg owns the view and compares paths and rectangles; CShockwaveflash borrows the same view
// as its control and turns steps and keys into frame numbers and play calls. ShowMovie makes the
// view on first use, and Destroy returns both to their empty state.
bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

bool CShockwaveflash::LoadMovie(const std::u16string& identity, const FlashMovie& movie, FlashView* parent,
                                const RECT& rect) {
  if (!lumeno::equalsIgnoreCase(identity, identity_)) {
    identity_ = identity;
    // Compared before `movie_` is overwritten below; a new identity for the same file does not
    // hand the movie over again.
    if (view_ && !lumeno::equalsIgnoreCase(movie.file, movie_.file)) view_->PutMovie(movie);
  }
  movie_ = movie;
  if (view_ && !sameRect(rect, rectangle_)) view_->MoveControl(rect);
  rectangle_ = rect;
  // The first load: the branch above skipped PutMovie for want of a view, so the movie is handed
  // over here, once the control is created.
  if (parent && !view_) {
    view_ = parent;
    view_->CreateControl(rectangle_);
    view_->SetSpaceKeyHandler([this] { SpaceKey(); });
    view_->PutMovie(movie_);
  }
  if (!view_) return false;
  view_->ShowControl(false);
  view_->ShowControl(true);
  Play();
  return view_->HasControlWindow();
}

void CShockwaveflash::Play() {
  if (view_) view_->Play();
}

// With 100 frames, frame 50 goes to 60 and frame 90 to 95; with 4 frames the limit of -1 is raised
// to 1.
void CShockwaveflash::StepForward() {
  if (!view_) return;
  const int32_t total = view_->TotalFrames();
  const int32_t current = view_->FrameNum();
  // Short movies (under six frames) would be sent before their first frame.
  view_->PutFrameNum(std::max(1, std::min(total - 5, current + total / 10)));
  view_->Play();
}

// With 100 frames, frame 5 would give -5 and goes to 1; under ten frames the step is 0.
void CShockwaveflash::StepBack() {
  if (!view_) return;
  const int32_t total = view_->TotalFrames();
  const int32_t back = view_->FrameNum() - total / 10;
  view_->PutFrameNum(back > 0 ? back : 1);
  view_->Play();
}

void CShockwaveflash::GoToEnd() {
  if (view_) view_->PutFrameNum(view_->TotalFrames());
}

void CShockwaveflash::StopPlay() {
  if (view_) view_->StopPlay();
}

void CShockwaveflash::Rewind() {
  if (view_) view_->Rewind();
}

bool CShockwaveflash::SpaceKey() {
  if (!view_) return true;
  if (view_->IsPlaying())
    view_->StopPlay();
  else
    view_->Play();
  return true;
}

void CShockwaveflash::Reset() { *this = CShockwaveflash(); }

bool CFlashDlg::ShowMovie(const std::u16string& path, const FlashMovie& movie, const RECT& rect) {
  if (!view_ && makeView_) view_ = makeView_();
  if (!view_) return false;
  bool changes = false;
  // The path alone decides: other bytes under the current path are ignored.
  if (path != currentPath_) {
    currentPath_ = path;
    movie_ = movie;
    changes = true;
  }
  if (!sameRect(rect, placement_)) {
    placement_ = rect;
    view_->PlaceWindow(placement_);
    // Before LoadMovie has created the control there is nothing to move; it then gets its
    // rectangle from that call.
    if (view_->HasControlWindow())
      view_->MoveControl(RECT{0, 0, placement_.right - placement_.left, placement_.bottom - placement_.top});
  }
  if (!changes) return false;
  control_.LoadMovie(currentPath_, movie_, view_.get(),
                     RECT{0, 0, placement_.right - placement_.left, placement_.bottom - placement_.top});
  return true;
}

void CFlashDlg::Reshow() {
  if (!view_) return;
  view_->ShowWindow(false);
  view_->ShowWindow(true);
}

void CFlashDlg::HideFlash() {
  if (!view_) return;
  control_.StopPlay();
  view_->ShowWindow(false);
}

void CFlashDlg::ShowFlash() {
  if (!view_) return;
  control_.Play();
  view_->ShowWindow(true);
}

void CFlashDlg::Hide() {
  if (view_) view_->ShowWindow(false);
}

void CFlashDlg::Destroy() {
  if (view_ && view_->IsWindowVisible()) view_->ShowWindow(false);
  // The control holds a plain pointer to the view, so it forgets it before the view is destroyed.
  control_.Reset();
  view_.reset();
  // Cleared so that showing the same path again counts as a change and loads into the new window.
  currentPath_.clear();
  movie_ = {};
  placement_ = {};
}

}  // namespace Qorin
