// Books whose style sheets are built to be costly, opened to their first
// page at 600 x 800, against MuPDF drawing the same book's first page:
//   StyleBomb/0  50,000 rules in one linked sheet, all under one key (".cN p")
//   StyleBomb/1  50,000 rules in one linked sheet, each under its own key
//   StyleBomb/2  50,000 <style> elements of one rule each
// Each open runs in a fresh child process (a forked copy for the engine,
// `mutool draw` for MuPDF), so memory is touched afresh as in a reader that
// starts; the counters are the medians of the runs' times.  Such a book must
// open well inside 3 s; read the times against MuPDF's, which the machine's
// load moves alike.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRules = 50000;

std::string styleBomb(int kind) {
  std::string css, head, body;
  for (int i = 0; i < 200; ++i)
    body += "<div class=\"c" + std::to_string(i) + "\"><p>Words of paragraph " + std::to_string(i) + ".</p></div>";
  for (int i = 0; i < kRules; ++i) {
    const std::string n = std::to_string(i);
    if (kind == 0) css += ".c" + n + " p { color: red }\n";
    if (kind == 1) css += ".c" + n + " { color: red }\n";
    if (kind == 2) head += "<style>.c" + n + " { color: red }</style>";
  }
  const std::string chapter = "<html><head><title>t</title><link rel=\"stylesheet\" href=\"s.css\"/>" + head +
                              "</head><body>" + body + "</body></html>";
  return lumeno::bookpackage::makeZipArchive(
      {{"mimetype", "application/epub+zip", true},
       {"META-INF/container.xml",
        "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"content.opf\" "
        "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
       {"content.opf",
        "<?xml version=\"1.0\"?><package version=\"2.0\" unique-identifier=\"id\"><metadata><dc:title>S</dc:title>"
        "</metadata><manifest><item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"s\" href=\"s.css\" media-type=\"text/css\"/></manifest><spine><itemref idref=\"c\"/></spine>"
        "</package>"},
       {"c.xhtml", chapter},
       {"s.css", css}});
}

// Runs `child` in a forked process; its wall time in seconds, or -1 when it failed.
template <typename Child>
double timeChild(Child child) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void StyleBomb(benchmark::State& state) {
  const fs::path book = fs::temp_directory_path() / ("lumeno-style-bomb-" + std::to_string(getpid()) + ".epub");
  std::ofstream(book, std::ios::binary) << styleBomb(int(state.range(0)));
  std::vector<double> ours, mupdf;
  for (auto _ : state) {
    ours.push_back(timeChild([&] {
      std::string error;
      auto host = lumeno::EpubFileHost::open(book, {}, &error);  // 600 x 800 pages
      return host && host->loadAll() && host->drawPage(0) ? 0 : 1;
    }));
    mupdf.push_back(timeChild([&] {
      execlp("mutool", "mutool", "draw", "-q", "-W", "600", "-H", "800", "-o", "/dev/null", "-F", "png", book.c_str(),
             "1", static_cast<char*>(nullptr));
      return 127;
    }));
    if (ours.back() < 0 || mupdf.back() < 0) {
      state.SkipWithError("an open failed (is mupdf-tools installed?)");
      break;
    }
  }
  fs::remove(book);
  state.counters["lumeno_s"] = median(ours);
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["lumeno_over_mupdf"] = median(mupdf) > 0 ? median(ours) / median(mupdf) : 0;
}
BENCHMARK(StyleBomb)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
