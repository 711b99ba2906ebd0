// The current frame of a movie whose player tells no frame numbers (Ruffle
// tells the frame count and rate, whether it plays, and nothing else): the
// frame is counted from the time the movie has played at its frame rate,
// from frame 1 at a load or rewind, going round at the end as movies loop.
// Times are milliseconds of any steady clock the caller chooses.
#pragma once

#include <cstdint>

namespace Qorin {

class FlashFrameClock {
 public:
  // A movie was loaded or rewound: frame 1, `playing` or not.
  void Restart(int64_t now, bool playing);
  // The movie's frame count and rate once its player knows them.
  void SetMovie(int32_t totalFrames, double framesPerSecond);
  void Play(int64_t now);
  void Stop(int64_t now);
  // The frame shown at `now`, 1-based; 1 before the movie is known.
  int32_t Frame(int64_t now) const;
  // The milliseconds the movie has to play from frame 1 to reach `frame`.
  int64_t TimeToFrame(int32_t frame) const;
  int32_t TotalFrames() const { return totalFrames_; }
  bool Playing() const { return playing_; }

 private:
  int64_t PlayedMilliseconds(int64_t now) const;

  int32_t totalFrames_ = 0;
  double framesPerSecond_ = 0;
  bool playing_ = false;
  int64_t playedBefore_ = 0;  // played time up to the last start
  int64_t startedAt_ = 0;
};

}  // namespace Qorin
