// A Flash window for tests: it records what the rules ask of the window and
// the control, and plays a movie model whose frame and frame count the test
// sets.
#pragma once

#include <string>
#include <functional>
#include <vector>

#include "reader_flash/flash_view.h"

namespace Qorin::testing {

struct FakeFlashState {
  std::vector<std::string> calls;  // "place l,t,r,b", "show 1", "create", "move ...", "movie NAME", ...
  std::vector<FlashMovie> movies;  // every movie handed over
  int32_t frame = 1;
  int32_t totalFrames = 100;
  bool playing = false;
  bool visible = false;
  bool controlWindow = false;
  std::function<void()> spaceKey;
  int viewsMade = 0;
};

class FakeFlashView : public FlashView {
 public:
  explicit FakeFlashView(FakeFlashState& state) : state_(state) {}
  void PlaceWindow(const RECT& rect) override;
  void ShowWindow(bool show) override;
  bool IsWindowVisible() const override { return state_.visible; }
  bool CreateControl(const RECT& rect) override;
  bool HasControlWindow() const override { return state_.controlWindow; }
  void MoveControl(const RECT& rect) override;
  void ShowControl(bool show) override;
  void PutMovie(const FlashMovie& movie) override;
  int32_t FrameNum() override { return state_.frame; }
  void PutFrameNum(int32_t frame) override;
  void Play() override;
  void Rewind() override;
  int32_t TotalFrames() override { return state_.totalFrames; }
  void StopPlay() override;
  bool IsPlaying() override { return state_.playing; }
  void SetSpaceKeyHandler(std::function<void()> handler) override { state_.spaceKey = std::move(handler); }

 private:
  FakeFlashState& state_;
};

// Makes Flash windows that are fakes over `state`.
FlashViewMaker FakeFlashViewMaker(FakeFlashState& state);

}  // namespace Qorin::testing
