// Counting a movie's frames from its playing time; see flash_frame_clock.h.
#include "reader_flash/flash_frame_clock.h"

#include <algorithm>
#include <cmath>

namespace Qorin {

// Derives a movie's current frame from its playing time, rate and frame count, wrapping round at
// the end. Finished stretches add up in `playedBefore_`, and the running one is measured from
// `startedAt_`. OwnStop finds where a stopping frame ends the running stretch, and the playing
// state, played time and frame follow from it.
void FlashFrameClock::Restart(int64_t now, bool playing) {
  playedBefore_ = 0;
  startedAt_ = now;
  playing_ = playing;
  entersFirstFrame_ = true;
  heldByMovie_ = false;
}

void FlashFrameClock::SetMovie(const FlashMovieFacts& movie) {
  totalFrames_ = std::max(0, movie.totalFrames);
  const double rate = movie.framesPerSecond;
  // A rate of 0 marks one that cannot be counted with: OwnStop then finds nothing and Frame
  // answers 1.
  framesPerSecond_ = rate > 0 && std::isfinite(rate) ? rate : 0;
  stoppingFrames_.clear();
  for (int32_t frame : movie.stoppingFrames)
    if (frame >= 1 && frame <= totalFrames_) stoppingFrames_.push_back(frame);
}

void FlashFrameClock::Play(int64_t now) {
  if (playing_) return;
  startedAt_ = now;
  playing_ = true;
}

void FlashFrameClock::Stop(int64_t now) {
  if (!playing_) return;
  // Asked before the fields below change, since OwnStop reads them.
  const bool stoppedItself = OwnStop(now).has_value();
  playedBefore_ = PlayedMilliseconds(now);
  heldByMovie_ = heldByMovie_ || stoppedItself;
  playing_ = false;
  entersFirstFrame_ = false;
}

bool FlashFrameClock::Playing(int64_t now) const { return playing_ && !heldByMovie_ && !OwnStop(now); }

int64_t FlashFrameClock::FrameIndex(int64_t milliseconds) const {
  return int64_t(double(milliseconds) * framesPerSecond_ / 1000.0);
}

std::optional<int64_t> FlashFrameClock::OwnStop(int64_t now) const {
  if (!playing_ || heldByMovie_ || totalFrames_ <= 0 || framesPerSecond_ <= 0 || stoppingFrames_.empty()) return std::nullopt;
  // After a pause the frame on show has already run its actions, so the search starts one index
  // later.
  const int64_t first = FrameIndex(playedBefore_) + (entersFirstFrame_ ? 0 : 1);
  const int64_t last = FrameIndex(playedBefore_ + std::max<int64_t>(0, now - startedAt_));
  std::optional<int64_t> stop;
  for (int32_t frame : stoppingFrames_) {
    // The first index from `first` on that shows this frame, across loops: with 10 frames, `first`
    // 5 and frame 3 it is 5 + 7 = 12.
    const int64_t reached = first + ((frame - 1 - first % totalFrames_) % totalFrames_ + totalFrames_) % totalFrames_;
    if (reached <= last && (!stop || reached < *stop)) stop = reached;
  }
  return stop;
}

int64_t FlashFrameClock::PlayedMilliseconds(int64_t now) const {
  if (!playing_ || heldByMovie_) return playedBefore_;
  if (const std::optional<int64_t> stop = OwnStop(now))
    return std::max(playedBefore_, int64_t(std::ceil(double(*stop) * 1000.0 / framesPerSecond_)));
  return playedBefore_ + std::max<int64_t>(0, now - startedAt_);
}

int32_t FlashFrameClock::Frame(int64_t now) const {
  if (totalFrames_ <= 0 || framesPerSecond_ <= 0) return 1;
  return int32_t(FrameIndex(PlayedMilliseconds(now)) % totalFrames_) + 1;
}

int64_t FlashFrameClock::TimeToFrame(int32_t frame) const {
  if (framesPerSecond_ <= 0 || frame <= 1) return 0;
  // Rounded up because FrameIndex truncates: at 12 frames per second frame 2 starts at 84 ms, as
  // 83 still gives index 0.
  return int64_t(std::ceil(double(frame - 1) * 1000.0 / framesPerSecond_));
}

}  // namespace Qorin
