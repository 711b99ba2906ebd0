// The clip player against a generated clip on a fake sound device: the
// time text, play / pause / play again, restarting the same clip, the first
// clip's volume, a temporary clip deleted once playing, a missing clip,
// and Escape pausing while OK leaves the clip playing.
#include "reading_dialogs/mp3_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <filesystem>
#include <fstream>

#include "dialog_bench.h"
#include "fake_pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using lumeno::audio::kClipPaused;
using lumeno::audio::kClipPlaying;

class ClipPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lumeno::audio::testing::makeSweepMp3(folder.path() / "clip.mp3", 2.5));
    device = std::make_shared<lumeno::audio::testing::FakeDevice>();
  }
  lumeno::audio::PcmSinkFactory Fake() {
    return [shared = device] { return lumeno::audio::testing::makeFakePcmSink(shared); };
  }
  std::u16string Clip() const { return (folder.path() / "clip.mp3").u16string(); }
  QString Button(const CMp3Dlg& player) const { return player.PlayButton()->text(); }

  QApplication& application = testing::DialogApplication();  // before any widget
  QWidget owner;
  lumeno::testing::ScratchFolder folder;
  std::shared_ptr<lumeno::audio::testing::FakeDevice> device;
};

TEST_F(ClipPlayer, TimeTextShowsMinutesAndSecondsOfPositionAndLength) {
  CMp3Dlg player(&owner, Fake());
  EXPECT_EQ(player.windowTitle(), QStringLiteral("MP3 플레이어"));
  const struct {
    int position, length;
    const char* text;
  } cases[] = {
      {5000, 65000, " 0:05/ 1:05"},
      {65000, 600000, " 1:05/10:00"},
      {9999, 10000, " 0:09/ 0:10"},
      {500, 999, " 0:09/ 0:10"},  // under a second of length: unchanged
  };
  for (const auto& c : cases) {
    player.UpdateTimeText(c.position, c.length);
    EXPECT_EQ(player.TimeText()->text(), QString::fromUtf8(c.text)) << c.position;
  }
}

TEST_F(ClipPlayer, PlaysPausesAndRestartsAGeneratedClip) {
  CMp3Dlg player(&owner, Fake());
  EXPECT_FALSE(player.Play((folder.path() / "missing.mp3").u16string()));
  EXPECT_EQ(Button(player), QString::fromUtf16(kPlaySymbol));

  ASSERT_TRUE(player.Play(Clip()));
  player.show();
  EXPECT_EQ(player.Clip().GetMode(), kClipPlaying);
  EXPECT_EQ(Button(player), QString::fromUtf16(kPauseSymbol));
  EXPECT_TRUE(player.TimerRunning());
  EXPECT_EQ(player.VolumeSlider()->value(), 60);
  EXPECT_EQ(player.Clip().GetVolume(), 600);
  EXPECT_EQ(player.TimeText()->text(), QStringLiteral(" 0:00/ 0:02"));
  ASSERT_TRUE(device->completeOne());
  player.OnTimer();
  EXPECT_EQ(player.TimeText()->text(), QStringLiteral(" 0:00/ 0:02"));
  testing::SaveShot(player, "clip_player.png");

  player.OnPlayButton();  // pause
  EXPECT_EQ(player.Clip().GetMode(), kClipPaused);
  EXPECT_EQ(Button(player), QString::fromUtf16(kPlaySymbol));
  EXPECT_FALSE(player.TimerRunning());
  player.OnPlayButton();  // play on
  EXPECT_EQ(player.Clip().GetMode(), kClipPlaying);
  EXPECT_TRUE(player.TimerRunning());

  // The same clip again restarts it from its start.
  player.PositionSlider()->setValue(40);
  ASSERT_TRUE(player.Play(Clip()));
  EXPECT_EQ(player.PositionSlider()->value(), 0);
  EXPECT_LT(player.Clip().GetPosition(), 100);
  EXPECT_EQ(player.Clip().GetMode(), kClipPlaying);

  // Escape pauses and hides; OK hides and the clip plays on.
  player.reject();
  EXPECT_FALSE(player.isVisible());
  EXPECT_EQ(player.Clip().GetMode(), kClipPaused);
  EXPECT_EQ(Button(player), QString::fromUtf16(kPlaySymbol));
  player.show();
  player.OnPlayButton();
  player.accept();
  EXPECT_FALSE(player.isVisible());
  EXPECT_EQ(player.Clip().GetMode(), kClipPlaying);
}

TEST_F(ClipPlayer, TemporaryClipIsDeletedOncePlayingAndKeepsTheVolume) {
  CMp3Dlg player(&owner, Fake());
  ASSERT_TRUE(player.Play(Clip()));
  player.VolumeSlider()->setValue(30);  // not a user's move: the device keeps 60
  const std::filesystem::path temporary = folder.path() / "tf1234";
  std::filesystem::copy_file(folder.path() / "clip.mp3", temporary);
  ASSERT_TRUE(player.Play(temporary.u16string()));
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "clip.mp3"));
  EXPECT_EQ(player.VolumeSlider()->value(), 30);
  EXPECT_EQ(player.Clip().GetMode(), kClipPlaying);

  // A file that is no clip cannot play and its temporary copy goes too.
  const std::filesystem::path broken = folder.path() / "tf5678";
  std::ofstream(broken) << "not audio";
  EXPECT_FALSE(player.Play(broken.u16string()));
  EXPECT_FALSE(std::filesystem::exists(broken));
}

}  // namespace
}  // namespace Qorin
