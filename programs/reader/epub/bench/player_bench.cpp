// The EPUB player on a large generated book (about 3,000 pages at 600 x 800
// with a 17-pixel font) against MuPDF laying out the same book at the same
// page and font size:
//   OpenAgainstMupdf  the player's open steps, which lay out the whole book,
//                     up to the first page drawn, and `mutool run` with
//                     Document.layout and countPages, each in a fresh child
//                     process, side by side; times and peak memory (the
//                     children's maximum resident sizes) as counters;
//   PageTurn          the next page drawn into the host's surface, with the
//                     median of all turns as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_player.h"
#include "sample_books/sample_epub.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPageWidth = 600;
constexpr int32_t kPageHeight = 800;
constexpr int32_t kFontPixels = 17;
// The client area whose one-page text area is 600 x 800.
constexpr int32_t kClientWidth = kPageWidth + 150;
constexpr int32_t kClientHeight = kPageHeight + 65 + 60 + 88 + 20;

const fs::path& bookFolder() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/lumeno-player-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    fs::path path = made ? made : "/tmp";
    std::ofstream(path / "large.epub", std::ios::binary) << lumeno::samples::makeLargeEpub(92, 150);
    std::ofstream(path / "layout.js") << "var doc = new Document(scriptArgs[0]);\n"
                                         "doc.layout("
                                      << kPageWidth << ", " << kPageHeight << ", " << kFontPixels
                                      << ");\nprint(doc.countPages());\n";
    return path;
  }();
  return folder;
}

struct Surface {
  std::unique_ptr<lumeno::Bitmap> bitmap = lumeno::Bitmap::create(kClientWidth, kClientHeight);
  lumeno::DeviceContext dc;
  Surface() { dc.selectBitmap(bitmap.get()); }
  ~Surface() { dc.selectBitmap(nullptr); }
};

// Opens the book as the reading host does; the player is left on its first page.
std::unique_ptr<Qorin::CEpubPlayer> openBook(Surface& surface) {
  auto player = std::make_unique<Qorin::CEpubPlayer>((bookFolder() / "large.epub").u16string());
  player->SetDC(&surface.dc);
  player->SetClientSize(kClientWidth, kClientHeight);
  LOGFONTW font;
  const std::u16string_view face = u"Nanum Myeongjo";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  font.lfHeight = kFontPixels;
  player->SetBaseFont(font);
  player->SetLineSpace(27);
  player->SetShowBookPage(true);
  if (!(player->PrepareBook() && player->ReadBook() && player->BuildBook() && player->Paginate() > 0)) return nullptr;
  player->GoTo(Qorin::kGoFirstPage, 0, u"");
  player->DrawPage(&surface.dc, RECT{0, 0, kClientWidth, kClientHeight});
  return player;
}

struct ChildRun {
  double seconds = 0;
  double peakMegabytes = 0;
  int status = -1;
};

// Runs `work` in a child process (or `argv` as its program) and measures
// its wall time and its peak resident size.
template <typename Work>
ChildRun runChild(Work work, char* const* argv = nullptr) {
  ChildRun run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (argv) {
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(work());
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void BM_OpenAgainstMupdf(benchmark::State& state) {
  bookFolder();
  const std::string script = (bookFolder() / "layout.js").string();
  const std::string book = (bookFolder() / "large.epub").string();
  std::string mutool = "mutool", run = "run";
  char* mutoolArgv[] = {mutool.data(), run.data(), const_cast<char*>(script.c_str()), const_cast<char*>(book.c_str()),
                        nullptr};
  ChildRun ours, mupdf;
  for (auto _ : state) {
    ours = runChild([] {
      Surface surface;
      return openBook(surface) ? 0 : 1;
    });
    mupdf = runChild([] { return 0; }, mutoolArgv);
    if (ours.status != 0 || mupdf.status != 0) {
      state.SkipWithError("an open failed (is mupdf-tools installed?)");
      return;
    }
    state.SetIterationTime(ours.seconds);
  }
  Surface surface;
  auto player = openBook(surface);
  state.counters["pages"] = player ? player->GetPageCount() : 0;
  state.counters["player_ms"] = ours.seconds * 1000;
  state.counters["mupdf_ms"] = mupdf.seconds * 1000;
  state.counters["mupdf_over_player"] = ours.seconds > 0 ? mupdf.seconds / ours.seconds : 0;
  state.counters["player_peak_MB"] = ours.peakMegabytes;
  state.counters["mupdf_peak_MB"] = mupdf.peakMegabytes;
}
BENCHMARK(BM_OpenAgainstMupdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageTurn(benchmark::State& state) {
  Surface surface;
  auto player = openBook(surface);
  if (!player) {
    state.SkipWithError("open failed");
    return;
  }
  std::vector<double> turns;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!player->CanGoForward())
      player->GoTo(Qorin::kGoFirstPage, 0, u"");
    else
      player->GoTo(Qorin::kGoNextPage, 0, u"");
    player->DrawPage(&surface.dc, RECT{0, 0, kClientWidth, kClientHeight});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    turns.push_back(seconds);
  }
  std::sort(turns.begin(), turns.end());
  state.counters["median_ms"] = turns.empty() ? 0 : turns[turns.size() / 2] * 1000;
}
BENCHMARK(BM_PageTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
