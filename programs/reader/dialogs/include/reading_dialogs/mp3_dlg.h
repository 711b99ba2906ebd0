// `CMp3Dlg`: the main window's player of an audio clip a page links to,
// through the reader's clip device: a play/pause button, a position slider,
// a volume slider and the elapsed and total time, refreshed every second
// while the clip plays.  Created once and hidden, never destroyed, when
// closed; Escape or the close box pauses the clip, OK leaves it playing.
#pragma once

#include <QDialog>
#include <QTimer>
#include <string>

#include "audio/clip_device.h"

class QLabel;
class QPushButton;
class QSlider;

namespace Qorin {

inline constexpr char16_t kPlaySymbol[] = u"▶";
inline constexpr char16_t kPauseSymbol[] = u"||";

class CMp3Dlg : public QDialog {
 public:
  // `makeSink` gives the clip device its sound output (tests hand a fake).
  explicit CMp3Dlg(QWidget* owner,
                   lumeno::audio::PcmSinkFactory makeSink = lumeno::audio::defaultPcmSinkFactory());

  // Plays the clip at `path` (again from its start when it is the clip
  // already open); no when there is no such file or it cannot be played.
  // A clip that is not an ".mp3" file is a temporary copy and is deleted
  // once playback has started.
  bool Play(const std::u16string& path);

  // The button's handling: pause a playing clip, play a paused one, and
  // play again from the start one that has played to its end.
  void OnPlayButton();
  // The timer's handling: the time text and the position slider follow
  // the clip.
  void OnTimer();
  // "%2d:%s/%2d:%s" of the position and the length in minutes and seconds;
  // nothing changes for a length under one second.
  void UpdateTimeText(int positionMs, int lengthMs);

  lumeno::audio::CSonaro& Clip() { return clip_; }
  QPushButton* PlayButton() const { return play_; }
  QLabel* TimeText() const { return time_; }
  QSlider* PositionSlider() const { return position_; }
  QSlider* VolumeSlider() const { return volume_; }
  bool TimerRunning() const { return timer_.isActive(); }

  void reject() override;

 private:
  void OnPositionMoved(int value);
  void StartPlaying();

  lumeno::audio::CSonaro clip_;
  std::u16string clipPath_;
  QPushButton* play_;
  QLabel* time_;
  QSlider* position_;
  QSlider* volume_;
  QTimer timer_;
};

}  // namespace Qorin
