// Sonaro's memory with a big cover: the player window opened on an audio
// book and drawn once, in a fresh child process each run, with a cover of
// 240 x 320 and with one of 8192 x 8192 (a PNG of a few kilobytes that
// would take 256 MiB decoded whole); against MuPDF drawing the big cover
// (`mutool draw`), which decodes it whole.  Counters: the medians of the
// runs' peak resident sizes and wall times.  The big cover must keep the
// player within 200 MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "main_dlg.h"
#include "platform/bitmap.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "test_media.h"
#include "testing/bench_program_folder.h"
#include "testing/picture_bomb.h"

namespace {

namespace fs = std::filesystem;

std::string smallCover() {
  auto cover = lumeno::Bitmap::create(240, 320);
  cover->fill(0xFF3050A0u);
  return lumeno::encodePng(*cover).value_or("");
}

void BigCoverPlayerMemory(benchmark::State& state, bool bigCover) {
  const fs::path folder = fs::temp_directory_path() / ("lumeno-big-cover-" + std::to_string(getpid()));
  fs::create_directories(folder / "home");
  const fs::path sweep = folder / "sweep.mp3", book = folder / "10000099001.baud";
  const std::string cover = bigCover ? lumeno::testing::hugeGreyPng(8192) : smallCover();
  std::ofstream(folder / "cover.png", std::ios::binary) << cover;
  if (!lumeno::audio::testing::makeSweepMp3(sweep, 1.6) ||
      !lumeno::audio::testing::makeAudioBook(book, lumeno::audio::testing::fileBytes(sweep),
                                             {{"aud/10000099001.jpg", cover}})) {
    state.SkipWithError("the audio book could not be made (is ffmpeg installed?)");
    return;
  }
  lumeno::testing::measureAgainstMupdf(state, folder / "cover.png", "open_s", [&] {
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    lumeno::testing::useBuildProgramFolder();  // the sound decoder and the skin
    setenv("LUMENO_PCM_DEVICE", "null", 1);    // sound goes nowhere
    int argc = 1;
    char name[] = "Sonaro";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    lumeno::AppRunEnv runEnv(u"/file:\"" + lumeno::fromNativePath(book) + u"\"");
    lumeno::sonaro::PlayerHost host = lumeno::sonaro::DefaultPlayerHost();
    host.showMessage = [](const QString&, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    lumeno::sonaro::CMainDlg window(runEnv, host);
    if (!window.OnInitDialog()) return 1;
    window.show();
    window.grab();  // draws the window, cover included
    return 0;
  });
  fs::remove_all(folder);
}
BENCHMARK_CAPTURE(BigCoverPlayerMemory, small_cover, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BigCoverPlayerMemory, big_cover, true)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
