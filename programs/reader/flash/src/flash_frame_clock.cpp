// Counting a movie's frames from its playing time; see flash_frame_clock.h.
#include "reader_flash/flash_frame_clock.h"

#include <algorithm>
#include <cmath>

namespace Qorin {

void FlashFrameClock::Restart(int64_t now, bool playing) {
  playedBefore_ = 0;
  startedAt_ = now;
  playing_ = playing;
}

void FlashFrameClock::SetMovie(int32_t totalFrames, double framesPerSecond) {
  totalFrames_ = std::max(0, totalFrames);
  framesPerSecond_ = framesPerSecond > 0 && std::isfinite(framesPerSecond) ? framesPerSecond : 0;
}

void FlashFrameClock::Play(int64_t now) {
  if (playing_) return;
  startedAt_ = now;
  playing_ = true;
}

void FlashFrameClock::Stop(int64_t now) {
  if (!playing_) return;
  playedBefore_ = PlayedMilliseconds(now);
  playing_ = false;
}

int64_t FlashFrameClock::PlayedMilliseconds(int64_t now) const {
  return playedBefore_ + (playing_ ? std::max<int64_t>(0, now - startedAt_) : 0);
}

int32_t FlashFrameClock::Frame(int64_t now) const {
  if (totalFrames_ <= 0 || framesPerSecond_ <= 0) return 1;
  const auto frames = int64_t(double(PlayedMilliseconds(now)) * framesPerSecond_ / 1000.0);
  return int32_t(frames % totalFrames_) + 1;
}

int64_t FlashFrameClock::TimeToFrame(int32_t frame) const {
  if (framesPerSecond_ <= 0 || frame <= 1) return 0;
  return int64_t(std::ceil(double(frame - 1) * 1000.0 / framesPerSecond_));
}

}  // namespace Qorin
