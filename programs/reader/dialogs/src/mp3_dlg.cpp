// The audio-clip player; see mp3_dlg.h.
#include "reading_dialogs/mp3_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <filesystem>

#include "platform/paths.h"

namespace Qorin {

namespace {

using lumeno::audio::kClipPaused;
using lumeno::audio::kClipPlaying;
using lumeno::audio::kClipStopped;

// Plays one audio clip at a time with a play/pause button, a time text and sliders for position
// and volume. Play opens a file and starts it; from then on a one-second timer copies the clip's
// position into the text and slider, while the button and slider act on the clip directly. The
// clip's own mode decides what the button does, so the timer and button symbol must be kept in
// step with it.
constexpr int kTimerMs = 1000;
constexpr int kFirstVolume = 60;

// Both sliders run from 0 to 100, so their values are percentages.
QSlider* MakeSlider(QWidget* parent, int id) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::number(id));
  slider->setRange(0, 100);
  slider->setPageStep(10);
  return slider;
}

QString SecondsText(int seconds) { return seconds > 9 ? QString::number(seconds) : QStringLiteral("0%1").arg(seconds); }

// Play deletes a file without this ending once it has tried to open it, taking it for a temporary
// copy.
bool EndsInMp3(const std::u16string& path) {
  return QString::fromStdU16String(path).endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive);
}

}  // namespace

CMp3Dlg::CMp3Dlg(QWidget* owner, lumeno::audio::PcmSinkFactory makeSink)
    : QDialog(owner, Qt::Dialog), clip_(std::move(makeSink)) {
  setWindowTitle(QStringLiteral("MP3 플레이어"));
  play_ = new QPushButton(QString::fromUtf16(kPlaySymbol), this);
  play_->setObjectName(QStringLiteral("1110"));
  play_->setFixedWidth(36);
  play_->setAutoDefault(false);
  time_ = new QLabel(QStringLiteral(" 0:00/ 0:00"), this);
  time_->setObjectName(QStringLiteral("1111"));
  position_ = MakeSlider(this, 1112);
  volume_ = MakeSlider(this, 1113);
  volume_->setFixedWidth(70);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->addWidget(play_);
  row->addWidget(time_);
  row->addWidget(position_, 1);
  row->addWidget(new QLabel(QStringLiteral("VOL"), this));
  row->addWidget(volume_);
  resize(420, 44);

  timer_.setInterval(kTimerMs);
  connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  connect(play_, &QPushButton::clicked, this, [this] { OnPlayButton(); });
  // Only page steps and drags move the clip; the timer's own moves do not.
  connect(position_, &QSlider::actionTriggered, this, [this](int action) {
    // While this signal runs, value() is still the old one; sliderPosition() already holds the
    // new.
    if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub ||
        action == QAbstractSlider::SliderMove)
      OnPositionMoved(position_->sliderPosition());
  });
  connect(volume_, &QSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub ||
        action == QAbstractSlider::SliderMove)
      clip_.SetVolume(volume_->sliderPosition());
  });
}

// Sets only the timer and the button; the caller starts the clip itself.
void CMp3Dlg::StartPlaying() {
  timer_.start();
  play_->setText(QString::fromUtf16(kPauseSymbol));
}

bool CMp3Dlg::Play(const std::u16string& path) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(lumeno::toNativePath(path), error)) return false;
  // The clip already open is rewound, not opened again, though its file must still pass the test
  // above.
  if (path == clipPath_ && clip_.IsOpen()) {
    position_->setValue(0);
    clip_.PlayFrom(0);
    StartPlaying();
    return true;
  }
  // Read before clipPath_ is overwritten. A failed open clears the path, so the clip after it
  // counts as first again and starts at volume 60.
  const bool first = clipPath_.empty();
  if (first) volume_->setValue(kFirstVolume);
  clipPath_ = path;
  position_->setValue(0);
  clip_.Close();
  clip_.Open(path);
  if (!clip_.IsOpen()) {
    // Nothing can play: the main window tells the user; a temporary copy
    // is not left behind.
    clipPath_.clear();
    if (!EndsInMp3(path)) std::filesystem::remove(lumeno::toNativePath(path), error);
    return false;
  }
  // Setting the slider's value triggers no slider action, so the clip has to be given the volume
  // separately.
  if (first) clip_.SetVolume(kFirstVolume);
  clip_.PlayFrom(0);
  StartPlaying();
  UpdateTimeText(0, clip_.GetLength());
  if (!EndsInMp3(path)) std::filesystem::remove(lumeno::toNativePath(path), error);
  return true;
}

void CMp3Dlg::OnPlayButton() {
  switch (clip_.GetMode()) {
    case kClipPaused:
      clip_.Play();
      StartPlaying();
      break;
    case kClipPlaying:
      timer_.stop();
      clip_.Pause();
      play_->setText(QString::fromUtf16(kPlaySymbol));
      break;
    case kClipStopped:
      position_->setValue(0);
      clip_.PlayFrom(0);
      StartPlaying();
      break;
    default:
      break;
  }
}

// For a clip of 200000 ms, value 25 gives 50000 ms. The 64-bit product matters for clips beyond
// about 21.4 million ms, where 100 times the length overflows an int.
void CMp3Dlg::OnPositionMoved(int value) {
  if (!clip_.IsOpen()) return;
  if (clip_.GetMode() != kClipPlaying) StartPlaying();
  const int length = clip_.GetLength();
  const int target = int(int64_t(value) * length / 100);
  clip_.PlayFrom(target);
  UpdateTimeText(target, length);
}

void CMp3Dlg::OnTimer() {
  const int length = clip_.GetLength();
  const int position = clip_.GetPosition();
  // Below one second length / 1000 is 0 and the division would fail. At 65400 of 200900 ms the
  // slider gets 65 * 100 / 200 = 32.
  if (length >= 1000) {
    UpdateTimeText(position, length);
    position_->setValue(position / 1000 * 100 / (length / 1000));
  }
  if (clip_.GetMode() == kClipStopped) {
    // Played to its end: the button offers to play it again.
    timer_.stop();
    play_->setText(QString::fromUtf16(kPlaySymbol));
  }
}

// 65000 of 200000 ms reads " 1:05/ 3:20"; a length under one second leaves the old text standing.
void CMp3Dlg::UpdateTimeText(int positionMs, int lengthMs) {
  const int position = positionMs / 1000;
  const int length = lengthMs / 1000;
  if (length == 0) return;
  time_->setText(QStringLiteral("%1:%2/%3:%4")
                     .arg(position / 60, 2)
                     .arg(SecondsText(position % 60))
                     .arg(length / 60, 2)
                     .arg(SecondsText(length % 60)));
}

// The clip is paused but stays open, so a later Play of the same path can rewind it.
void CMp3Dlg::reject() {
  timer_.stop();
  clip_.Pause();
  play_->setText(QString::fromUtf16(kPlaySymbol));
  QDialog::reject();
}

}  // namespace Qorin
