// The EPUB player on large generated books (600 x 800 pages, a 17-pixel
// font) against MuPDF laying out the same book at the same page and font
// size:
//   OpenAgainstMupdf/C/P/F  a book of C chapters of P paragraphs (92 x 150
//                     is about 3,000 pages; 3, 50, 200 and 400 chapters of
//                     40 show how the cost grows with the book; F = 1 ends
//                     every paragraph with a MathML formula): the player's
//                     open steps up to the first page drawn, and on to the
//                     whole book laid out by the idle steps that follow,
//                     and `mutool run` with Document.layout and countPages,
//                     each in a fresh child process, the runs in turn;
//                     medians of the runs' times and peak memory (the
//                     children's maximum resident sizes) as counters, with
//                     the whole book's time and memory over MuPDF's;
//                     and the engine's whole-book layout as the package
//                     reader's file host makes it for the tools and tests
//                     (EpubFileHost::loadAll at 600 x 800, 17 px), over
//                     MuPDF's (engine_*);
//   NovelAgainstMupdf/C  the same for a long novel of C chapters in the
//                     shape of a volunteer press's classic novels (many
//                     short paragraphs of dialogue, notes, namespaced style
//                     sheets, English text set in the face of its language):
//                     what a real book costs per page that the generated
//                     books above do not;
//   PageTurn          the next page drawn into the host's surface once the
//                     book is laid out, with the median of all turns and the
//                     slowest (into a chapter laid out again) as counters;
//   FarContentsJump   a contents jump to chapter 9,000 of a book of 10,000
//                     short chapters right after its open, as the window
//                     makes it: the move prepared in slices (PrepareMove),
//                     between which the window handles its events, then
//                     shown; the longest slice (the longest the window's
//                     thread is held) and the whole jump as counters, and
//                     the same move shown in one hold, as the window made
//                     it before it had slices (one_hold_ms).
// The machine's load moves the times; pin the run to cores (taskset) and
// read the ratios, which move much less.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ilvane_host/epub_file_host.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_player.h"
#include "sample_books/sample_epub.h"
#include "testing/median.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::median;
using Clock = std::chrono::steady_clock;

constexpr int32_t kPageWidth = 600;
constexpr int32_t kPageHeight = 800;
constexpr int32_t kFontPixels = 17;
// The client area whose one-page text area is 600 x 800.
constexpr int32_t kClientWidth = kPageWidth + 150;
constexpr int32_t kClientHeight = kPageHeight + 65 + 60 + 88 + 20;

const fs::path& benchFolder() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/lumeno-player-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    fs::path path = made ? made : "/tmp";
    std::ofstream(path / "layout.js") << "var doc = new Document(scriptArgs[0]);\n"
                                         "doc.layout("
                                      << kPageWidth << ", " << kPageHeight << ", " << kFontPixels
                                      << ");\nprint(doc.countPages());\n";
    return path;
  }();
  return folder;
}

// The generated book of `chapters` chapters of `paragraphs` paragraphs
// (each ending with a MathML formula when `formulas`), written once.
fs::path bookFile(int chapters, int paragraphs, bool formulas = false) {
  const fs::path file = benchFolder() / ("large-" + std::to_string(chapters) + "x" + std::to_string(paragraphs) +
                                         (formulas ? "-formulas" : "") + ".epub");
  if (!fs::exists(file))
    std::ofstream(file, std::ios::binary) << lumeno::samples::makeLargeEpub(chapters, paragraphs, formulas);
  return file;
}

// The generated novel of `chapters` chapters, written once.
fs::path novelFile(int chapters) {
  const fs::path file = benchFolder() / ("novel-" + std::to_string(chapters) + ".epub");
  if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << lumeno::samples::makeNovelEpub(chapters);
  return file;
}

// A novel of conversation of some 2,400 pages.
constexpr int kNovelChapters = 365;

constexpr int kTurnChapters = 92;
constexpr int kTurnParagraphs = 150;

struct Surface {
  std::unique_ptr<lumeno::Bitmap> bitmap = lumeno::Bitmap::create(kClientWidth, kClientHeight);
  lumeno::DeviceContext dc;
  Surface() { dc.selectBitmap(bitmap.get()); }
  ~Surface() { dc.selectBitmap(nullptr); }
};

// Opens the book as the reading host does (the place read last, here the
// first page, drawn); the rest of the book is left to ContinueLayout.
std::unique_ptr<Qorin::CEpubPlayer> openBook(Surface& surface, const fs::path& book) {
  auto player = std::make_unique<Qorin::CEpubPlayer>(book.u16string());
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
  player->GoTo(Qorin::kGoLastRead, 0, u"");
  player->DrawPage(&surface.dc, RECT{0, 0, kClientWidth, kClientHeight});
  return player;
}

// The idle steps after an open, each followed by the drawing the window does.
void finishLayout(Qorin::CEpubPlayer& player, Surface& surface) {
  while (player.ContinueLayout()) player.DrawAfterLayoutStep(&surface.dc, RECT{0, 0, kClientWidth, kClientHeight});
}

struct ChildRun {
  double seconds = 0;
  double cpuSeconds = 0;  // user and system: what a loaded machine does not inflate
  double peakMegabytes = 0;
  int status = -1;
};

// Runs `work` in a child process (or `argv` as its program) and measures
// its wall time, processor time and peak resident size.
template <typename Work>
ChildRun runChild(Work work, char* const* argv = nullptr) {
  ChildRun run;
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (argv) {
      // MuPDF's complaints about style sheets it cannot read, a few dozen
      // lines a chapter, would otherwise be timed as part of its layout.
      if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDERR_FILENO);
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(work());
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The player's open and whole-book layout of `book` against MuPDF's, with
// the counters described at the top.
void compareWithMupdf(benchmark::State& state, const std::string& book) {
  const std::string script = (benchFolder() / "layout.js").string();
  std::string mutool = "mutool", run = "run";
  char* mutoolArgv[] = {mutool.data(), run.data(), const_cast<char*>(script.c_str()), const_cast<char*>(book.c_str()),
                        nullptr};
  // The child that lays out the whole book notes when its first page was
  // drawn, from the fork on, in a page it shares with the parent.
  auto* firstPageSeconds =
      static_cast<double*>(mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (firstPageSeconds == MAP_FAILED) {
    state.SkipWithError("no shared page");
    return;
  }
  std::vector<double> firstMs, firstInWholeMs, wholeMs, mupdfMs, firstCpuMs, wholeCpuMs, mupdfCpuMs, firstMb, wholeMb,
      mupdfMb, engineMs, engineCpuMs, engineMb;
  for (auto _ : state) {
    const ChildRun first = runChild([&book] {
      Surface surface;
      return openBook(surface, book) ? 0 : 1;
    });
    const auto start = Clock::now();
    const ChildRun whole = runChild([firstPageSeconds, start, &book] {
      Surface surface;
      auto player = openBook(surface, book);
      *firstPageSeconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (player) finishLayout(*player, surface);
      return player ? 0 : 1;
    });
    const ChildRun engine = runChild([&book] {
      std::string error;
      auto host = lumeno::EpubFileHost::open(book, {}, &error);
      return host && host->loadAll() && host->pageCount() > 0 ? 0 : 1;
    });
    const ChildRun mupdf = runChild([] { return 0; }, mutoolArgv);
    if (first.status != 0 || whole.status != 0 || engine.status != 0 || mupdf.status != 0) {
      state.SkipWithError("an open failed (is mupdf-tools installed?)");
      munmap(firstPageSeconds, sizeof(double));
      return;
    }
    state.SetIterationTime(first.seconds);
    firstMs.push_back(first.seconds * 1000);
    firstInWholeMs.push_back(*firstPageSeconds * 1000);
    wholeMs.push_back(whole.seconds * 1000);
    mupdfMs.push_back(mupdf.seconds * 1000);
    firstCpuMs.push_back(first.cpuSeconds * 1000);
    wholeCpuMs.push_back(whole.cpuSeconds * 1000);
    mupdfCpuMs.push_back(mupdf.cpuSeconds * 1000);
    firstMb.push_back(first.peakMegabytes);
    wholeMb.push_back(whole.peakMegabytes);
    mupdfMb.push_back(mupdf.peakMegabytes);
    engineMs.push_back(engine.seconds * 1000);
    engineCpuMs.push_back(engine.cpuSeconds * 1000);
    engineMb.push_back(engine.peakMegabytes);
  }
  Surface surface;
  auto player = openBook(surface, book);
  if (player) finishLayout(*player, surface);
  state.counters["pages"] = player ? player->GetPageCount() : 0;
  state.counters["first_page_ms"] = median(firstMs);
  state.counters["first_page_in_whole_run_ms"] = median(firstInWholeMs);
  state.counters["whole_book_ms"] = median(wholeMs);
  state.counters["mupdf_ms"] = median(mupdfMs);
  state.counters["mupdf_over_first_page"] = median(firstMs) > 0 ? median(mupdfMs) / median(firstMs) : 0;
  state.counters["whole_over_mupdf"] = median(mupdfMs) > 0 ? median(wholeMs) / median(mupdfMs) : 0;
  state.counters["first_page_cpu_ms"] = median(firstCpuMs);
  state.counters["whole_book_cpu_ms"] = median(wholeCpuMs);
  state.counters["mupdf_cpu_ms"] = median(mupdfCpuMs);
  state.counters["whole_cpu_over_mupdf"] = median(mupdfCpuMs) > 0 ? median(wholeCpuMs) / median(mupdfCpuMs) : 0;
  state.counters["first_page_peak_MB"] = median(firstMb);
  state.counters["whole_book_peak_MB"] = median(wholeMb);
  state.counters["mupdf_peak_MB"] = median(mupdfMb);
  state.counters["whole_peak_over_mupdf"] = median(mupdfMb) > 0 ? median(wholeMb) / median(mupdfMb) : 0;
  const auto ratio = [](const std::vector<double>& ours, const std::vector<double>& theirs) {
    return median(theirs) > 0 ? median(ours) / median(theirs) : 0;
  };
  state.counters["engine_whole_book_ms"] = median(engineMs);
  state.counters["engine_whole_book_cpu_ms"] = median(engineCpuMs);
  state.counters["engine_whole_book_peak_MB"] = median(engineMb);
  state.counters["engine_over_mupdf"] = ratio(engineMs, mupdfMs);
  state.counters["engine_cpu_over_mupdf"] = ratio(engineCpuMs, mupdfCpuMs);
  state.counters["engine_peak_over_mupdf"] = ratio(engineMb, mupdfMb);
  munmap(firstPageSeconds, sizeof(double));
}

void BM_OpenAgainstMupdf(benchmark::State& state) {
  compareWithMupdf(state, bookFile(int(state.range(0)), int(state.range(1)), state.range(2) != 0).string());
}
BENCHMARK(BM_OpenAgainstMupdf)
    ->Args({kTurnChapters, kTurnParagraphs, 0})
    ->Args({3, 40, 0})
    ->Args({50, 40, 0})
    ->Args({200, 40, 0})
    ->Args({400, 40, 0})
    ->Args({50, 40, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_NovelAgainstMupdf(benchmark::State& state) {
  compareWithMupdf(state, novelFile(int(state.range(0))).string());
}
BENCHMARK(BM_NovelAgainstMupdf)->Arg(kNovelChapters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PageTurn(benchmark::State& state) {
  Surface surface;
  auto player = openBook(surface, bookFile(kTurnChapters, kTurnParagraphs));
  if (!player) {
    state.SkipWithError("open failed");
    return;
  }
  finishLayout(*player, surface);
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
  // A turn into a content file whose layout was dropped lays it out again.
  state.counters["slowest_ms"] = turns.empty() ? 0 : turns.back() * 1000;
}
BENCHMARK(BM_PageTurn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_FarContentsJump(benchmark::State& state) {
  const fs::path book = bookFile(10000, 2);
  const Qorin::Destination jump = Qorin::Destination::ToLink(u"chapter9000.xhtml", u"");
  const auto seconds = [](Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> longest, whole, oneHold;
  int32_t page = 0;
  for (auto _ : state) {
    Surface surface;
    auto player = openBook(surface, book);
    if (!player) return state.SkipWithError("open failed");
    double slowest = 0;
    const auto start = Clock::now();
    for (;;) {
      const auto slice = Clock::now();
      const bool more = player->PrepareMove(jump).has_value();
      slowest = std::max(slowest, seconds(slice));
      if (!more) break;
    }
    const auto shown = Clock::now();
    player->Show(jump);
    slowest = std::max(slowest, seconds(shown));
    whole.push_back(seconds(start));
    longest.push_back(slowest);
    state.SetIterationTime(slowest);
    page = player->GetShownPage();
    player.reset();

    auto again = openBook(surface, book);
    if (!again) return state.SkipWithError("open failed");
    const auto once = Clock::now();
    again->Show(jump);
    oneHold.push_back(seconds(once));
    if (again->GetShownPage() != page) return state.SkipWithError("the two moves ended on different pages");
  }
  state.counters["page"] = page;
  state.counters["longest_hold_ms"] = median(longest) * 1000;
  state.counters["whole_jump_ms"] = median(whole) * 1000;
  state.counters["one_hold_ms"] = median(oneHold) * 1000;
}
BENCHMARK(BM_FarContentsJump)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
