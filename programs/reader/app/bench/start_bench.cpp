// The reader program from its start to its first page drawn, against MuPDF
// drawing the same first page (`mutool draw -a`: laying the book out afresh,
// without an accelerator file MuPDF may have kept), each in a fresh process,
// the two run in turn.  The reader runs offscreen with "/screenshot:", which
// writes the first page drawn to a PNG once its paint has reached the window
// and ends the program; `mutool draw` writes its page to a PNG as well.
//   StartToFirstPage/0  a 10 MB Korean EPUB (200 chapters of text and 9.5 MB
//                       of pictures the first page does not show)
//   StartToFirstPage/1  the 3-chapter sample EPUB (5 KB)
//   StartToFirstPage/2  a 143-page Korean PDF: the reader's first spread,
//                       MuPDF's pages 1 and 2
// MuPDF draws at the size of the reader's page area in its first window
// (an EPUB laid out on a page of that size, each PDF page fitted into half
// of it), so both sides draw and write pictures of about the same size, and
// both write 8-bit RGB: MuPDF with every row Sub-filtered at zlib's default
// level, the reader (saving the pixels its window shows) unfiltered at the
// fastest.
// Counters: the medians of the runs' wall times, processor times and peak
// resident sizes, and the reader's over MuPDF's for time and memory.  The
// machine's load moves the times; pin the run to cores (taskset -c 2,3) and
// read the ratios, which move much less.
//
// With LUMENO_LAST_RELEASE_FOLDER naming the program folder of the last
// release, its reader runs the same first page in turn with the other two
// (last_release_*), and the shared libraries each reader loads on the way
// are counted once (libraries, last_release_libraries: every library whose
// initialiser the dynamic linker ran, those loaded on demand included).
// Each iteration's two readers ran one right after the other, so the load
// weighed on both alike: release_ratio and release_cpu_ratio are the
// medians of the iterations' own ratios of this reader's wall and
// processor time over the last release's, with their quartiles (_q1, _q3)
// for the spread; peak_MB_over_release is the difference of the medians'
// peak resident sizes.
//
// StartUnderAHold/1 opens a book of the library (its notes file made by a
// first run) while another program (a real sqlite3 process) holds the
// notes file exclusively; StartUnderAHold/0 the same without the hold.  The
// anchor is sqlite3 itself: a fresh `sqlite3` process reading the notes
// file's rows (without the hold), run in turn with the reader.  The hold
// costs the reader one short wait; what it adds shows as hold_ms less the
// unheld run's reader_ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/library_files.h"
#include "pdf_test_books.h"
#include "platform/paths.h"
#include "sample_books/sample_epub.h"
#include "storebook/book_folders.h"
#include "testing/child_process.h"
#include "testing/held_sqlite_file.h"
#include "testing/median.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::ChildRun;
using lumeno::testing::median;
using lumeno::testing::runMeasuredProgram;

bool succeeded(const ChildRun& run) { return run.seconds >= 0; }

// The Korean EPUB of about 10 MB: text chapters and incompressible pictures
// (stored, as JPEG files are) that later pages would show.
std::string makeTenMegabyteEpub() {
  std::vector<lumeno::bookpackage::Entry> members = lumeno::samples::largeEpubMembers(200, 40);
  std::mt19937 noise(55);
  for (int picture = 0; picture < 19; ++picture) {
    std::string bytes(512 << 10, '\0');
    for (char& byte : bytes) byte = char(noise());
    members.push_back({"OEBPS/images/picture" + std::to_string(picture) + ".jpg", std::move(bytes), true});
  }
  return lumeno::bookpackage::makeZipArchive(members);
}

// The page area of the reader's first window: 1024 x 755 less its toolbar
// band, status line and edges.
constexpr int kPageAreaWidth = 1020;
constexpr int kPageAreaHeight = 665;

struct Book {
  fs::path readerFile;  // what the reader opens
  fs::path mupdfFile;   // what MuPDF draws
  std::string mupdfPages;
  std::vector<std::string> mupdfSize;  // `mutool draw` options giving its pages the reader's size
};

// The books, written once into a folder of their own, removed with it when
// the run ends (15 MB of books a run).
const std::vector<Book>& books() {
  static const lumeno::testing::ScratchFolder scratch;
  static const std::vector<Book> made = [] {
    const fs::path& folder = scratch.path();
    std::vector<Book> list;
    lumeno::testing::writeFile(folder / "korean-10mb.epub", makeTenMegabyteEpub());
    const std::vector<std::string> epubPage = {"-W", std::to_string(kPageAreaWidth), "-H",
                                               std::to_string(kPageAreaHeight)};
    list.push_back({folder / "korean-10mb.epub", folder / "korean-10mb.epub", "1", epubPage});
    lumeno::testing::writeFile(folder / "sample.epub", lumeno::samples::makeSampleEpub());
    list.push_back({folder / "sample.epub", folder / "sample.epub", "1", epubPage});
    Qorin::pdftest::TestPdf options;
    options.pages = 143;
    options.landscapeEveryFourth = false;
    const std::string pdf = Qorin::pdftest::MakeTestPdf(options);
    lumeno::testing::writeFile(folder / "korean-143.pdf", pdf);
    Qorin::pdftest::WritePdfBook(folder / "korean-143.bpdf", pdf, {}, {});
    list.push_back({folder / "korean-143.bpdf",
                    folder / "korean-143.pdf",
                    "1-2",
                    {"-w", std::to_string(kPageAreaWidth / 2), "-h", std::to_string(kPageAreaHeight)}});
    return list;
  }();
  return made;
}

fs::path readerProgram() {
  const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER");
  return fs::path(folder && *folder ? folder : LUMENO_BIN_DIR) / "Lumeno";
}

// The last release's reader; nothing when no folder is named.
std::optional<fs::path> lastReleaseProgram() {
  const char* folder = std::getenv("LUMENO_LAST_RELEASE_FOLDER");
  if (!folder || !*folder) return std::nullopt;
  return fs::path(folder) / "Lumeno";
}

// How many shared libraries `program` loads on its way to `book`'s first
// page: the initialisers the dynamic linker's log tells it ran.  -1 when
// the run failed.
double librariesLoaded(const fs::path& program, const fs::path& book, const fs::path& folder) {
  const fs::path log = folder / "libraries";
  double count = -1;
  {
    lumeno::testing::ScopedEnvironment what("LD_DEBUG", "libs");
    lumeno::testing::ScopedEnvironment where("LD_DEBUG_OUTPUT", log.string());
    const ChildRun run = runMeasuredProgram(
        {program.string(), "/file:" + book.string(), "/screenshot:" + (folder / "libraries.png").string()});
    if (succeeded(run)) count = 0;
  }
  // The log is written per process, as "<log>.<process id>"; the page
  // drawn goes with it.
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("libraries.")) written.push_back(entry.path());
  for (const fs::path& file : written) {
    std::ifstream lines(file);
    for (std::string line; count >= 0 && std::getline(lines, line);)
      if (line.find("calling init:") != std::string::npos) ++count;
    lines.close();
    fs::remove(file);
  }
  return count;
}

void BM_StartToFirstPage(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
  lumeno::testing::TemporaryHome home;
  const Book& book = books().at(size_t(state.range(0)));
  const fs::path shot = home.path() / "page.png";
  const std::optional<fs::path> lastRelease = lastReleaseProgram();
  std::vector<double> readerMs, readerCpu, readerMb, mupdfMs, mupdfCpu, mupdfMb, releaseMs, releaseCpu, releaseMb;
  std::vector<double> overReleaseMs, overReleaseCpu;
  for (auto _ : state) {
    const ChildRun reader = runMeasuredProgram(
        {readerProgram().string(), "/file:" + book.readerFile.string(), "/screenshot:" + shot.string()});
    std::vector<std::string> mutool = {"mutool", "draw", "-a", "-q", "-o", (home.path() / "mupdf%d.png").string()};
    mutool.insert(mutool.end(), book.mupdfSize.begin(), book.mupdfSize.end());
    mutool.insert(mutool.end(), {book.mupdfFile.string(), book.mupdfPages});
    const ChildRun mupdf = runMeasuredProgram(std::move(mutool));
    if (!succeeded(reader) || !succeeded(mupdf) || !fs::exists(shot)) {
      state.SkipWithError(succeeded(reader) ? "mutool failed (is mupdf-tools installed?)" : "the reader failed");
      return;
    }
    fs::remove(shot);
    if (lastRelease) {
      const ChildRun release = runMeasuredProgram(
          {lastRelease->string(), "/file:" + book.readerFile.string(), "/screenshot:" + shot.string()});
      if (!succeeded(release) || !fs::exists(shot)) {
        state.SkipWithError("the last release's reader failed");
        return;
      }
      fs::remove(shot);
      releaseMs.push_back(release.seconds * 1000);
      releaseCpu.push_back(release.cpuSeconds * 1000);
      releaseMb.push_back(release.peakMegabytes);
      overReleaseMs.push_back(reader.seconds / release.seconds);
      overReleaseCpu.push_back(reader.cpuSeconds / release.cpuSeconds);
    }
    state.SetIterationTime(reader.seconds);
    readerMs.push_back(reader.seconds * 1000);
    readerCpu.push_back(reader.cpuSeconds * 1000);
    readerMb.push_back(reader.peakMegabytes);
    mupdfMs.push_back(mupdf.seconds * 1000);
    mupdfCpu.push_back(mupdf.cpuSeconds * 1000);
    mupdfMb.push_back(mupdf.peakMegabytes);
  }
  state.counters["book_MB"] = double(fs::file_size(book.readerFile)) / (1 << 20);
  state.counters["reader_ms"] = median(readerMs);
  state.counters["reader_cpu_ms"] = median(readerCpu);
  state.counters["reader_peak_MB"] = median(readerMb);
  state.counters["mupdf_ms"] = median(mupdfMs);
  state.counters["mupdf_cpu_ms"] = median(mupdfCpu);
  state.counters["mupdf_peak_MB"] = median(mupdfMb);
  state.counters["time_ratio"] = median(mupdfMs) > 0 ? median(readerMs) / median(mupdfMs) : 0;
  state.counters["memory_ratio"] = median(mupdfMb) > 0 ? median(readerMb) / median(mupdfMb) : 0;
  state.counters["libraries"] = librariesLoaded(readerProgram(), book.readerFile, home.path());
  if (lastRelease) {
    state.counters["last_release_ms"] = median(releaseMs);
    state.counters["last_release_cpu_ms"] = median(releaseCpu);
    state.counters["last_release_peak_MB"] = median(releaseMb);
    state.counters["peak_MB_over_release"] = median(readerMb) - median(releaseMb);
    lumeno::testing::reportMedianAndQuartiles(state, "release_ratio", overReleaseMs);
    lumeno::testing::reportMedianAndQuartiles(state, "release_cpu_ratio", overReleaseCpu);
    state.counters["last_release_libraries"] = librariesLoaded(*lastRelease, book.readerFile, home.path());
  }
}
BENCHMARK(BM_StartToFirstPage)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(11);

void BM_StartUnderAHold(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LUMENO_UNATTENDED", "1", 1);
  lumeno::testing::TemporaryHome home;
  const bool held = state.range(0) != 0;
  // A book of the library, known by the store number in its name.
  const fs::path folder = lumeno::toNativePath(lumeno::bookFolders().defaultShelf);
  fs::create_directories(folder);
  const fs::path book = folder / "10000000101.bpub";
  lumeno::testing::writeFile(book, lumeno::samples::makeSampleEpub());
  fs::create_directories(library_files::libraryFolder());
  const fs::path shot = home.path() / "page.png";
  const std::vector<std::string> reader = {readerProgram().string(), "/file:" + book.string(),
                                           "/screenshot:" + shot.string()};
  // The first run makes the library's files.
  if (!succeeded(runMeasuredProgram(reader))) {
    state.SkipWithError("the reader failed");
    return;
  }
  const fs::path notes = lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  std::vector<double> readerMs, readerCpu, sqliteMs;
  for (auto _ : state) {
    const ChildRun anchor = runMeasuredProgram({"sqlite3", notes.string(), "select count(*) from readinfo;"});
    ChildRun run;
    {
      std::optional<lumeno::testing::HeldSqliteFile> holder;
      if (held) holder.emplace(notes, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      if (holder && !holder->held()) {
        state.SkipWithError("the notes file could not be held (is sqlite3 installed?)");
        return;
      }
      run = runMeasuredProgram(reader);
    }
    if (!succeeded(run) || !succeeded(anchor) || !fs::exists(shot)) {
      state.SkipWithError(succeeded(run) ? "sqlite3 failed (is it installed?)" : "the reader failed");
      return;
    }
    fs::remove(shot);
    state.SetIterationTime(run.seconds);
    readerMs.push_back(run.seconds * 1000);
    readerCpu.push_back(run.cpuSeconds * 1000);
    sqliteMs.push_back(anchor.seconds * 1000);
  }
  state.counters[held ? "hold_ms" : "reader_ms"] = median(readerMs);
  state.counters["reader_cpu_ms"] = median(readerCpu);
  state.counters["sqlite3_ms"] = median(sqliteMs);
  state.counters["time_ratio"] = median(sqliteMs) > 0 ? median(readerMs) / median(sqliteMs) : 0;
}
BENCHMARK(BM_StartUnderAHold)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace
