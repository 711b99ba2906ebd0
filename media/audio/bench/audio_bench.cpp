// Figures of the audio engine, on MP3 recordings of 1 and 60 minutes made on
// first use (ffmpeg; cached in $TMPDIR/lumeno-audio-bench):
// - DecodeEngine: decode and resample to 44100 Hz 16-bit stereo through
//   FFmpeg_decode, against FfmpegTool: the ffmpeg command-line tool decoding
//   the same file to s16le 44100 Hz stereo into /dev/null, in the same run;
// - EnginePlayback: the whole engine (decode thread, block queue, device
//   buffers) playing into ALSA's "null" device, with the growth of the peak
//   resident memory while it plays (counter peak_growth_MiB), which stays
//   flat however long the recording is;
// - PlayToFirstBlock: the time from Play to the first block written to the
//   sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "audio/alsa_pcm_sink.h"
#include "audio/ffmpeg_wrap.h"
#include "audio/pcm_playback.h"
#include "platform/process.h"

namespace {

// The decoder library lies in the program folder, not beside the benchmark.
const bool kProgramFolderSet = setenv("LUMENO_PROGRAM_FOLDER", LUMENO_BIN_DIR, 0) == 0;

using namespace lumeno::audio;

std::filesystem::path recording(int minutes) {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path folder = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "lumeno-audio-bench";
  std::filesystem::create_directories(folder);
  const auto file = folder / ("tone-" + std::to_string(minutes) + "min.mp3");
  if (!std::filesystem::exists(file)) {
    const std::string seconds = std::to_string(minutes * 60);
    const auto partial = folder / ("partial-" + std::to_string(minutes) + ".mp3");
    lumeno::runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                        "sine=f=440:sample_rate=44100:d=" + seconds, "-f", "lavfi", "-i",
                                        "anoisesrc=a=0.05:r=44100:d=" + seconds, "-filter_complex",
                                        "amix=inputs=2,pan=stereo|c0=c0|c1=c0", "-c:a", "libmp3lame", "-b:a",
                                        "128k", partial.string()});
    std::filesystem::rename(partial, file);
  }
  return file;
}

const std::vector<uint8_t>& bytesOf(int minutes) {
  static std::vector<uint8_t> cache[2];
  std::vector<uint8_t>& bytes = cache[minutes == 1 ? 0 : 1];
  if (bytes.empty()) {
    std::ifstream stream(recording(minutes), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  }
  return bytes;
}

FFmpegDecoder* openDecoder(const std::vector<uint8_t>& bytes) {
  FFmpegDecoder* decoder = FFmpeg_create(bytes.data(), bytes.size());
  if (decoder && (FFmpeg_findFormat(decoder) != 1 || FFmpeg_setResample(decoder, kSampleRate, 16, kChannels) != 1))
    FFmpeg_free(&decoder);
  return decoder;
}

// The process's peak resident memory in KiB, reset by resetPeak().
long peakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int discard(void* user, const uint8_t*, int byteCount, int64_t) {
  *static_cast<int64_t*>(user) += byteCount;
  return 1;
}

void DecodeEngine(benchmark::State& state) {
  const auto& bytes = bytesOf(int(state.range(0)));
  int64_t total = 0;
  for (auto _ : state) {
    FFmpegDecoder* decoder = openDecoder(bytes);
    if (!decoder) {
      state.SkipWithError("cannot decode");
      return;
    }
    FFmpeg_decode(decoder, discard, &total);
    FFmpeg_free(&decoder);
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(DecodeEngine)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

void FfmpegTool(benchmark::State& state) {
  const std::string file = recording(int(state.range(0))).string();
  for (auto _ : state)
    lumeno::runToolForOutput("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", "s16le", "-ar", "44100", "-ac",
                                        "2", "-y", "/dev/null"});
}
BENCHMARK(FfmpegTool)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Ended {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  static void notify(void* user, int durationMs, int positionMs) {
    auto* self = static_cast<Ended*>(user);
    std::lock_guard lock(self->mutex);
    if (positionMs == durationMs) self->ended = true;
    self->changed.notify_all();
  }
};

void EnginePlayback(benchmark::State& state) {
  const auto& bytes = bytesOf(int(state.range(0)));
  long growth = 0;
  for (auto _ : state) {
    FFmpegDecoder* decoder = openDecoder(bytes);
    Ended ended;
    const long before = (resetPeak(), peakKiB());
    {
      PcmPlayback playback;
      playback.setNotify(&Ended::notify, &ended);
      if (!decoder || !playback.prepare(decoder, FFmpeg_getDuration(decoder), makeAlsaPcmSink("null"))) {
        state.SkipWithError("cannot play into the null device");
        FFmpeg_free(&decoder);
        return;
      }
      playback.play();
      std::unique_lock lock(ended.mutex);
      ended.changed.wait(lock, [&] { return ended.ended; });
    }
    growth = std::max(growth, peakKiB() - before);
    FFmpeg_free(&decoder);
  }
  state.counters["peak_growth_MiB"] = double(growth) / 1024;
}
BENCHMARK(EnginePlayback)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sink that notes when the first block arrives and plays instantly.
class FirstBlockSink final : public PcmSink {
 public:
  explicit FirstBlockSink(std::unique_ptr<PcmSink> inner) : inner_(std::move(inner)) {}
  bool open(DoneCallback done) override { return inner_->open(std::move(done)); }
  bool write(PcmHeader* header) override {
    {
      std::lock_guard lock(mutex);
      if (!first) first = std::chrono::steady_clock::now();
      changed.notify_all();
    }
    return inner_->write(header);
  }
  void pause() override { inner_->pause(); }
  void restart() override { inner_->restart(); }
  void reset() override { inner_->reset(); }
  void close() override { inner_->close(); }
  uint32_t getVolume() const override { return inner_->getVolume(); }
  void setVolume(uint32_t volume) override { inner_->setVolume(volume); }

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::chrono::steady_clock::time_point> first;

 private:
  std::unique_ptr<PcmSink> inner_;
};

void PlayToFirstBlock(benchmark::State& state) {
  const auto& bytes = bytesOf(60);
  FFmpegDecoder* decoder = openDecoder(bytes);
  auto owned = std::make_unique<FirstBlockSink>(makeAlsaPcmSink("null"));
  FirstBlockSink* sink = owned.get();
  PcmPlayback playback;
  if (!decoder || !playback.prepare(decoder, FFmpeg_getDuration(decoder), std::move(owned))) {
    state.SkipWithError("cannot play into the null device");
    FFmpeg_free(&decoder);
    return;
  }
  int round = 0;
  for (auto _ : state) {
    // A seek to a new place each time, as a listener would jump.
    playback.seek((round++ * 97 % 3500) * 1000);
    {
      std::lock_guard lock(sink->mutex);
      sink->first.reset();
    }
    const auto start = std::chrono::steady_clock::now();
    playback.play();
    std::unique_lock lock(sink->mutex);
    sink->changed.wait(lock, [&] { return sink->first.has_value(); });
    state.SetIterationTime(std::chrono::duration<double>(*sink->first - start).count());
    lock.unlock();
    playback.pause();
  }
  playback.close();
  FFmpeg_free(&decoder);
}
BENCHMARK(PlayToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
