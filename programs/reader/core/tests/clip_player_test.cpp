// The reader's clip player, the audio engine's clip device `CSonaro`, driven
// the way the reader's clip dialog drives it: open a clip, set the volume
// from the slider, play, pause, close; and an open that fails, whether the
// clip cannot be read or no sound device can be had, reported as not open.
// Each call is checked where it lands: on the sound device.
#include <gtest/gtest.h>

#include <memory>

#include "audio/clip_device.h"
#include "fake_pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using lumeno::audio::CSonaro;
using lumeno::audio::testing::FakeDevice;

class ClipPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lumeno::audio::testing::makeSweepMp3(clip(), 0.3)); }
  std::filesystem::path clip() const { return folder_.path() / "clip.mp3"; }
  // A clip player whose sound device is `device`.
  static std::unique_ptr<CSonaro> playerOn(const std::shared_ptr<FakeDevice>& device) {
    return std::make_unique<CSonaro>([device] { return lumeno::audio::testing::makeFakePcmSink(device); });
  }
  // The device's 32-bit volume for a level of 0 to 1000: both channels.
  static uint32_t deviceVolume(int level) {
    const uint32_t channel = uint32_t(level) * 0xFFFF / 1000;
    return channel | (channel << 16);
  }
  lumeno::testing::ScratchFolder folder_;
};

TEST_F(ClipPlayerTest, DialogCallsReachTheDevice) {
  auto device = std::make_shared<FakeDevice>();
  auto player = playerOn(device);
  ASSERT_EQ(player->Open(clip().u16string()), 1);
  ASSERT_TRUE(player->IsOpen());
  EXPECT_TRUE(device->opened);
  EXPECT_GT(player->GetLength(), 0);

  // The slider's values, as the dialog passes them (the first clip at 60).
  struct Case {
    int slider;
    int level;
  } volumes[] = {{60, 600}, {0, 0}, {100, 1000}, {250, 1000}, {-5, 1000}};
  for (const Case& c : volumes) {
    EXPECT_EQ(player->SetVolume(c.slider), lumeno::audio::kClipOk) << c.slider;
    EXPECT_EQ(device->volume, deviceVolume(c.level)) << c.slider;
  }

  player->PlayFrom(0);
  EXPECT_EQ(player->GetMode(), lumeno::audio::kClipPlaying);
  ASSERT_TRUE(device->completeOne());  // sound reached the device
  EXPECT_FALSE(device->played.empty());
  player->Pause();
  EXPECT_EQ(player->GetMode(), lumeno::audio::kClipPaused);
  EXPECT_TRUE(device->paused);
  // Stop: the dialog closes the clip; the device goes with it.
  player->Close();
  EXPECT_EQ(player->GetMode(), lumeno::audio::kClipNotOpen);
  EXPECT_TRUE(device->closed);
}

TEST_F(ClipPlayerTest, FailedOpenIsReportedAndReachesNoDevice) {
  lumeno::testing::writeFile(folder_.path() / "broken.mp3", "ID3 and nothing more");
  struct Case {
    const char* name;
    std::filesystem::path file;
    bool deviceRefuses;
  } cases[] = {
      {"missing clip", folder_.path() / "absent.mp3", false},
      {"broken clip", folder_.path() / "broken.mp3", false},
      {"no sound device", clip(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto device = std::make_shared<FakeDevice>();
    device->failOpen = c.deviceRefuses;
    auto player = playerOn(device);
    // The dialog's open always answers 1; whether it opened is asked apart.
    EXPECT_EQ(player->Open(c.file.u16string()), 1);
    EXPECT_FALSE(player->IsOpen());
    EXPECT_EQ(player->GetLength(), 0);
    EXPECT_EQ(player->SetVolume(60), lumeno::audio::kClipNoDevice);
    player->PlayFrom(0);
    EXPECT_EQ(player->GetMode(), lumeno::audio::kClipNotOpen);
    EXPECT_TRUE(device->writtenLengths.empty());
  }
}

}  // namespace
}  // namespace Qorin
