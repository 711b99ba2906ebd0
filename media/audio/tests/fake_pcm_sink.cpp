// The hand-driven sink of the engine tests; see fake_pcm_sink.h.
#include "fake_pcm_sink.h"

namespace lumeno::audio::testing {

namespace {

// Keeps no state of its own: everything goes into the shared FakeDevice, which the test can still
// inspect once the engine has destroyed the sink.
class FakePcmSink final : public PcmSink {
 public:
  explicit FakePcmSink(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}

  bool open(DoneCallback done) override {
    std::lock_guard lock(device_->mutex);
    if (device_->failOpen) return false;
    device_->opened = true;
    device_->done = std::move(done);
    device_->changed.notify_all();
    return true;
  }
  bool write(PcmHeader* header) override {
    std::lock_guard lock(device_->mutex);
    // Only the pointer is queued, so the header and its data must stay alive until completeOne or
    // reset hands it back.
    device_->queued.push_back(header);
    device_->writtenLengths.push_back(header->length);
    device_->changed.notify_all();
    return true;
  }
  void pause() override {
    std::lock_guard lock(device_->mutex);
    // Recorded only; completeOne does not look at it, so a test can complete a block while paused.
    device_->paused = true;
    ++device_->pauses;
    device_->changed.notify_all();
  }
  void restart() override {
    std::lock_guard lock(device_->mutex);
    device_->paused = false;
    ++device_->restarts;
    device_->changed.notify_all();
  }
  void reset() override {
    std::deque<PcmHeader*> returned;
    DoneCallback done;
    {
      std::lock_guard lock(device_->mutex);
      returned.swap(device_->queued);
      device_->paused = false;
      ++device_->resets;
      done = device_->done;
      device_->changed.notify_all();
    }
    // The callback runs after the lock is released, because it may call back into the sink and the
    // mutex is not recursive. These headers were never played, so their bytes are not added to
    // played.
    for (PcmHeader* header : returned) done(header);
  }
  void close() override {
    // Must come before the lock, which reset takes itself. It also means that a close counts as
    // one more reset.
    reset();
    std::lock_guard lock(device_->mutex);
    device_->closed = true;
    device_->changed.notify_all();
  }
  uint32_t getVolume() const override {
    std::lock_guard lock(device_->mutex);
    return device_->volume;
  }
  void setVolume(uint32_t volume) override {
    std::lock_guard lock(device_->mutex);
    device_->volume = volume;
  }

 private:
  std::shared_ptr<FakeDevice> device_;
};

}  // namespace

bool FakeDevice::completeOne() {
  PcmHeader* header = nullptr;
  PcmSink::DoneCallback callback;
  {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, lumeno::testing::kStateWaitLimit, [&] { return !queued.empty(); })) return false;
    header = queued.front();
    queued.pop_front();
    played.append(reinterpret_cast<const char*>(header->data), header->length);
    callback = done;
  }
  // Called without the lock, so the engine may write the next block from inside the callback.
  callback(header);
  std::lock_guard lock(mutex);
  // Wakes waiters once more, as the callback may have changed what they are waiting for.
  changed.notify_all();
  return true;
}

size_t FakeDevice::queuedCount() {
  std::lock_guard lock(mutex);
  return queued.size();
}

void FakeDevice::notice() {
  std::lock_guard lock(mutex);
  ++notices;
  changed.notify_all();
}

uint64_t FakeDevice::noticeCount() {
  std::lock_guard lock(mutex);
  return notices;
}

std::unique_ptr<PcmSink> makeFakePcmSink(std::shared_ptr<FakeDevice> device) {
  return std::make_unique<FakePcmSink>(std::move(device));
}

}  // namespace lumeno::audio::testing
