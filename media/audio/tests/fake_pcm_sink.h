// A PcmSink the tests drive by hand: it records what is written and hands a
// header back only when the test completes it, so every interleaving of the
// engine's threads with the device can be set up on purpose.  Completions run
// on the test's thread, as the sink's own thread would run them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/pcm_sink.h"
#include "testing/state_wait.h"

namespace lumeno::audio::testing {

// What the engine did to the device, shared with the test after the engine
// takes ownership of the sink.
struct FakeDevice {
  std::mutex mutex;
  std::condition_variable changed;
  bool opened = false;
  bool failOpen = false;
  bool paused = false;
  int pauses = 0;
  int restarts = 0;
  int resets = 0;
  bool closed = false;
  uint32_t volume = 0xFFFFFFFF;
  std::deque<PcmHeader*> queued;     // written, not yet handed back
  std::vector<size_t> writtenLengths; // every write's length, in order
  std::string played;                 // bytes of every header completed as played
  PcmSink::DoneCallback done;
  uint64_t notices = 0;  // counted by notice()

  // Waits (up to a generous guard against a hung engine) until `ready`
  // holds; false when it never did.
  template <typename Ready>
  bool waitFor(Ready ready);
  // Plays the oldest queued header and hands it back; false when none is
  // queued within the guard time.
  bool completeOne();
  size_t queuedCount();
  // Counts and wakes waiters: something a waiting test must look at
  // happened elsewhere (the engine reported progress).
  void notice();
  uint64_t noticeCount();
};

std::unique_ptr<PcmSink> makeFakePcmSink(std::shared_ptr<FakeDevice> device);

template <typename Ready>
bool FakeDevice::waitFor(Ready ready) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, lumeno::testing::kStateWaitLimit, [&] { return ready(*this); });
}

}  // namespace lumeno::audio::testing
