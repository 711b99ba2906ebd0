// The recording Flash window of the tests; see fake_flash_view.h.
#include "reader_flash_testing/fake_flash_view.h"

#include <string>

namespace Qorin::testing {
namespace {

// Edges go in the order left, top, right, bottom, joined by commas without spaces: {10, 100, 310,
// 400} gives "10,100,310,400". Tests compare whole call strings, so a change of this form breaks
// their expectations.
std::string rectText(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
         std::to_string(rect.bottom);
}

}  // namespace

void FakeFlashView::PlaceWindow(const RECT& rect) { state_.calls.push_back("place " + rectText(rect)); }

void FakeFlashView::ShowWindow(bool show) {
  state_.visible = show;
  state_.calls.push_back(show ? "show" : "hide");
}

// Reports success for any rectangle, so a failing control is not something this window can play
// out.
bool FakeFlashView::CreateControl(const RECT& rect) {
  state_.controlWindow = true;
  state_.calls.push_back("create " + rectText(rect));
  return true;
}

void FakeFlashView::MoveControl(const RECT& rect) { state_.calls.push_back("move " + rectText(rect)); }

void FakeFlashView::ShowControl(bool show) { state_.calls.push_back(show ? "show control" : "hide control"); }

void FakeFlashView::PutMovie(const FlashMovie& movie) {
  state_.movies.push_back(movie);
  state_.calls.push_back("movie");
}

void FakeFlashView::PutFrameNum(int32_t frame) {
  state_.frame = frame;
  state_.calls.push_back("frame " + std::to_string(frame));
}

void FakeFlashView::Play() {
  state_.playing = true;
  state_.calls.push_back("play");
}

// Goes to frame 1 and leaves `playing` as it was.
void FakeFlashView::Rewind() {
  state_.frame = 1;
  state_.calls.push_back("rewind");
}

void FakeFlashView::StopPlay() {
  state_.playing = false;
  state_.calls.push_back("stop");
}

// The maker keeps a reference, so `state` must outlive it and its views. Views made one after
// another write to the same log.
FlashViewMaker FakeFlashViewMaker(FakeFlashState& state) {
  return [&state] {
    ++state.viewsMade;
    return std::make_unique<FakeFlashView>(state);
  };
}

}  // namespace Qorin::testing
