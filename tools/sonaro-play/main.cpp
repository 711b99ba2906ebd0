// sonaro-play FILE.baud [--device D]
//
// Plays an audio book (".baud" or ".paud") through the audio engine on an
// ALSA device ("default" unless --device or LUMENO_PCM_DEVICE names
// another), printing the title and a progress line "position / duration"
// until the recording ends.  Exit status 0 after the end, 1 when the book or
// the device cannot be opened, 2 for a wrong command line.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "audio/alsa_pcm_sink.h"
#include "audio/wendle.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

using namespace lumeno;
using namespace lumeno::audio;

struct Progress {
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;

  static void show(void* user, int durationMs, int positionMs) {
    auto* self = static_cast<Progress*>(user);
    std::fprintf(stderr, "\r%s / %s ", utf16ToUtf8(FormatTimeMs(positionMs)).c_str(),
                 utf16ToUtf8(FormatTimeMs(durationMs)).c_str());
    std::lock_guard lock(self->mutex);
    if (positionMs == durationMs) self->ended = true;
    self->changed.notify_all();
  }
};

int usage() {
  std::fprintf(stderr, "usage: sonaro-play FILE.baud [--device D]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  std::string device = defaultPcmDevice();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--device" && i + 1 < argc)
      device = argv[++i];
    else if (!argument.starts_with("--") && file.empty())
      file = argument;
    else
      return usage();
  }
  if (file.empty()) return usage();

  CWendlePlayer player(utf8ToUtf16(file), [&] { return makeAlsaPcmSink(device); });
  if (!player.CanOpen()) {
    std::fprintf(stderr, "sonaro-play: %s is not an audio book (.baud or .paud)\n", file.c_str());
    return 1;
  }
  if (!player.OpenPackage()) {
    std::fprintf(stderr, "sonaro-play: cannot open the book package %s\n", file.c_str());
    return 1;
  }
  if (!player.OpenAudio()) {
    std::fprintf(stderr, "sonaro-play: the book holds no playable recording\n");
    return 1;
  }
  const std::string title = utf16ToUtf8(player.GetTitle());
  const std::string author = utf16ToUtf8(player.GetAuthor());
  if (!title.empty()) std::printf("%s%s%s\n", title.c_str(), author.empty() ? "" : " - ", author.c_str());
  std::fflush(stdout);

  Progress progress;
  player.SetNotify(&Progress::show, &progress);
  if (!player.Prepare()) {
    std::fprintf(stderr, "sonaro-play: cannot open the sound device %s (error %d)\n", device.c_str(),
                 player.GetErrorCode());
    return 1;
  }
  player.Play();
  {
    std::unique_lock lock(progress.mutex);
    progress.changed.wait(lock, [&] { return progress.ended; });
  }
  player.Close();
  std::fprintf(stderr, "\n");
  return 0;
}
