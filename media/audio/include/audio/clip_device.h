// The reader's clip device `CSonaro`: plays one audio file (an MP3 clip a
// page links to) through the same decoder and playback core as the
// audio-book engine, so the reader needs no other sound stack.  The clip
// dialog opens a clip, reads its length, plays it from a position, pauses,
// seeks, reads the position and the mode, sets the volume (0 to 100, kept as
// 0 to 1000 on the device's scale) and closes it.
//
// The file is read whole at Open, so a temporary clip file may be deleted as
// soon as playback has started.  Every call comes from one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/ffmpeg_wrap.h"
#include "audio/pcm_playback.h"
#include "audio/wendle.h"

namespace lumeno::audio {

enum ClipMode : int {
  kClipNotOpen = 0,
  kClipStopped = 1,  // opened, sought, or played to the end
  kClipPlaying = 2,
  kClipPaused = 3,
};

// What SetVolume answers.
inline constexpr int kClipOk = 0;
inline constexpr int kClipNoDevice = 1;

class CSonaro {
 public:
  explicit CSonaro(PcmSinkFactory makeSink = defaultPcmSinkFactory());
  // Closes the clip: the device and its threads never outlive the object.
  virtual ~CSonaro();
  CSonaro(const CSonaro&) = delete;
  CSonaro& operator=(const CSonaro&) = delete;

  // Opens the clip at `path`, closing any clip open before, and reads its
  // length.  Answers 1 as the dialog expects; IsOpen tells whether the file
  // could be read, decoded and given a sound device.
  int Open(std::u16string_view path);
  bool IsOpen() const { return decoder_ != nullptr; }
  // The clip's length in milliseconds (0 when none is open).
  int GetLength() const { return length_; }

  // Limits v, taken as unsigned, to 100 and sets the device volume to ten
  // times that; kClipNoDevice when no clip is open.
  int SetVolume(int v);
  // The device volume, 0 to 1000 (1000 until SetVolume).
  int GetVolume() const { return volume_; }

  // Plays on from where the clip stands (after a pause or a seek); nothing
  // once it has played to its end until a seek or PlayFrom.
  void Play();
  // Plays from `positionMs`.
  void PlayFrom(int positionMs);
  void Pause();
  // Moves to `positionMs`; silent until Play.
  void Seek(int positionMs);
  int GetPosition() const;
  int GetMode() const;
  void Close();

 private:
  PcmSinkFactory makeSink_;
  std::vector<uint8_t> bytes_;
  FFmpegDecoder* decoder_ = nullptr;
  int length_ = 0;
  int volume_ = 1000;
  PcmPlayback playback_;
};

}  // namespace lumeno::audio
