// The playback core shared by the audio-book engine (CWendlePlayer) and the
// reader's clip device (CSonaro): a decode thread that runs the decoder a
// few blocks ahead of the device, a play thread that reports progress, and
// two device buffers of 16384 bytes that the sink's completions refill.
//
// States: Stopped 0, Ready 1, Playing 2, Paused 3, Seeking 4.  Every
// operation may be called from one controlling thread; the notification runs
// on the play thread.  Behaviour the callers rely on:
// - the first sound after a start or a seek is written once two full blocks
//   are decoded, or earlier when the recording ends first, so recordings
//   shorter than two blocks and seeks into the last blocks still play;
// - a pause keeps every decoded sample (the chunk the decoder was holding
//   included) and a resume continues with the next sample;
// - a seek followed at once by play plays from the new position;
// - the end is reported once, after the last block has been played: the
//   state becomes Stopped and the notification carries the duration;
// - close stops and joins both threads before anything is freed.
// The mutex and the events are members: nothing is shared by name.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ffmpeg_wrap.h"
#include "audio/pcm_sink.h"
#include "platform/sync.h"

namespace lumeno::audio {

enum PlaybackState : int {
  kStateStopped = 0,
  kStateReady = 1,
  kStatePlaying = 2,
  kStatePaused = 3,
  kStateSeeking = 4,
};

// callback(user, durationMs, positionMs); the position is the duration once
// the recording has ended.
using PlaybackNotify = void (*)(void* user, int durationMs, int positionMs);

inline constexpr int kBlockSize = 16384;

class PcmPlayback {
 public:
  PcmPlayback();
  ~PcmPlayback();
  PcmPlayback(const PcmPlayback&) = delete;
  PcmPlayback& operator=(const PcmPlayback&) = delete;

  // Starts the threads over `decoder` (set up for 44100 Hz 16-bit stereo,
  // borrowed until close) and opens `sink`.  Ready on success; false when
  // the sink cannot be opened (the threads then run until close).  Called
  // again while no device is open, it tries `sink` instead: a device that
  // was missing may have come since.
  bool prepare(FFmpegDecoder* decoder, int durationMs, std::unique_ptr<PcmSink> sink);
  void setNotify(PlaybackNotify notify, void* user);

  void play();
  void pause();
  void seek(int positionMs);
  // Stops the threads, resets and closes the sink, frees every block; the
  // decoder is no longer touched afterwards.  Safe to call more than once.
  void close();

  int state() const;
  int position() const;
  bool hasDevice() const;
  // Why no device is open, one line for the log; empty with a device.
  std::string deviceFailure() const;
  uint32_t getVolume() const;
  void setVolume(uint32_t volume);

 private:
  struct Block {
    std::vector<uint8_t> data;  // filled part only; full at kBlockSize bytes
    int64_t timeMs = 0;         // time stamp of the last chunk copied in
  };
  struct Output {
    PcmHeader header;
    std::vector<uint8_t> buffer;
    bool queued = false;  // written to the sink and not yet handed back
  };

  bool openSink(std::unique_ptr<PcmSink> sink);
  void decodeThread();
  void playThread();
  static int onChunk(void* self, const uint8_t* pcm, int byteCount, int64_t timeMs);
  void onDone(PcmHeader* header);

  // The rest run with workMutex_ held.
  void storeChunk(const uint8_t* pcm, size_t byteCount, int64_t timeMs);
  void feedDevice();
  void writeHead(Output& output);
  void checkEnd();
  bool queueHasRoom() const;

  mutable std::mutex workMutex_;
  std::condition_variable queueRoom_;  // the queue shrank, or the state changed
  Event exit_{true, false};
  Event decodeWait_{true, false};
  Event playWait_{true, false};
  std::thread decodeThread_;
  std::thread playThread_;

  FFmpegDecoder* decoder_ = nullptr;
  std::unique_ptr<PcmSink> sink_;
  bool sinkOpen_ = false;  // guarded by workMutex_
  int durationMs_ = 0;
  PlaybackNotify notify_ = nullptr;
  void* notifyUser_ = nullptr;

  // Guarded by workMutex_.
  int state_ = kStateStopped;
  int positionMs_ = 0;
  std::deque<Block> queue_;
  Output outputs_[2];
  bool primed_ = false;
  bool decoderFinished_ = false;
  bool ended_ = false;  // the recording played to its end since the last start or seek
  bool endNotified_ = false;
  bool seekPending_ = false;
  int seekTargetMs_ = 0;
  // A chunk decoded while a pause arrived: kept whole and stored on resume.
  std::vector<uint8_t> heldChunk_;
  int64_t heldChunkTimeMs_ = 0;
  bool hasHeldChunk_ = false;
};

}  // namespace lumeno::audio
