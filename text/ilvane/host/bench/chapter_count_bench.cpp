// Books of 1,000 to 100,000 short chapters (two paragraphs each; a book of
// more than 65,535 members has a ZIP64 directory), generated when the run
// starts, opened as the file host opens them for the tools and tests
// (600 x 800, 17 px, four content files keeping their boxes), beside MuPDF
// laying out the same book with `mutool run` (Document.layout and
// countPages) in the same run.
//
// BM_WholeBookOfChapters lays the whole book out and counts its pages;
// BM_OpenBookOfChapters opens it as the reader does, the first chapter laid
// out and the others estimated, and counts the pages.  Each run is a fresh
// child process, so its peak memory is its own.  What is watched is the
// growth: the time per chapter must stay flat as the book grows.  MuPDF's
// own time grows faster than its chapters, so it is stopped after
// kMupdfSeconds; a stopped run reports that bound (mupdf_stopped 1).
// Counters: medians in milliseconds, ours over MuPDF's, microseconds per
// chapter for both, our peak megabytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ilvane_host/epub_file_host.h"
#include "sample_books/sample_epub.h"
#include "testing/child_process.h"
#include "testing/median.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::median;
using Clock = std::chrono::steady_clock;

constexpr int kParagraphs = 2;
constexpr int kMupdfSeconds = 60;

// A folder of this run's books and MuPDF's script, gone when the run ends.
struct BenchFolder {
  BenchFolder() {
    path = fs::temp_directory_path() / ("lumeno-chapter-bench-" + std::to_string(getpid()));
    fs::create_directories(path);
    std::ofstream(path / "layout.js") << "var doc = new Document(scriptArgs[0]);\n"
                                         "doc.layout(600, 800, 17);\n"
                                         "print(doc.countPages());\n";
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

const BenchFolder& benchFolder() {
  static const BenchFolder folder;
  return folder;
}

// The book is made in a child process: the parent's memory, which every
// measured child starts with, never holds a book.
fs::path bookOf(int chapters) {
  const fs::path file = benchFolder().path / ("chapters-" + std::to_string(chapters) + ".epub");
  if (!fs::exists(file)) {
    lumeno::testing::exitStatus(lumeno::testing::inChild([&] {
      std::ofstream(file, std::ios::binary) << lumeno::samples::makeLargeEpub(chapters, kParagraphs);
      return 0;
    }));
  }
  return file;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct MupdfRun {
  double seconds = -1;  // -1: mutool failed or is missing
  bool stopped = false;
};

// MuPDF's layout of the book in a child process, stopped after
// kMupdfSeconds.
MupdfRun mupdfRun(const fs::path& book) {
  const std::string script = (benchFolder().path / "layout.js").string();
  const std::string bound = std::to_string(kMupdfSeconds);
  const auto start = Clock::now();
  const pid_t child = lumeno::testing::inChild([&] {
    // Its count of pages and its complaints are not ours to read.
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) return 126;
    execlp("timeout", "timeout", bound.c_str(), "mutool", "run", script.c_str(), book.c_str(),
           static_cast<char*>(nullptr));
    return 127;
  });
  const int status = lumeno::testing::exitStatus(child);
  if (status == 124) return {double(kMupdfSeconds), true};
  return {status == 0 ? secondsSince(start) : -1, false};
}

// Runs `open` (our side: true when the book opened and counted its pages)
// and MuPDF on a book of state.range(0) chapters, and reports both.
void compareWithMupdf(benchmark::State& state, bool (*open)(const fs::path&)) {
  const int chapters = int(state.range(0));
  const fs::path book = bookOf(chapters);
  std::vector<double> ours, mupdf, megabytes;
  bool stopped = false;
  for (auto _ : state) {
    const lumeno::testing::ChildRun run = lumeno::testing::runMeasuredChild([&] { return open(book) ? 0 : 1; });
    if (run.seconds < 0) return state.SkipWithError("the book did not open");
    ours.push_back(run.seconds);
    megabytes.push_back(run.peakMegabytes);
    state.SetIterationTime(run.seconds);
    const MupdfRun anchor = mupdfRun(book);
    if (anchor.seconds < 0) return state.SkipWithError("mutool failed (is mupdf-tools installed?)");
    mupdf.push_back(anchor.seconds);
    stopped = stopped || anchor.stopped;
  }
  state.counters["lumeno_ms"] = median(ours) * 1000;
  state.counters["lumeno_mb"] = median(megabytes);
  state.counters["mupdf_ms"] = median(mupdf) * 1000;
  state.counters["mupdf_stopped"] = stopped;
  state.counters["over_mupdf"] = median(ours) / median(mupdf);
  state.counters["lumeno_us_per_chapter"] = median(ours) * 1e6 / chapters;
  state.counters["mupdf_us_per_chapter"] = median(mupdf) * 1e6 / chapters;
}

bool layOutWholeBook(const fs::path& book) {
  std::string error;
  auto host = lumeno::EpubFileHost::open(book, {}, &error);
  return host && host->loadAll() && host->pageCount() > 0;
}

bool openAsTheReaderDoes(const fs::path& book) {
  std::string error;
  auto host = lumeno::EpubFileHost::open(book, {}, &error);
  return host && EpubReader_loadAround(host->reader(), 0, nullptr, nullptr) && host->pageCount() > 0 &&
         host->drawPage(0) != nullptr;
}

// Three runs of the books MuPDF lays out within its bound, one of the
// books it is stopped on.
void BM_WholeBookOfChapters(benchmark::State& state) { compareWithMupdf(state, layOutWholeBook); }
BENCHMARK(BM_WholeBookOfChapters)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WholeBookOfChapters)
    ->Arg(60000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_OpenBookOfChapters(benchmark::State& state) { compareWithMupdf(state, openAsTheReaderDoes); }
BENCHMARK(BM_OpenBookOfChapters)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
