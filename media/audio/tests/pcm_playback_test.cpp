// The engine's state machine against the hand-driven sink: start, pause and
// resume, seek and seek+play, volume, the end of a volume, and close in every
// state.  The sink decides when each block has "played", so the checks hold
// whatever the threads' timing; the suite also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "audio/wendle.h"
#include "fake_pcm_sink.h"
#include "test_media.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::audio {
namespace {

using testing::FakeDevice;

struct Notifications {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> positions;
  int duration = -1;
  // Told too, so a test waiting on the device sees the end of a volume
  // that needed no further block.
  std::shared_ptr<FakeDevice> device;

  static void record(void* user, int durationMs, int positionMs) {
    auto* self = static_cast<Notifications*>(user);
    std::shared_ptr<FakeDevice> device;
    {
      std::lock_guard lock(self->mutex);
      self->duration = durationMs;
      self->positions.push_back(positionMs);
      self->changed.notify_all();
      device = self->device;
    }
    if (device) device->notice();
  }
  size_t count() {
    std::lock_guard lock(mutex);
    return positions.size();
  }
  bool waitForCount(size_t n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, lumeno::testing::kStateWaitLimit, [&] { return positions.size() >= n; });
  }
  bool waitForPosition(int position) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, lumeno::testing::kStateWaitLimit,
                            [&] { return std::count(positions.begin(), positions.end(), position) > 0; });
  }
  size_t countOf(int position) {
    std::lock_guard lock(mutex);
    return size_t(std::count(positions.begin(), positions.end(), position));
  }
};

class Engine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new lumeno::testing::ScratchFolder;
    for (auto [name, seconds] : {std::pair{"long", 1.3}, {"short", 0.05}}) {
      const auto mp3 = folder_->path() / (std::string(name) + ".mp3");
      ASSERT_TRUE(testing::makeSweepMp3(mp3, seconds));
      ASSERT_TRUE(testing::makeAudioBook(folder_->path() / (std::string(name) + ".baud"), testing::fileBytes(mp3)));
    }
  }
  static void TearDownTestSuite() { delete folder_; }

  static std::string reference(const std::string& name) {
    return testing::referenceDecode(folder_->path() / (name + ".mp3"));
  }

  // Opens and prepares a book over a fresh fake device.
  std::unique_ptr<CWendlePlayer> open(const std::string& name, bool prepare = true) {
    device_ = std::make_shared<FakeDevice>();
    auto device = device_;
    {
      std::lock_guard lock(notifications_.mutex);
      notifications_.device = device;
    }
    auto player = std::make_unique<CWendlePlayer>((folder_->path() / (name + ".baud")).u16string(),
                                                  [device] { return testing::makeFakePcmSink(device); });
    EXPECT_TRUE(player->OpenPackage());
    EXPECT_TRUE(player->OpenAudio());
    player->SetNotify(&Notifications::record, &notifications_);
    if (prepare) {
      EXPECT_TRUE(player->Prepare());
    }
    return player;
  }

  // Plays blocks until the engine stops; false when it never did.  The
  // engine is asked for its state only with the device's lock released, as
  // the engine takes the two locks the other way round.
  bool playToTheEnd(CWendlePlayer& player) {
    for (;;) {
      const uint64_t seen = device_->noticeCount();
      if (player.state() == kStateStopped) return true;
      if (!device_->waitFor([&](FakeDevice& d) { return !d.queued.empty() || d.notices != seen; })) return false;
      if (device_->queuedCount() > 0 && !device_->completeOne()) return false;
    }
  }

  static lumeno::testing::ScratchFolder* folder_;
  std::shared_ptr<FakeDevice> device_;
  Notifications notifications_;
};
lumeno::testing::ScratchFolder* Engine::folder_;

TEST_F(Engine, PlaysEverySampleOnceAndReportsTheEndOnceAfterTheLastBlock) {
  auto player = open("long");
  EXPECT_EQ(player->state(), kStateReady);
  player->Play();
  // The first sound goes out once two full blocks are decoded.
  ASSERT_TRUE(device_->waitFor([](FakeDevice& d) { return d.writtenLengths.size() >= 2; }));
  EXPECT_EQ(device_->writtenLengths[0], size_t(kBlockSize));
  EXPECT_EQ(device_->writtenLengths[1], size_t(kBlockSize));
  // Until the last block has played the volume has not ended.
  const std::string expected = reference("long");
  while (device_->played.size() < expected.size()) {
    ASSERT_EQ(player->state(), kStatePlaying);
    ASSERT_TRUE(device_->completeOne());
  }
  EXPECT_EQ(player->state(), kStateStopped);
  EXPECT_TRUE(device_->played == expected);
  // The last block went out at its filled length.
  EXPECT_EQ(device_->writtenLengths.back(), expected.size() % kBlockSize ? expected.size() % kBlockSize : size_t(kBlockSize));
  const int duration = player->GetDuration();
  ASSERT_TRUE(notifications_.waitForPosition(duration));
  player->Close();
  EXPECT_EQ(notifications_.countOf(duration), 1u) << ::testing::PrintToString(notifications_.positions);
  EXPECT_TRUE(device_->closed);
}

TEST_F(Engine, PauseKeepsEverySampleAndResumeContinuesWhereItStopped) {
  const std::string expected = reference("long");
  for (int blocksBeforePause : {0, 1, 4, 9}) {
    auto player = open("long");
    player->Play();
    for (int i = 0; i < blocksBeforePause; ++i) ASSERT_TRUE(device_->completeOne());
    const size_t before = notifications_.count();
    player->Pause();
    EXPECT_EQ(player->state(), kStatePaused);
    EXPECT_TRUE(device_->paused);
    // The window hears of the pause at once.
    EXPECT_TRUE(notifications_.waitForCount(before + 1));
    // Headers the device still held are handed back while paused and must
    // not be refilled until the resume.
    const size_t writes = device_->writtenLengths.size();
    while (device_->queuedCount() > 0) ASSERT_TRUE(device_->completeOne());
    EXPECT_EQ(device_->writtenLengths.size(), writes);
    player->Play();
    EXPECT_EQ(device_->restarts, 1);
    ASSERT_TRUE(playToTheEnd(*player)) << blocksBeforePause;
    EXPECT_TRUE(device_->played == expected) << "paused after " << blocksBeforePause << " blocks";
  }
}

TEST_F(Engine, SeekIsSilentUntilPlayAndSeekThenPlayStartsAtTheNewPosition) {
  auto player = open("long");
  player->Play();
  ASSERT_TRUE(device_->completeOne());
  for (int round = 0; round < 200; ++round) {
    const int target = (round * 137) % 1100;
    player->Seek(target);
    // The seek handed every queued block back and writes nothing by itself.
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_EQ(player->state(), kStateSeeking);
    EXPECT_EQ(player->GetPosition(), target);
    player->Play();
    ASSERT_TRUE(device_->waitFor([](FakeDevice& d) { return !d.queued.empty(); })) << round;
    // A block's stamp is that of its last chunk: within one block after the
    // frame at or before the target.
    std::lock_guard lock(device_->mutex);
    const int64_t stamp = device_->queued.front()->user;
    EXPECT_GE(stamp, target - 60) << round;
    EXPECT_LE(stamp, target + 150) << round;
  }
}

TEST_F(Engine, ShortRecordingsAndSeeksIntoTheLastBlocksStillPlayAndEnd) {
  struct Case {
    std::string book;
    int seekTo;  // -1: no seek
  } cases[] = {{"short", -1}, {"long", 1250}, {"long", 1299}, {"long", 5000}};
  for (const auto& c : cases) {
    auto player = open(c.book);
    if (c.seekTo >= 0) player->Seek(c.seekTo);
    player->Play();
    ASSERT_TRUE(playToTheEnd(*player)) << c.book << " " << c.seekTo;
    ASSERT_TRUE(notifications_.waitForPosition(player->GetDuration())) << c.book << " " << c.seekTo;
    if (c.seekTo < 0) {
      EXPECT_TRUE(device_->played == reference(c.book));
    }
    // Play after the end does nothing until a seek.
    player->Play();
    EXPECT_EQ(player->state(), kStateStopped);
  }
}

TEST_F(Engine, VolumeReachesTheDeviceOnlyOnceOneIsOpen) {
  auto player = open("long", false);
  EXPECT_EQ(player->GetVolume(), 0u);
  player->SetVolume(0x1234);
  EXPECT_EQ(device_->volume, 0xFFFFFFFFu);
  ASSERT_TRUE(player->Prepare());
  EXPECT_EQ(player->GetVolume(), 0xFFFFFFFFu);
  player->SetVolume(0x80004000);
  EXPECT_EQ(player->GetVolume(), 0x80004000u);
  EXPECT_EQ(device_->volume, 0x80004000u);
}

TEST_F(Engine, CloseStopsInEveryState) {
  enum class Before { NotPrepared, Ready, Decoding, Playing, Paused, Seeking, Ended };
  for (Before before : {Before::NotPrepared, Before::Ready, Before::Decoding, Before::Playing, Before::Paused,
                        Before::Seeking, Before::Ended}) {
    auto player = open("long", before != Before::NotPrepared);
    switch (before) {
      case Before::Decoding:  // the decoder is waiting for room in the queue
        player->Play();
        break;
      case Before::Playing:
        player->Play();
        ASSERT_TRUE(device_->completeOne());
        break;
      case Before::Paused:
        player->Play();
        ASSERT_TRUE(device_->completeOne());
        player->Pause();
        break;
      case Before::Seeking:
        player->Play();
        player->Seek(700);
        break;
      case Before::Ended:
        player->Play();
        ASSERT_TRUE(playToTheEnd(*player));
        break;
      default:
        break;
    }
    player->Close();
    EXPECT_EQ(player->state(), kStateStopped);
    EXPECT_EQ(player->GetPosition(), 0);
    EXPECT_EQ(device_->queuedCount(), 0u);
    EXPECT_EQ(device_->closed, before != Before::NotPrepared);
    // Nothing plays after a close, and a second close is harmless.
    player->Play();
    player->Seek(10);
    player->Close();
    EXPECT_EQ(player->state(), kStateStopped);
  }
}

TEST_F(Engine, ADeviceThatCannotOpenFailsPrepareWithTheSoundDeviceError) {
  auto player = open("long", false);
  device_->failOpen = true;
  EXPECT_FALSE(player->Prepare());
  EXPECT_EQ(player->GetErrorCode(), kErrorSoundDevice);
  EXPECT_EQ(player->GetVolume(), 0u);
  player->Play();
  player->Close();
}

}  // namespace
}  // namespace lumeno::audio
