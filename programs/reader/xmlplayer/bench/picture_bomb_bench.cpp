// Two small books holding eight 8192 x 8192 PNG pictures (a few kilobytes
// each, one grey), opened to their first spread at the reader's default
// window size, each in a fresh child process: an own-format book whose
// figures open it, and an image book whose pages they are (two pages side by
// side); against MuPDF drawing one of those pictures (`mutool draw`), which
// decodes it whole.  Counters: the medians of the runs' wall times and peak
// resident sizes.  Each book must reach its first page within 3 s and
// 300 MiB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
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

namespace {

namespace fs = std::filesystem;
constexpr uint32_t kSide = 8192;

void putBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(value >> shift);
}

void putChunk(std::string& png, const char* type, const std::string& data) {
  const std::string chunk = type + data;
  putBigEndian(png, uint32_t(data.size()));
  png += chunk;
  putBigEndian(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()))));
}

// A grey 8-bit PNG of kSide x kSide, deflated row by row without ever
// holding the picture.
std::string hugeGreyPng() {
  std::string header;
  putBigEndian(header, kSide);
  putBigEndian(header, kSide);
  header += std::string("\x08\x00\x00\x00\x00", 5);  // depth 8, grey, no interlacing
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string row(kSide + 1, '\x80');
  row[0] = 0;  // no filter
  std::string compressed;
  std::vector<Bytef> out(1 << 16);
  for (uint32_t y = 0; y <= kSide; ++y) {
    const bool last = y == kSide;
    stream.next_in = last ? nullptr : reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    stream.avail_in = last ? 0 : uInt(row.size());
    do {
      stream.next_out = out.data();
      stream.avail_out = uInt(out.size());
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      compressed.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  std::string png = "\x89PNG\r\n\x1a\n";
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", compressed);
  putChunk(png, "IEND", "");
  return png;
}

struct ChildRun {
  double seconds = -1;
  double peakMegabytes = 0;
};

template <typename Child>
ChildRun runChild(Child child) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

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
  const std::string png = hugeGreyPng();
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
  std::vector<double> ours, oursMb, mupdf, mupdfMb;
  for (auto _ : state) {
    const ChildRun run = runChild([&] {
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
    const ChildRun anchor = runChild([&] {
      execlp("mutool", "mutool", "draw", "-q", "-o", "/dev/null", "-F", "png", (folder / "picture.png").c_str(),
             static_cast<char*>(nullptr));
      return 127;
    });
    if (run.seconds < 0 || anchor.seconds < 0) {
      state.SkipWithError("an open failed (is mupdf-tools installed?)");
      break;
    }
    ours.push_back(run.seconds);
    oursMb.push_back(run.peakMegabytes);
    mupdf.push_back(anchor.seconds);
    mupdfMb.push_back(anchor.peakMegabytes);
  }
  fs::remove_all(folder);
  state.counters["first_page_s"] = median(ours);
  state.counters["peak_MB"] = median(oursMb);
  state.counters["mupdf_one_picture_s"] = median(mupdf);
  state.counters["mupdf_peak_MB"] = median(mupdfMb);
}
BENCHMARK_CAPTURE(PictureBombFirstPage, own_format_book, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PictureBombFirstPage, image_book, true)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
