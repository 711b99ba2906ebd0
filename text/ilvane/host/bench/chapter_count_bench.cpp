// The whole-book layout of generated books of 1,000, 5,000 and 10,000 short
// chapters (two paragraphs each), as the file host makes it for the tools
// and tests (EpubFileHost::loadAll at 600 x 800, 17 px, four content files
// keeping their boxes), beside MuPDF laying out the same book with
// `mutool run` (Document.layout and countPages) in the same run.  What is
// watched is the growth: the time per chapter must stay flat as the book
// grows, ours as MuPDF's.  Counters: medians of the runs in milliseconds,
// ours over MuPDF's, and microseconds per chapter for both.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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

fs::path bookOf(int chapters) {
  const fs::path file = benchFolder().path / ("chapters-" + std::to_string(chapters) + ".epub");
  if (!fs::exists(file)) std::ofstream(file, std::ios::binary) << lumeno::samples::makeLargeEpub(chapters, kParagraphs);
  return file;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// MuPDF's layout of the book in a child process; its wall time in seconds,
// or -1 when mutool failed or is missing.
double mupdfSeconds(const fs::path& book) {
  const std::string script = (benchFolder().path / "layout.js").string();
  const auto start = Clock::now();
  const pid_t child = lumeno::testing::inChild([&] {
    // Its count of pages is not ours to read.
    if (!freopen("/dev/null", "w", stdout)) return 126;
    execlp("mutool", "mutool", "run", script.c_str(), book.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  const int status = lumeno::testing::exitStatus(child);
  return status == 0 ? secondsSince(start) : -1;
}

void BM_WholeBookOfChapters(benchmark::State& state) {
  const int chapters = int(state.range(0));
  const fs::path book = bookOf(chapters);
  std::vector<double> ours, mupdf;
  int32_t pages = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    std::string error;
    auto host = lumeno::EpubFileHost::open(book, {}, &error);
    if (!host || !host->loadAll()) return state.SkipWithError("the book did not lay out");
    pages = host->pageCount();
    host.reset();
    ours.push_back(secondsSince(start));
    state.SetIterationTime(ours.back());
    mupdf.push_back(mupdfSeconds(book));
    if (mupdf.back() < 0) return state.SkipWithError("mutool failed (is mupdf-tools installed?)");
  }
  state.counters["pages"] = pages;
  state.counters["lumeno_ms"] = median(ours) * 1000;
  state.counters["mupdf_ms"] = median(mupdf) * 1000;
  state.counters["over_mupdf"] = median(mupdf) > 0 ? median(ours) / median(mupdf) : 0;
  state.counters["lumeno_us_per_chapter"] = median(ours) * 1e6 / chapters;
  state.counters["mupdf_us_per_chapter"] = median(mupdf) * 1e6 / chapters;
}
BENCHMARK(BM_WholeBookOfChapters)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
