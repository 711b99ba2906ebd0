// The playback core; see pcm_playback.h.
//
// Three threads meet here: the decode thread (inside FFmpeg_decode, through
// onChunk), the play thread (notifications) and the sink's thread
// (completions, through onDone); the controlling thread calls the
// operations.  workMutex_ guards every field they share.  The sink is only
// reset without the mutex held, because a reset hands the queued headers
// back through onDone, which takes it.
#include "audio/pcm_playback.h"

#include <algorithm>
#include <cstring>

namespace lumeno::audio {

namespace {
// The decoder runs at most this many blocks ahead of the device.
constexpr size_t kMaxQueuedBlocks = 3;
constexpr size_t kBlockBytes = kBlockSize;
}  // namespace

PcmPlayback::PcmPlayback() = default;

PcmPlayback::~PcmPlayback() { close(); }

bool PcmPlayback::prepare(FFmpegDecoder* decoder, int durationMs, std::unique_ptr<PcmSink> sink) {
  if (decodeThread_.joinable()) return hasDevice() || openSink(std::move(sink));
  decoder_ = decoder;
  durationMs_ = durationMs;
  for (Output& output : outputs_) {
    output.buffer.assign(kBlockSize, 0);
    output.header.data = output.buffer.data();
    output.header.length = kBlockSize;
  }
  exit_.reset();
  {
    std::lock_guard lock(workMutex_);
    state_ = kStateReady;
    positionMs_ = 0;
    decoderFinished_ = false;
    ended_ = false;
    endNotified_ = false;
    seekPending_ = false;
    for (Output& output : outputs_) output.queued = false;
  }
  playThread_ = std::thread(&PcmPlayback::playThread, this);
  decodeThread_ = std::thread(&PcmPlayback::decodeThread, this);
  return openSink(std::move(sink));
}

bool PcmPlayback::openSink(std::unique_ptr<PcmSink> sink) {
  std::unique_ptr<PcmSink> failed;
  {
    // No other thread touches the sink while none is open.
    std::lock_guard lock(workMutex_);
    failed = std::move(sink_);
    sink_ = std::move(sink);
  }
  failed.reset();
  const bool opened = sink_ && sink_->open([this](PcmHeader* header) { onDone(header); });
  std::lock_guard lock(workMutex_);
  sinkOpen_ = opened;
  // Sound decoded while there was no device goes out now.
  feedDevice();
  return opened;
}

void PcmPlayback::setNotify(PlaybackNotify notify, void* user) {
  std::lock_guard lock(workMutex_);
  notify_ = notify;
  notifyUser_ = user;
}

void PcmPlayback::play() {
  if (!decoder_) return;
  std::lock_guard lock(workMutex_);
  switch (state_) {
    case kStateReady:
    case kStateSeeking:
      state_ = kStatePlaying;
      decodeWait_.set();
      break;
    case kStatePaused:
      state_ = kStatePlaying;
      decodeWait_.set();
      if (sinkOpen_) sink_->restart();
      // Headers handed back while paused are refilled now, in queue order.
      feedDevice();
      checkEnd();
      break;
    default:
      break;
  }
  queueRoom_.notify_all();
}

void PcmPlayback::pause() {
  if (!decoder_) return;
  std::lock_guard lock(workMutex_);
  if (state_ != kStatePlaying) return;
  state_ = kStatePaused;
  if (sinkOpen_) sink_->pause();
  playWait_.set();
  queueRoom_.notify_all();
}

void PcmPlayback::seek(int positionMs) {
  if (!decoder_) return;
  bool resetSink = false;
  {
    std::lock_guard lock(workMutex_);
    positionMs = std::max(0, positionMs);
    decoderFinished_ = false;
    ended_ = false;
    endNotified_ = false;
    positionMs_ = positionMs;
    queue_.clear();
    hasHeldChunk_ = false;
    primed_ = false;
    seekPending_ = true;
    seekTargetMs_ = positionMs;
    state_ = kStateSeeking;
    decodeWait_.set();
    queueRoom_.notify_all();
    resetSink = sinkOpen_;
  }
  if (resetSink) sink_->reset();
}

void PcmPlayback::close() {
  {
    std::lock_guard lock(workMutex_);
    state_ = kStateStopped;
    queueRoom_.notify_all();
  }
  exit_.set();
  if (decodeThread_.joinable()) decodeThread_.join();
  if (playThread_.joinable()) playThread_.join();
  // Only the sink's own thread can still call in now, and close joins it.
  bool closeSink = false;
  {
    std::lock_guard lock(workMutex_);
    closeSink = sinkOpen_;
  }
  if (closeSink) {
    sink_->reset();
    sink_->close();
  }
  std::lock_guard lock(workMutex_);
  sinkOpen_ = false;
  sink_.reset();
  queue_.clear();
  hasHeldChunk_ = false;
  primed_ = false;
  positionMs_ = 0;
  decoder_ = nullptr;
}

int PcmPlayback::state() const {
  std::lock_guard lock(workMutex_);
  return state_;
}

int PcmPlayback::position() const {
  std::lock_guard lock(workMutex_);
  return positionMs_;
}

bool PcmPlayback::hasDevice() const {
  std::lock_guard lock(workMutex_);
  return sinkOpen_;
}

std::string PcmPlayback::deviceFailure() const {
  std::lock_guard lock(workMutex_);
  if (sinkOpen_) return {};
  return sink_ ? sink_->failure() : std::string("no sound device");
}

uint32_t PcmPlayback::getVolume() const {
  std::lock_guard lock(workMutex_);
  return sinkOpen_ ? sink_->getVolume() : 0;
}

void PcmPlayback::setVolume(uint32_t volume) {
  std::lock_guard lock(workMutex_);
  if (sinkOpen_) sink_->setVolume(volume);
}

void PcmPlayback::decodeThread() {
  Event* const events[] = {&exit_, &decodeWait_};
  while (Event::waitAny(events) == 1) {
    decodeWait_.reset();
    std::unique_lock lock(workMutex_);
    // A seek is taken before anything else, whatever the state, so a play
    // that follows it at once starts from the new position.
    if (seekPending_) {
      seekPending_ = false;
      const int target = seekTargetMs_;
      lock.unlock();
      FFmpeg_seek(decoder_, target);
      lock.lock();
      if (seekPending_) continue;  // another seek came meanwhile; its signal is set
    }
    if (state_ != kStatePlaying) continue;
    if (hasHeldChunk_) {
      hasHeldChunk_ = false;
      storeChunk(heldChunk_.data(), heldChunk_.size(), heldChunkTimeMs_);
      feedDevice();
    }
    lock.unlock();
    const int result = FFmpeg_decode(decoder_, &PcmPlayback::onChunk, this);
    lock.lock();
    // A failed decoder ends the recording too, so playback never stays
    // silent in Playing.
    if (result != kDecodeStopped && !seekPending_) {
      decoderFinished_ = true;
      feedDevice();
      checkEnd();
    }
  }
}

void PcmPlayback::playThread() {
  Event* const events[] = {&exit_, &playWait_};
  while (Event::waitAny(events) == 1) {
    playWait_.reset();
    PlaybackNotify notify;
    void* user;
    int position;
    {
      std::lock_guard lock(workMutex_);
      notify = notify_;
      user = notifyUser_;
      position = ended_ ? durationMs_ : positionMs_;
      // A signal that arrives while the end is being reported must not
      // report it a second time.
      if (ended_ && endNotified_) continue;
      endNotified_ = ended_;
    }
    if (notify) notify(user, durationMs_, position);
  }
}

int PcmPlayback::onChunk(void* self, const uint8_t* pcm, int byteCount, int64_t timeMs) {
  auto* playback = static_cast<PcmPlayback*>(self);
  std::unique_lock lock(playback->workMutex_);
  for (;;) {
    if (playback->seekPending_) return 0;  // decoded from the old position
    if (playback->state_ == kStatePaused) {
      // Kept whole: the decoder has already moved past it.
      playback->heldChunk_.assign(pcm, pcm + byteCount);
      playback->heldChunkTimeMs_ = timeMs;
      playback->hasHeldChunk_ = true;
      return 0;
    }
    if (playback->state_ != kStatePlaying) return 0;
    if (playback->queueHasRoom()) break;
    playback->queueRoom_.wait(lock);
  }
  playback->storeChunk(pcm, size_t(byteCount), timeMs);
  playback->feedDevice();
  return 1;
}

void PcmPlayback::onDone(PcmHeader* header) {
  std::lock_guard lock(workMutex_);
  Output& output = header == &outputs_[0].header ? outputs_[0] : outputs_[1];
  output.queued = false;
  switch (state_) {
    case kStateStopped:
      positionMs_ = int(header->user);
      playWait_.set();
      break;
    case kStatePlaying:
      positionMs_ = int(header->user);
      feedDevice();
      checkEnd();
      playWait_.set();
      break;
    default:
      break;
  }
}

void PcmPlayback::storeChunk(const uint8_t* pcm, size_t byteCount, int64_t timeMs) {
  while (byteCount > 0) {
    if (queue_.empty() || queue_.back().data.size() == kBlockBytes) {
      queue_.emplace_back();
      queue_.back().data.reserve(kBlockBytes);
    }
    Block& tail = queue_.back();
    const size_t count = std::min(byteCount, kBlockBytes - tail.data.size());
    tail.data.insert(tail.data.end(), pcm, pcm + count);
    tail.timeMs = timeMs;
    pcm += count;
    byteCount -= count;
  }
}

bool PcmPlayback::queueHasRoom() const { return queue_.size() <= kMaxQueuedBlocks; }

void PcmPlayback::feedDevice() {
  if (!sinkOpen_ || state_ != kStatePlaying) return;
  auto headReady = [this] {
    return !queue_.empty() && (queue_.front().data.size() == kBlockBytes || decoderFinished_);
  };
  if (!primed_) {
    if (outputs_[0].queued || outputs_[1].queued) return;
    const bool twoFull = queue_.size() >= 2 && queue_[1].data.size() == kBlockBytes;
    if (!(twoFull || (decoderFinished_ && !queue_.empty()))) return;
    writeHead(outputs_[0]);
    if (headReady()) writeHead(outputs_[1]);
    primed_ = true;
    return;
  }
  // Refill whichever header is free; the sink plays in the order written.
  for (Output& output : outputs_)
    if (!output.queued && headReady()) writeHead(output);
  // Ran dry: the next sound waits for two full blocks again.
  if (!outputs_[0].queued && !outputs_[1].queued) primed_ = false;
}

void PcmPlayback::writeHead(Output& output) {
  Block& block = queue_.front();
  std::memcpy(output.buffer.data(), block.data.data(), block.data.size());
  output.header.length = block.data.size();
  output.header.user = block.timeMs;
  queue_.pop_front();
  queueRoom_.notify_all();
  output.queued = sink_->write(&output.header);
}

void PcmPlayback::checkEnd() {
  if (state_ != kStatePlaying || !decoderFinished_ || !queue_.empty() || hasHeldChunk_) return;
  if (outputs_[0].queued || outputs_[1].queued) return;
  state_ = kStateStopped;
  ended_ = true;
  playWait_.set();
}

}  // namespace lumeno::audio
