// The reader's clip device; see clip_device.h.
#include "audio/clip_device.h"

#include <algorithm>

#include "platform/file_bytes.h"
#include "platform/paths.h"

namespace lumeno::audio {

// Plays one recording at a time: Open reads the file into memory, builds a decoder over those
// bytes and hands it to the playback core, whose threads decode and feed the sink. The transport
// calls pass straight to that core, and Close undoes Open in reverse.
CSonaro::CSonaro(PcmSinkFactory makeSink) : makeSink_(std::move(makeSink)) {}

CSonaro::~CSonaro() { Close(); }

int CSonaro::Open(std::u16string_view path) {
  Close();
  auto bytes = readFileBytes(toNativePath(path));
  if (!bytes) return 1;
  bytes_.assign(bytes->begin(), bytes->end());
  // The decoder reads bytes_ in place, so the vector must stay untouched until the decoder is
  // freed.
  decoder_ = FFmpeg_create(bytes_.data(), bytes_.size());
  if (!decoder_ || FFmpeg_findFormat(decoder_) != 1 ||
      FFmpeg_setResample(decoder_, kSampleRate, kBitsPerSample, kChannels) != 1 ||
      !playback_.prepare(decoder_, FFmpeg_getDuration(decoder_), makeSink_ ? makeSink_() : nullptr)) {
    Close();
    return 1;
  }
  length_ = FFmpeg_getDuration(decoder_);
  return 1;
}

int CSonaro::SetVolume(int v) {
  if (!decoder_) return kClipNoDevice;
  // The cast turns a negative volume into a huge number, which is capped at 100 like any other
  // excess.
  const unsigned limited = std::min(unsigned(v), 100u);
  volume_ = int(limited * 10);
  // Scales 0..1000 to 16 bits, used for both halves: v = 50 gives 500, then 32767, so 0x7FFF7FFF.
  const uint32_t channel = uint32_t(volume_) * 0xFFFF / 1000;
  playback_.setVolume(channel | (channel << 16));
  return kClipOk;
}

void CSonaro::Play() { playback_.play(); }

void CSonaro::PlayFrom(int positionMs) {
  playback_.seek(positionMs);
  playback_.play();
}

void CSonaro::Pause() { playback_.pause(); }

void CSonaro::Seek(int positionMs) { playback_.seek(positionMs); }

int CSonaro::GetPosition() const {
  if (!decoder_) return 0;
  // The core's last position is a block's time stamp, which can fall short of the end.
  return playback_.state() == kStateStopped ? length_ : playback_.position();
}

int CSonaro::GetMode() const {
  if (!decoder_) return kClipNotOpen;
  switch (playback_.state()) {
    case kStatePlaying: return kClipPlaying;
    case kStatePaused: return kClipPaused;
    default: return kClipStopped;
  }
}

void CSonaro::Close() {
  // Joins the decode thread, which still uses the decoder; only then may the decoder go, and its
  // bytes after it.
  playback_.close();
  FFmpeg_free(&decoder_);
  bytes_.clear();
  length_ = 0;
  volume_ = 1000;
}

}  // namespace lumeno::audio
