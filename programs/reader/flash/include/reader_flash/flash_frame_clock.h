// The current frame of a movie whose player tells no frame numbers (Ruffle
// tells whether it plays and nothing else): the frame is counted from the
// time the movie has played at its frame rate, from frame 1 at a load or
// rewind, going round at the end as movies loop, and held at the first
// frame whose actions stop the movie (the movie stops itself there) until
// the next load or rewind: Ruffle's play resumes the player, never a
// timeline the movie stopped itself.
// Times are milliseconds of any steady clock the caller chooses.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "reader_flash/flash_movie_reader.h"

namespace Qorin {

class FlashFrameClock {
 public:
  // A movie was loaded or rewound: frame 1, `playing` or not.
  void Restart(int64_t now, bool playing);
  // The movie's frame count, rate and stopping frames.
  void SetMovie(const FlashMovieFacts& movie);
  // Plays on, unless the movie has stopped itself.
  void Play(int64_t now);
  void Stop(int64_t now);
  // The frame shown at `now`, 1-based; 1 while the movie is not known.
  int32_t Frame(int64_t now) const;
  // The milliseconds the movie has to play from frame 1 to reach `frame`.
  int64_t TimeToFrame(int32_t frame) const;
  int32_t TotalFrames() const { return totalFrames_; }
  // Whether the movie plays at `now`: told to, and not stopped by itself since.
  bool Playing(int64_t now) const;

 private:
  int64_t FrameIndex(int64_t milliseconds) const;
  // The frame (counted from 0 at frame 1, not going round) at which the
  // movie stopped itself in the current run, if it did by `now`.
  std::optional<int64_t> OwnStop(int64_t now) const;
  int64_t PlayedMilliseconds(int64_t now) const;

  int32_t totalFrames_ = 0;
  double framesPerSecond_ = 0;
  std::vector<int32_t> stoppingFrames_;
  bool playing_ = false;
  int64_t playedBefore_ = 0;  // played time up to the last start
  int64_t startedAt_ = 0;
  bool entersFirstFrame_ = true;  // the run's first frame's actions are still to run
  bool heldByMovie_ = false;      // the movie stopped itself before the player stopped it
};

}  // namespace Qorin
