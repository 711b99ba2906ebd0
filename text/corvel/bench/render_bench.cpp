// Drawing and searching through the EpubRender_ exports with the installed
// fonts: a full page of text at 1200 x 1600 drawn onto a bitmap (the time of
// one page), and a full-text search of a 2 MB chapter (the time of one
// search, hits counted).  Loading and layout are outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "corvel/epub_render.h"
#include "platform/device_context.h"

namespace {

std::string makeChapter(size_t bytes) {
  std::string xhtml =
      "<html><head><style>p { text-indent: 1em; margin: 0 0 .5em; text-align: justify }</style></head><body>\n";
  for (int i = 0; xhtml.size() < bytes; ++i) {
    xhtml +=
        "<p>\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xEB\xAC\xB8\xEC\x9E\xA5\xEA\xB3\xBC English words in paragraph " +
        std::to_string(i) +
        ", with <em>emphasis</em> and <b>bold text</b> that runs on over several lines of the page, so that "
        "a full page holds many lines of justified text to draw.</p>\n";
  }
  return xhtml + "</body></html>\n";
}

struct Engine {
  Engine(int width, int height, const std::string& chapter) {
    EpubRenderSettings settings{};
    settings.fontFamily = u"NanumMyeongjo";
    settings.fontSize = u"20px";
    settings.lineHeight = u"normal";
    settings.pageWidth = width;
    settings.pageHeight = height;
    render = EpubRender_new(&settings);
    EpubRender_xhtml(render, name, reinterpret_cast<const uint8_t*>(chapter.data()), uint32_t(chapter.size()), nullptr,
                     nullptr);
  }
  ~Engine() { EpubRender_free(&render); }
  EpubRender* render;
  const char16_t* name = u"chapter.xhtml";
};

void drawFullPage(benchmark::State& state) {
  const int width = 1200, height = 1600;
  Engine engine(width, height, makeChapter(200 * 1024));
  auto bitmap = lumeno::Bitmap::create(width, height);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  const RECT area{0, 0, width, height};
  for (auto _ : state) {
    bitmap->fill(0xFFFFFFFF);
    benchmark::DoNotOptimize(EpubRender_draw(engine.render, engine.name, 1, &dc, &area, nullptr, nullptr));
  }
  state.counters["pages"] = EpubRender_getPageLength(engine.render, engine.name);
}
BENCHMARK(drawFullPage)->Unit(benchmark::kMillisecond);

void searchChapter(benchmark::State& state) {
  Engine engine(600, 800, makeChapter(2 * 1024 * 1024));
  int32_t hits = 0;
  for (auto _ : state)
    hits = EpubRender_search(engine.render, engine.name, nullptr, 0, u"paragraph 1", nullptr, nullptr);
  state.counters["hits"] = hits;
}
BENCHMARK(searchChapter)->Unit(benchmark::kMillisecond);

}  // namespace
