// The sound output the playback engine writes to, shaped after the calls of
// a Windows wave-out device: open one fixed format, write blocks described by
// headers, learn through a callback when each block has been played, pause,
// restart, reset (which hands every queued header back through the callback
// before it returns), close, and a 32-bit volume (low 16 bits the left
// channel, high 16 bits the right).
//
// The format is always interleaved 16-bit little-endian stereo at 44100 Hz.
// Backends: AlsaPcmSink (alsa_pcm_sink.h) for real output and exact captures
// through ALSA's "file" device, and a fake driven by the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace lumeno::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kBitsPerSample = 16;
inline constexpr int kBytesPerFrame = kChannels * kBitsPerSample / 8;
inline constexpr int kBytesPerSecond = kSampleRate * kBytesPerFrame;

// One block handed to the device.  The writer owns the header and its bytes
// and keeps both unchanged until the header comes back through the callback.
struct PcmHeader {
  const uint8_t* data = nullptr;
  size_t length = 0;   // bytes, a whole number of frames
  int64_t user = 0;    // the writer's own value (the engine: a time stamp)
};

class PcmSink {
 public:
  // Called once per written header when it has been played, or when reset
  // hands it back.  Runs on a thread of the sink's own (or inside reset on
  // the caller's), never with a lock of the sink held, so it may call write.
  using DoneCallback = std::function<void(PcmHeader*)>;

  virtual ~PcmSink() = default;

  // Opens the device in the fixed format; false when it cannot be opened.
  virtual bool open(DoneCallback done) = 0;
  // Queues a header behind those written before; false when not open.
  virtual bool write(PcmHeader* header) = 0;
  // Holds playback where it is; the queued headers stay queued.
  virtual void pause() = 0;
  // Continues after pause.
  virtual void restart() = 0;
  // Stops playback, hands every queued header back through the callback and
  // returns only after the last of them; the device is then ready to play
  // (a pause is forgotten).  The caller must not hold a lock the callback
  // takes.
  virtual void reset() = 0;
  // Resets and closes the device.
  virtual void close() = 0;
  virtual uint32_t getVolume() const = 0;
  virtual void setVolume(uint32_t volume) = 0;
  // Why the last open failed, as one line for the log; empty when it did
  // not fail.
  virtual std::string failure() const { return {}; }
};

}  // namespace lumeno::audio
