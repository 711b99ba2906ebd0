// The reader's clip device over the playback core: open, length, volume on
// the 0 to 1000 scale, play from a position, pause, seek, position, mode and
// close; a missing or broken clip still answers 1 from Open.
#include "audio/clip_device.h"

#include <gtest/gtest.h>

#include "fake_pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"

namespace lumeno::audio {
namespace {

class ClipDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::makeSweepMp3(folder_.path() / "clip.mp3", 0.4));
    device_ = std::make_shared<testing::FakeDevice>();
  }
  PcmSinkFactory fake() {
    auto device = device_;
    return [device] { return testing::makeFakePcmSink(device); };
  }
  // Plays blocks until the clip stops (its last block ends it).  The clip is
  // asked for its mode only with the device's lock released, as the engine
  // takes the two locks the other way round.
  bool playToTheEnd(CSonaro& clip) {
    while (clip.GetMode() == kClipPlaying)
      if (!device_->completeOne()) return false;
    return true;
  }
  lumeno::testing::ScratchFolder folder_;
  std::shared_ptr<testing::FakeDevice> device_;
};

TEST_F(ClipDevice, PlaysATemporaryClipAfterItsFileIsGone) {
  // Clips copied out of a book are deleted once playback has started.
  const auto temporary = folder_.path() / "tf1234";
  std::filesystem::copy_file(folder_.path() / "clip.mp3", temporary);
  CSonaro clip(fake());
  EXPECT_EQ(clip.GetMode(), kClipNotOpen);
  EXPECT_EQ(clip.Open(temporary.u16string()), 1);
  ASSERT_TRUE(clip.IsOpen());
  EXPECT_NEAR(clip.GetLength(), 400, 60);
  clip.PlayFrom(0);
  std::filesystem::remove(temporary);
  EXPECT_EQ(clip.GetMode(), kClipPlaying);
  ASSERT_TRUE(device_->completeOne());
  clip.Pause();
  EXPECT_EQ(clip.GetMode(), kClipPaused);
  clip.Play();
  ASSERT_TRUE(playToTheEnd(clip));
  EXPECT_EQ(clip.GetMode(), kClipStopped);
  EXPECT_EQ(clip.GetPosition(), clip.GetLength());
  EXPECT_TRUE(device_->played == testing::referenceDecode(folder_.path() / "clip.mp3"));
  // Play at the end does nothing; a restart from 0 plays again.
  clip.Play();
  EXPECT_EQ(clip.GetMode(), kClipStopped);
  clip.Seek(100);
  EXPECT_EQ(clip.GetPosition(), 100);
  clip.PlayFrom(0);
  EXPECT_EQ(clip.GetMode(), kClipPlaying);
  clip.Close();
  EXPECT_EQ(clip.GetMode(), kClipNotOpen);
  EXPECT_TRUE(device_->closed);
}

TEST_F(ClipDevice, LimitsTheVolumeToOneHundred) {
  CSonaro clip(fake());
  EXPECT_EQ(clip.SetVolume(50), kClipNoDevice);
  clip.Open((folder_.path() / "clip.mp3").u16string());
  ASSERT_TRUE(clip.IsOpen());
  EXPECT_EQ(clip.GetVolume(), 1000);
  struct Case {
    int v;
    int level;
  } cases[] = {{50, 500}, {150, 1000}, {-1, 1000}, {0, 0}, {100, 1000}, {60, 600}};
  for (const auto& c : cases) {
    EXPECT_EQ(clip.SetVolume(c.v), kClipOk);
    EXPECT_EQ(clip.GetVolume(), c.level) << c.v;
    const uint32_t channel = uint32_t(c.level) * 0xFFFF / 1000;
    EXPECT_EQ(device_->volume, channel | (channel << 16)) << c.v;
  }
}

TEST_F(ClipDevice, MissingOrBrokenClipsStillAnswerOne) {
  lumeno::testing::writeFile(folder_.path() / "broken.mp3", "ID3 but nothing else");
  struct Case {
    std::string name;
  } cases[] = {{"absent.mp3"}, {"broken.mp3"}, {""}};
  for (const auto& c : cases) {
    CSonaro clip(fake());
    EXPECT_EQ(clip.Open((folder_.path() / c.name).u16string()), 1) << c.name;
    EXPECT_FALSE(clip.IsOpen()) << c.name;
    EXPECT_EQ(clip.GetLength(), 0) << c.name;
    EXPECT_EQ(clip.GetMode(), kClipNotOpen) << c.name;
    clip.PlayFrom(0);
    clip.Pause();
    EXPECT_EQ(clip.GetPosition(), 0) << c.name;
  }
}

}  // namespace
}  // namespace lumeno::audio
