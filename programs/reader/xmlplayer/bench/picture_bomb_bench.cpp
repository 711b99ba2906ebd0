// Two small books holding eight 8192 x 8192 PNG pictures (a few kilobytes
// each, one grey), opened to their first spread at the reader's default
// window size, each in a fresh child process: an own-format book whose
// figures open it, and an image book whose pages they are (two pages side by
// side); against MuPDF drawing one of those pictures (`mutool draw`), which
// decodes it whole.  Counters: the medians of the runs' wall times and peak
// resident sizes.  Each book must reach its first page within 3 s and
// 300 MiB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/sample_book.h"
#include "bookpackage/package_writer.h"
#include "imagebook/qzx_image_book.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "reader_xml/qzx_player.h"
#include "testing/picture_bomb.h"

namespace {

namespace fs = std::filesystem;
constexpr uint32_t kSide = 8192;

// The book's document: the own-format book's first paragraphs after its
// figures, or an image book of the pictures alone.
std::string bombDocument(bool imageBook, const std::string& figures) {
  if (imageBook) return "<book><dc:format>application/xml+image</dc:format>\n" + figures + "</book>\n";
  std::string document = Qorin::testing::SampleQzxDocument(2);
  return document.insert(document.find(" <title"), figures);
}

void PictureBombFirstPage(benchmark::State& state, bool imageBook) {
  const fs::path folder = fs::temp_directory_path() / ("lumeno-picture-bomb-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string png = lumeno::testing::hugeGreyPng(kSide);
  std::ofstream(folder / "picture.png", std::ios::binary) << png;
  std::string figures;
  std::vector<lumeno::bookpackage::Entry> entries(2);  // the document first, then its style sheet
  for (int i = 0; i < 8; ++i) {
    const std::string name = "img/p" + std::to_string(i) + ".png";
    figures += "<fig uri=\"" + name + "\" sizex=\"8192\" sizey=\"8192\"/>\n";
    entries.push_back({name, png});
  }
  entries[0] = {"book.xml", bombDocument(imageBook, figures)};
  entries[1] = {"style.qzs", "body{font-family:나눔명조;}\n"};
  std::string error;
  const fs::path book = folder / "bomb.qzb";
  if (!lumeno::bookpackage::writeBookPackage(book, entries, {{"title", "그림"}}, &error)) {
    state.SkipWithError("the book could not be written");
    return;
  }
  lumeno::testing::measureAgainstMupdf(state, folder / "picture.png", "first_page_s", [&] {
    auto surface = lumeno::Bitmap::create(1024, 755);
    lumeno::DeviceContext dc;
    dc.selectBitmap(surface.get());
    Qorin::CQzxPlayer player(lumeno::fromNativePath(book));
    player.SetDC(&dc);
    player.SetClientSize(1024, 755);
    player.SetTwoPageView(true);
    player.SetImageTwoPageView(true);
    if (!player.PrepareBook() || !player.ReadBook() || !player.BuildBook() || player.Paginate() < 1) return 1;
    player.GoTo(Qorin::kGoFirstPage, 0, u"");
    player.DrawPage(&dc, RECT{0, 0, 1024, 755});
    // An image book's first spread is its two pictures, not a placeholder.
    const Qorin::QzxImageBook* images = player.GetImageBook();
    if (imageBook && (!images || images->composed.size.cx != 2 * int32_t(kSide))) return 2;
    return 0;
  });
  fs::remove_all(folder);
}
BENCHMARK_CAPTURE(PictureBombFirstPage, own_format_book, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureBombFirstPage, image_book, true)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
