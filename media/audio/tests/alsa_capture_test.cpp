// A book played through ALSA's "file" device (a null device with its stream
// captured to a file, so no sound card is needed) gives exactly the samples
// of the ffmpeg tool's decode of the same MP3, also across a pause in the
// middle, and the software volume scales what is written.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "audio/alsa_pcm_sink.h"
#include "audio/wendle.h"
#include "test_media.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno::audio {
namespace {

struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;

  static void record(void* user, int durationMs, int positionMs) {
    auto* self = static_cast<Progress*>(user);
    std::lock_guard lock(self->mutex);
    if (positionMs == durationMs) self->ended = true;
    self->changed.notify_all();
  }
  bool waitFor(auto ready) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, lumeno::testing::kStateWaitLimit, ready);
  }
};

// The capture device takes samples as fast as they come, so a pause timed
// by notifications could find the recording already ended on a busy machine.
// This sink holds back the report of its third played block until the test
// lets it go, which gives the test a moment in the middle that cannot pass.
class MiddleGateSink : public PcmSink {
 public:
  explicit MiddleGateSink(std::unique_ptr<PcmSink> inner) : inner_(std::move(inner)) {}
  ~MiddleGateSink() override { release(); }

  void waitForTheMiddle() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, lumeno::testing::kStateWaitLimit, [&] { return reached_; }));
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  bool open(DoneCallback done) override {
    return inner_->open([this, done = std::move(done)](PcmHeader* header) {
      {
        std::unique_lock lock(mutex_);
        if (++played_ == 3) {
          reached_ = true;
          changed_.notify_all();
          changed_.wait(lock, [&] { return released_; });
        }
      }
      done(header);
    });
  }
  bool write(PcmHeader* header) override { return inner_->write(header); }
  void pause() override { inner_->pause(); }
  void restart() override { inner_->restart(); }
  void reset() override {
    release();
    inner_->reset();
  }
  void close() override {
    release();
    inner_->close();
  }
  uint32_t getVolume() const override { return inner_->getVolume(); }
  void setVolume(uint32_t volume) override { inner_->setVolume(volume); }

 private:
  std::unique_ptr<PcmSink> inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int played_ = 0;
  bool reached_ = false;
  bool released_ = false;
};

class AlsaCapture : public ::testing::TestWithParam<bool> {};

TEST_P(AlsaCapture, PlaysTheExactSamplesOfTheReferenceDecode) {
  const bool pauseInTheMiddle = GetParam();
  lumeno::testing::ScratchFolder folder;
  const auto mp3 = folder.path() / "capture.mp3";
  ASSERT_TRUE(testing::makeSweepMp3(mp3, 3.0));
  const auto book = folder.path() / "capture.baud";
  ASSERT_TRUE(testing::makeAudioBook(book, testing::fileBytes(mp3)));
  const auto captured = folder.path() / "captured.raw";
  const std::string device = "file:FILE=" + captured.string() + ",FORMAT=raw";

  Progress progress;
  {
    MiddleGateSink* gate = nullptr;
    CWendlePlayer player(book.u16string(), [&]() -> std::unique_ptr<PcmSink> {
      auto sink = makeAlsaPcmSink(device);
      if (!pauseInTheMiddle) return sink;
      auto gated = std::make_unique<MiddleGateSink>(std::move(sink));
      gate = gated.get();
      return gated;
    });
    ASSERT_TRUE(player.OpenPackage());
    ASSERT_TRUE(player.OpenAudio());
    player.SetNotify(&Progress::record, &progress);
    ASSERT_TRUE(player.Prepare());
    player.Play();
    if (pauseInTheMiddle) {
      ASSERT_NE(gate, nullptr);
      gate->waitForTheMiddle();
      player.Pause();
      gate->release();
      EXPECT_EQ(player.state(), kStatePaused);
      player.Play();
    }
    ASSERT_TRUE(progress.waitFor([&] { return progress.ended; }));
    player.Close();
  }
  const std::string reference = testing::referenceDecode(mp3);
  const std::string bytes = testing::fileBytes(captured);
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(bytes.size(), reference.size());
  EXPECT_TRUE(bytes == reference);
}

INSTANTIATE_TEST_SUITE_P(PauseInTheMiddle, AlsaCapture, ::testing::Bool());

TEST(AlsaPcmSink, SoftwareVolumeScalesEachChannel) {
  lumeno::testing::ScratchFolder folder;
  const auto captured = folder.path() / "volume.raw";
  auto sink = makeAlsaPcmSink("file:FILE=" + captured.string() + ",FORMAT=raw");
  std::mutex mutex;
  std::condition_variable changed;
  int done = 0;
  ASSERT_TRUE(sink->open([&](PcmHeader*) {
    std::lock_guard lock(mutex);
    ++done;
    changed.notify_all();
  }));
  EXPECT_EQ(sink->getVolume(), 0xFFFFFFFFu);
  sink->setVolume(0x0000FFFF);  // left full, right silent
  std::vector<int16_t> samples;
  for (int i = 0; i < 4096; ++i) {
    samples.push_back(int16_t(i * 7 - 14000));
    samples.push_back(int16_t(20000 - i * 5));
  }
  PcmHeader header{reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2, 0};
  ASSERT_TRUE(sink->write(&header));
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, lumeno::testing::kStateWaitLimit, [&] { return done == 1; }));
  }
  sink->close();
  const std::string bytes = testing::fileBytes(captured);
  ASSERT_EQ(bytes.size(), samples.size() * 2);
  const auto* written = reinterpret_cast<const int16_t*>(bytes.data());
  for (size_t i = 0; i < samples.size(); i += 2) {
    ASSERT_EQ(written[i], samples[i]) << i;
    ASSERT_EQ(written[i + 1], 0) << i;
  }
}

// No device is an ordinary state: ALSA's own error lines stay off the
// standard error, the failure says why in one line, and once a device is
// there the same engine plays into it.
TEST(AlsaPcmSink, AMissingDeviceIsToldOnceAndTheEngineTakesADeviceThatCame) {
  lumeno::testing::ScratchFolder folder;
  const auto mp3 = folder.path() / "late.mp3";
  ASSERT_TRUE(testing::makeSweepMp3(mp3, 0.5));
  const auto book = folder.path() / "late.baud";
  ASSERT_TRUE(testing::makeAudioBook(book, testing::fileBytes(mp3)));
  const auto captured = folder.path() / "late.raw";
  std::string device = "lumeno_no_such_device";

  Progress progress;
  CWendlePlayer player(book.u16string(), [&] { return makeAlsaPcmSink(device); });
  ASSERT_TRUE(player.OpenPackage());
  ASSERT_TRUE(player.OpenAudio());
  player.SetNotify(&Progress::record, &progress);
  ::testing::internal::CaptureStderr();
  const bool prepared = player.Prepare();
  const std::string errorOutput = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(prepared);
  EXPECT_EQ(player.GetErrorCode(), kErrorSoundDevice);
  EXPECT_EQ(errorOutput, "");
  const std::string failure = player.GetDeviceFailure();
  EXPECT_NE(failure.find("lumeno_no_such_device"), std::string::npos) << failure;
  EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;

  device = "file:FILE=" + captured.string() + ",FORMAT=raw";
  ASSERT_TRUE(player.Prepare());
  EXPECT_EQ(player.GetDeviceFailure(), "");
  player.Play();
  ASSERT_TRUE(progress.waitFor([&] { return progress.ended; }));
  player.Close();
  EXPECT_TRUE(testing::fileBytes(captured) == testing::referenceDecode(mp3)) << "the samples differ";
}

TEST(AlsaPcmSink, AMissingDeviceDoesNotOpen) {
  auto sink = makeAlsaPcmSink("lumeno_no_such_device");
  EXPECT_FALSE(sink->open([](PcmHeader*) {}));
  PcmHeader header;
  EXPECT_FALSE(sink->write(&header));
  sink->reset();
  sink->close();
}

}  // namespace
}  // namespace lumeno::audio
