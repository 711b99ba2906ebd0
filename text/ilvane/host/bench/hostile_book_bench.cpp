// The hostile books of the bounds work, each opened to its first page at
// 600 x 800, against MuPDF (`mutool draw`, stopped after 20 s) drawing the
// same book's first page.  Every book must open, or fail, within its bound:
// 3 s, 20 s for the 50 MB word.  Each open runs in a fresh child process, so
// memory is touched afresh as in a reader that starts; the counters are the
// medians of the runs' times, to be read against MuPDF's, which the
// machine's load moves alike, and the largest resident size a run reached
// (ours includes the benchmark process it was forked from).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "bookpackage/package_writer.h"
#include "ilvane_host/epub_file_host.h"
#include "platform/bitmap.h"
#include "platform/data_url.h"
#include "platform/image_codec.h"
#include "testing/huge_png.h"
#include "testing/median.h"

namespace {

namespace fs = std::filesystem;
using lumeno::testing::median;
using Clock = std::chrono::steady_clock;
using lumeno::bookpackage::Entry;
constexpr int kRules = 50000;
constexpr int kMupdfSeconds = 20;

std::string repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string xhtml(const std::string& head, const std::string& body) {
  return "<html><head><title>t</title>" + head + "</head><body>" + body + "</body></html>";
}

// A book of one package document in `folder`; `items` and `spine` are its
// manifest items and itemrefs, `files` the members beside it.
std::string book(const std::string& folder, const std::string& items, const std::string& spine,
                 std::vector<Entry> files) {
  std::vector<Entry> members = {
      {"mimetype", "application/epub+zip", true},
      {"META-INF/container.xml",
       "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"" + folder +
           "content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
      {folder + "content.opf",
       "<?xml version=\"1.0\"?><package version=\"2.0\" unique-identifier=\"id\"><metadata><dc:title>H</dc:title>"
       "</metadata><manifest>" +
           items + "</manifest><spine toc=\"ncx\">" + spine + "</spine></package>"}};
  for (Entry& file : files) members.push_back({folder + file.name, std::move(file.content)});
  return lumeno::bookpackage::makeZipArchive(members);
}

const std::string kChapterItem = "<item id=\"c\" href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>";
const std::string kSheetItem = "<item id=\"s\" href=\"s.css\" media-type=\"text/css\"/>";
const std::string kChapterRef = "<itemref idref=\"c\"/>";
const std::string kLink = "<link rel=\"stylesheet\" href=\"s.css\"/>";

std::string oneChapter(const std::string& chapter) {
  return book("", kChapterItem, kChapterRef, {{"c.xhtml", chapter}});
}

std::string styleBomb(const std::string& rulePattern, bool inStyleElements) {
  std::string css, head, body;
  for (int i = 0; i < 200; ++i)
    body += "<div class=\"c" + std::to_string(i) + "\"><p>Words of paragraph " + std::to_string(i) + ".</p></div>";
  for (int i = 0; i < kRules; ++i) {
    std::string rule = rulePattern;
    if (size_t at = rule.find('#'); at != std::string::npos) rule.replace(at, 1, std::to_string(i));
    (inStyleElements ? head : css) += inStyleElements ? "<style>" + rule + "</style>" : rule + "\n";
  }
  return book("", kChapterItem + kSheetItem, kChapterRef, {{"c.xhtml", xhtml(kLink + head, body)}, {"s.css", css}});
}

std::string ncxLevels(int levels) {
  std::string points;
  for (int i = 0; i < levels; ++i)
    points +=
        "<navPoint id=\"n" + std::to_string(i) + "\"><navLabel><text>L</text></navLabel><content src=\"c.xhtml\"/>";
  points += repeat("</navPoint>", levels);
  const std::string ncx = "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>" +
                          points + "</navMap></ncx>";
  return book("", kChapterItem + "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
              kChapterRef, {{"c.xhtml", xhtml("", "<p>Words.</p>")}, {"toc.ncx", ncx}});
}

std::string bigPictures() {
  auto picture = lumeno::Bitmap::create(8192, 8192);
  picture->fill(0xFF336699);
  const std::string png = lumeno::encodePng(*picture).value_or("");
  std::string items, body;
  std::vector<Entry> files;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "p" + std::to_string(i) + ".png";
    items += "<item id=\"p" + std::to_string(i) + "\" href=\"" + name + "\" media-type=\"image/png\"/>";
    body += "<p><img src=\"" + name + "\" alt=\"\"/></p>";
    files.push_back({name, png});
  }
  files.push_back({"c.xhtml", xhtml("", body)});
  return book("", kChapterItem + items, kChapterRef, std::move(files));
}

// A drawing of `megabytes` MB (rectangles over one colour, which compress
// to almost nothing) shown as an `object` or an `img`.
std::string bigDrawing(int megabytes, bool asObject) {
  const std::string rect = "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" fill=\"red\"/>\n";
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"300\">" +
                          repeat(rect, (size_t(megabytes) << 20) / rect.size()) + "</svg>";
  const std::string picture =
      asObject ? "<object data=\"d.svg\" type=\"image/svg+xml\">Too large.</object>" : "<img src=\"d.svg\" alt=\"\"/>";
  return book("", kChapterItem + "<item id=\"d\" href=\"d.svg\" media-type=\"image/svg+xml\"/>", kChapterRef,
              {{"c.xhtml", xhtml("", "<p>Before.</p><p>" + picture + "</p><p>After.</p>")}, {"d.svg", svg}});
}

// A drawing of a few kilobytes holding a picture of 10,000 x 10,000 grey
// pixels (about 100 KB): linked from the drawing, or written into it as a
// data: URL.
std::string drawingHoldingAHugePicture(bool linked) {
  const std::string png = lumeno::testing::hugeGreyPng(10000);
  const std::string href =
      linked ? "p.png"
             : lumeno::dataUrlOf("image/png", std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"400\" "
      "height=\"300\"><image width=\"400\" height=\"300\" xlink:href=\"" +
      href + "\"/></svg>";
  std::vector<Entry> files = {{"c.xhtml", xhtml("", "<p>Before.</p><p><img src=\"d.svg\" alt=\"\"/></p><p>After.</p>")},
                              {"d.svg", svg}};
  if (linked) files.push_back({"p.png", png});
  return book("", kChapterItem + "<item id=\"d\" href=\"d.svg\" media-type=\"image/svg+xml\"/>", kChapterRef,
              std::move(files));
}

struct HostileBook {
  const char* name;
  double boundSeconds;
  std::function<std::string()> make;
};

const std::vector<HostileBook>& hostileBooks() {
  static const std::vector<HostileBook> books = {
      {"word of 1M characters", 3, [] { return oneChapter(xhtml("", "<p>" + std::string(1 << 20, 'a') + "</p>")); }},
      {"1M &#x10FFFF;", 3, [] { return oneChapter(xhtml("", "<p>" + repeat("&#x10FFFF;", 1 << 20) + "</p>")); }},
      {"2.2 MB chapter x 500 itemrefs", 3,
       [] {
         return book("", kChapterItem, repeat(kChapterRef, 500),
                     {{"c.xhtml", xhtml("", repeat("<p>" + repeat("words ", 60) + "</p>", 6000))}});
       }},
      {"2,000 @imports of one sheet", 3,
       [] {
         return book("", kChapterItem + kSheetItem, kChapterRef,
                     {{"c.xhtml", xhtml(kLink, "<p>Words.</p>")},
                      {"s.css", repeat("@import \"t.css\";\n", 2000)},
                      {"t.css", repeat("p { color: red }\n", 100)}});
       }},
      {"Text/Text href", 3,
       [] {
         return book("OEBPS/", "<item id=\"c\" href=\"Text/Text/c.xhtml\" media-type=\"application/xhtml+xml\"/>",
                     kChapterRef, {{"Text/c.xhtml", xhtml("", "<p>Words.</p>")}});
       }},
      {"1,500-level NCX", 3, [] { return ncxLevels(1500); }},
      {"50,000 rules under one key", 3, [] { return styleBomb(".c# p { color: red }", false); }},
      {"50,000 rules, one key each", 3, [] { return styleBomb(".c# { color: red }", false); }},
      {"50,000 <style> elements", 3, [] { return styleBomb(".c# { color: red }", true); }},
      {"50,000 identical selectors", 3, [] { return styleBomb("p { color: red; margin-left: #px }", false); }},
      {"8 pictures of 8192 x 8192", 3, bigPictures},
      {"100 MB drawing as an object", 3, [] { return bigDrawing(100, true); }},
      {"100 MB drawing as an img", 3, [] { return bigDrawing(100, false); }},
      {"drawing linking a 10,000 x 10,000 picture", 3, [] { return drawingHoldingAHugePicture(true); }},
      {"drawing holding a 10,000 x 10,000 data: URL", 3, [] { return drawingHoldingAHugePicture(false); }},
      {"word of 50 MB", 20, [] { return oneChapter(xhtml("", "<p>" + std::string(50 << 20, 'a') + "</p>")); }},
  };
  return books;
}

// Runs `child` in a forked process; its wall time in seconds, or -1 when it
// did not end by exiting.  `peakMegabytes` grows to its largest resident size.
template <typename Child>
double timeChild(Child child, int* exitCode, double* peakMegabytes) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  *exitCode = WEXITSTATUS(status);
  *peakMegabytes = std::max(*peakMegabytes, double(usage.ru_maxrss) / 1024);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void HostileBookFirstPage(benchmark::State& state) {
  const HostileBook& hostile = hostileBooks().at(size_t(state.range(0)));
  state.SetLabel(hostile.name);
  const fs::path path = fs::temp_directory_path() / ("lumeno-hostile-" + std::to_string(getpid()) + ".epub");
  std::ofstream(path, std::ios::binary) << hostile.make();
  std::vector<double> ours, mupdf;
  int opened = 0, mupdfExit = 0;
  double oursPeak = 0, mupdfPeak = 0;
  for (auto _ : state) {
    // A book that cannot be opened must say so in time; only a crash fails.
    ours.push_back(timeChild(
        [&] {
          std::string error;
          auto host = lumeno::EpubFileHost::open(path, {}, &error);  // 600 x 800 pages
          return host && host->loadAll() && host->drawPage(0) ? 0 : 1;
        },
        &opened, &oursPeak));
    mupdf.push_back(timeChild(
        [&] {
          execlp("timeout", "timeout", std::to_string(kMupdfSeconds).c_str(), "mutool", "draw", "-q", "-W", "600", "-H",
                 "800", "-o", "/dev/null", "-F", "png", path.c_str(), "1", static_cast<char*>(nullptr));
          return 127;
        },
        &mupdfExit, &mupdfPeak));
    if (ours.back() < 0 || mupdf.back() < 0 || mupdfExit == 127) {
      state.SkipWithError("a child crashed, or mupdf-tools is not installed");
      break;
    }
  }
  fs::remove(path);
  state.counters["lumeno_s"] = median(ours);
  state.counters["bound_s"] = hostile.boundSeconds;
  state.counters["opened"] = opened == 0;
  state.counters["mupdf_s"] = median(mupdf);
  state.counters["mupdf_stopped"] = mupdfExit == 124;
  state.counters["lumeno_peak_MB"] = oursPeak;
  state.counters["mupdf_peak_MB"] = mupdfPeak;
}
BENCHMARK(HostileBookFirstPage)->DenseRange(0, 15)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
