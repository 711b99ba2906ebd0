// The ALSA backend of PcmSink; see alsa_pcm_sink.h.
//
// Every device call happens on the device thread; the other threads only
// leave requests (write, pause, restart, reset, close) under the sink's
// mutex and wake it.  Completions are called with the mutex released, in
// write order, and reset waits until the device thread has handed every
// header back, so a header is never reported twice or after reset returns.
#include "audio/alsa_pcm_sink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "alsa_functions.h"
#include "platform/loaded_library.h"
#include "platform/text.h"

namespace lumeno::audio {

std::string defaultPcmDevice() {
  const char* device = std::getenv("LUMENO_PCM_DEVICE");
  return device && *device ? device : "default";
}

namespace {

// ALSA writes a line to the standard error for each step of a failed open
// (eight for "default" on a machine without a sound card).  No device is an
// ordinary state for a player, which reports it itself, so ALSA's lines are
// only kept: the first one of an open under way becomes part of its failure.
thread_local std::string* openMessages = nullptr;

void keepAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
  if (!openMessages || !openMessages->empty()) return;
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  // Some plugins end their line with a line feed of their own.
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  *openMessages = text;
}

// ALSA, loaded from the program folder when a sink first opens a device;
// null when the library is missing, and then no device opens.
const AlsaFunctions* alsa() {
  static const AlsaFunctions* const loaded = [] {
    const auto* functions = loadProgramLibraryTable<AlsaFunctions>(kAudioOutputLibrary, kAudioOutputEntry);
    if (functions) functions->setErrorHandler(&keepAlsaMessage);
    return functions;
  }();
  return loaded;
}

constexpr snd_pcm_uframes_t kWriteFrames = 1024;
constexpr unsigned kLatencyMicroseconds = 100000;

struct InFlight {
  PcmHeader* header;
  size_t writtenFrames = 0;  // of this header, handed to ALSA
  long endFrame = -1;        // the device's frame count after its last frame, once all were written
};

class AlsaPcmSink final : public PcmSink {
 public:
  explicit AlsaPcmSink(std::string device) : device_(std::move(device)) {}
  ~AlsaPcmSink() override { close(); }

  bool open(DoneCallback done) override {
    std::lock_guard lock(mutex_);
    if (pcm_) return true;
    failure_.clear();
    alsa_ = alsa();
    if (!alsa_) {
      failure_ = "no sound output: " + utf16ToUtf8(kAudioOutputLibrary) + " cannot be loaded";
      return false;
    }
    std::string messages;
    openMessages = &messages;
    int result = alsa_->open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result >= 0) {
      result = alsa_->setParams(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, kChannels, kSampleRate, 1,
                                kLatencyMicroseconds);
      if (result < 0) alsa_->close(pcm_);
    }
    openMessages = nullptr;
    if (result < 0) {
      pcm_ = nullptr;
      failure_ = "no sound device \"" + device_ + "\": " + alsa_->strerror(result);
      if (!messages.empty()) failure_ += " (" + messages + ")";
      return false;
    }
    std::vector<unsigned char> params(alsa_->hwParamsSize());
    auto* current = reinterpret_cast<snd_pcm_hw_params_t*>(params.data());
    canPause_ = alsa_->hwParamsCurrent(pcm_, current) == 0 && alsa_->hwParamsCanPause(current);
    done_ = std::move(done);
    closing_ = false;
    thread_ = std::thread(&AlsaPcmSink::run, this);
    return true;
  }

  bool write(PcmHeader* header) override {
    std::lock_guard lock(mutex_);
    if (!pcm_ || closing_) return false;
    flight_.push_back(InFlight{header});
    wake_.notify_all();
    return true;
  }

  void pause() override {
    std::lock_guard lock(mutex_);
    pauseWanted_ = true;
    wake_.notify_all();
  }

  void restart() override {
    std::lock_guard lock(mutex_);
    pauseWanted_ = false;
    wake_.notify_all();
  }

  void reset() override {
    std::unique_lock lock(mutex_);
    if (!pcm_ || !thread_.joinable()) return;
    const uint64_t ticket = ++resetsAsked_;
    wake_.notify_all();
    idle_.wait(lock, [&] { return resetsDone_ >= ticket; });
  }

  void close() override {
    reset();
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    if (pcm_) alsa_->close(pcm_);
    pcm_ = nullptr;
  }

  uint32_t getVolume() const override {
    std::lock_guard lock(mutex_);
    return volume_;
  }

  void setVolume(uint32_t volume) override {
    std::lock_guard lock(mutex_);
    volume_ = volume;
  }

  std::string failure() const override {
    std::lock_guard lock(mutex_);
    return failure_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
      if (resetsDone_ < resetsAsked_) {
        handBackAll(lock);
        resetsDone_ = resetsAsked_;
        idle_.notify_all();
        continue;
      }
      if (pauseWanted_ != paused_) {
        if (pauseWanted_)
          holdDevice();
        else
          releaseDevice();
        continue;
      }
      if (paused_) {
        wake_.wait(lock);
        continue;
      }
      InFlight* next = nextToWrite();
      if (next) {
        writeSome(lock, *next);
      }
      if (completePlayed(lock)) continue;
      if (!nextToWrite() && !flight_.empty()) {
        // Draining the last frames: sleep about as long as they take.
        wake_.wait_for(lock, std::chrono::milliseconds(std::clamp(delayMs(), 1L, 20L)));
      } else if (flight_.empty()) {
        wake_.wait(lock);
      }
    }
  }

  InFlight* nextToWrite() {
    for (InFlight& entry : flight_)
      if (entry.endFrame < 0) return &entry;
    return nullptr;
  }

  long delayFrames() {
    snd_pcm_sframes_t delay = 0;
    if (alsa_->delay(pcm_, &delay) < 0 || delay < 0) return 0;
    // Never more than was given since the count restarted.
    return std::min(long(delay), framesWritten_);
  }

  long delayMs() { return delayFrames() * 1000 / kSampleRate; }

  void writeSome(std::unique_lock<std::mutex>& lock, InFlight& entry) {
    const size_t totalFrames = entry.header->length / kBytesPerFrame;
    const size_t frames = std::min<size_t>(kWriteFrames, totalFrames - entry.writtenFrames);
    scratch_.resize(frames * kChannels);
    std::memcpy(scratch_.data(), entry.header->data + entry.writtenFrames * kBytesPerFrame, frames * kBytesPerFrame);
    applyVolume(scratch_);
    size_t done = 0;
    bool recovered = false;
    lock.unlock();
    while (done < frames) {
      snd_pcm_sframes_t written = alsa_->writei(pcm_, scratch_.data() + done * kChannels, frames - done);
      if (written < 0) {
        if (alsa_->recover(pcm_, int(written), 1) < 0) break;  // a lost device: the rest is dropped
        recovered = true;
        continue;
      }
      done += size_t(written);
    }
    lock.lock();
    // Only this thread removes entries, so `entry` is still in the list.
    if (recovered) {
      // An underrun: everything written before has been played, and the
      // device counts from 0 again.
      restartCount();
      framesWritten_ = long(done);
    } else {
      framesWritten_ += long(frames);
    }
    entry.writtenFrames += frames;
    if (entry.writtenFrames >= totalFrames) entry.endFrame = framesWritten_;
  }

  // The device was prepared again: whatever it was given has left it.
  void restartCount() {
    for (InFlight& entry : flight_)
      if (entry.endFrame >= 0) entry.endFrame = 0;
    framesWritten_ = 0;
  }

  void applyVolume(std::vector<int16_t>& samples) const {
    const uint32_t left = volume_ & 0xFFFF;
    const uint32_t right = volume_ >> 16;
    if (left == 0xFFFF && right == 0xFFFF) return;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
      samples[i] = int16_t(int32_t(samples[i]) * int32_t(left) / 0xFFFF);
      samples[i + 1] = int16_t(int32_t(samples[i + 1]) * int32_t(right) / 0xFFFF);
    }
  }

  // Hands back, in order, every fully written header the device has played.
  bool completePlayed(std::unique_lock<std::mutex>& lock) {
    if (flight_.empty() || flight_.front().endFrame < 0) return false;
    const snd_pcm_state_t state = alsa_->state(pcm_);
    if (state == SND_PCM_STATE_XRUN) {
      // Ran out of frames: all of them were played.
      alsa_->prepare(pcm_);
      restartCount();
    } else if (state == SND_PCM_STATE_PREPARED && !nextToWrite()) {
      // Fewer frames than the start threshold, and no more coming.
      alsa_->start(pcm_);
    }
    const long played = framesWritten_ - delayFrames();
    bool any = false;
    while (!flight_.empty() && flight_.front().endFrame >= 0 && flight_.front().endFrame <= played) {
      PcmHeader* header = flight_.front().header;
      flight_.pop_front();
      any = true;
      lock.unlock();
      done_(header);
      lock.lock();
      if (resetsDone_ < resetsAsked_ || closing_) break;
    }
    return any;
  }

  void handBackAll(std::unique_lock<std::mutex>& lock) {
    alsa_->drop(pcm_);
    alsa_->prepare(pcm_);
    framesWritten_ = 0;
    paused_ = false;
    pauseWanted_ = false;
    hardwarePaused_ = false;  // a drop ends a hardware pause too
    std::deque<InFlight> returned;
    returned.swap(flight_);
    lock.unlock();
    for (InFlight& entry : returned) done_(entry.header);
    lock.lock();
  }

  void holdDevice() {
    paused_ = true;
    if (alsa_->state(pcm_) != SND_PCM_STATE_RUNNING) return;
    if (canPause_ && alsa_->pause(pcm_, 1) == 0) {
      hardwarePaused_ = true;
      return;
    }
    // No pause on this device: drop what it holds and write it again later.
    long unplayed = std::min(delayFrames(), framesWritten_);
    alsa_->drop(pcm_);
    alsa_->prepare(pcm_);
    for (auto entry = flight_.rbegin(); entry != flight_.rend() && unplayed > 0; ++entry) {
      const size_t back = std::min<size_t>(size_t(unplayed), entry->writtenFrames);
      if (back == 0) continue;
      entry->writtenFrames -= back;
      entry->endFrame = -1;
      unplayed -= long(back);
    }
    restartCount();
  }

  void releaseDevice() {
    paused_ = false;
    if (hardwarePaused_) alsa_->pause(pcm_, 0);
    hardwarePaused_ = false;
  }

  const std::string device_;
  mutable std::mutex mutex_;
  std::string failure_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::thread thread_;
  const AlsaFunctions* alsa_ = nullptr;  // set before pcm_, kept after it
  snd_pcm_t* pcm_ = nullptr;
  DoneCallback done_;
  bool canPause_ = false;
  bool closing_ = false;
  bool pauseWanted_ = false;
  bool paused_ = false;
  bool hardwarePaused_ = false;
  uint64_t resetsAsked_ = 0;
  uint64_t resetsDone_ = 0;
  uint32_t volume_ = 0xFFFFFFFF;
  long framesWritten_ = 0;  // since the device was last prepared
  std::deque<InFlight> flight_;
  std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<PcmSink> makeAlsaPcmSink(const std::string& device) { return std::make_unique<AlsaPcmSink>(device); }

}  // namespace lumeno::audio
