// Tavik's costs where the layout engine pays them: measuring and fitting a
// whole book's text into lines at 16 px in one face (with a fresh factory,
// and with a warm glyph cache), and drawing one full page.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/device_context.h"
#include "platform/text.h"
#include "tavik/tavik.h"

namespace {

// About 1 MB of UTF-8: paragraphs of Korean words with Latin words and
// numbers mixed in, made the same way every run.
const std::u16string& bookText() {
  static const std::u16string text = [] {
    std::mt19937 random(7);
    const std::u16string latin[] = {u"Lumeno", u"reader", u"page", u"chapter", u"EPUB", u"2026", u"font", u"the"};
    std::u16string text;
    size_t utf8Bytes = 0;
    while (utf8Bytes < (1u << 20)) {
      std::u16string word;
      if (random() % 5 == 0) {
        word = latin[random() % std::size(latin)];
        utf8Bytes += word.size();
      } else {
        const int syllables = 1 + int(random() % 4);
        for (int i = 0; i < syllables; ++i) word += char16_t(0xAC00 + random() % 2350);
        utf8Bytes += size_t(syllables) * 3;
      }
      text += word;
      text += random() % 40 == 0 ? u'\n' : u' ';
      ++utf8Bytes;
    }
    return text;
  }();
  return text;
}

// Fits the whole text into lines of a width, paragraph by paragraph, as the
// layout engine does: by word, by character when not even a word fits.
int64_t fitAll(Qorin::ITavik* tavik, const std::u16string& text, int32_t width) {
  int64_t lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    while (start < end) {
      SIZE used{};
      const int32_t remaining = int32_t(end - start);
      int32_t taken = Tavik_getLineSize(tavik, text.data() + start, remaining, width, &used, false);
      if (taken == 0) taken = std::max(1, Tavik_getLineSize(tavik, text.data() + start, remaining, width, &used, true));
      Tavik_getSize(tavik, text.data() + start, taken, &used);
      start += size_t(taken);
      ++lines;
    }
    start = end + 1;
  }
  return lines;
}

void measureAndFitCold(benchmark::State& state) {
  const std::u16string& text = bookText();
  for (auto _ : state) {
    Qorin::TavikFactory* factory = TavikFactory_new(nullptr);
    benchmark::DoNotOptimize(fitAll(TavikFactory_getTavik(factory, u"NanumGothic", 16, 400, 0), text, 600));
    TavikFactory_free(&factory);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel("UTF-16 units, fresh factory each time");
}
BENCHMARK(measureAndFitCold)->Unit(benchmark::kMillisecond);

void measureAndFitWarm(benchmark::State& state) {
  const std::u16string& text = bookText();
  Qorin::TavikFactory* factory = TavikFactory_new(nullptr);
  Qorin::ITavik* tavik = TavikFactory_getTavik(factory, u"NanumGothic", 16, 400, 0);
  fitAll(tavik, text, 600);
  for (auto _ : state) benchmark::DoNotOptimize(fitAll(tavik, text, 600));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel("UTF-16 units, warm glyph cache");
  TavikFactory_free(&factory);
}
BENCHMARK(measureAndFitWarm)->Unit(benchmark::kMillisecond);

void drawPage(benchmark::State& state) {
  const std::u16string& text = bookText();
  auto surface = lumeno::Bitmap::create(1200, 1600);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  dc.setBkMode(TRANSPARENT);
  Qorin::TavikFactory* factory = TavikFactory_new(&dc);
  Qorin::ITavik* tavik = TavikFactory_getTavik(factory, u"NanumGothic", 16, 400, 0);
  const Qorin::TavikMetrics* metrics = Tavik_getMetrics(tavik);
  const int32_t lineHeight = metrics->ascent + metrics->descent + metrics->externalLeading + 6;

  // One page of lines, cut from the text once.
  std::vector<std::u16string> lines;
  for (size_t start = 0; int32_t(lines.size()) * lineHeight < 1600 - 80 - lineHeight;) {
    SIZE used{};
    const int32_t taken =
        std::max(1, Tavik_getLineSize(tavik, text.data() + start, int32_t(text.size() - start), 1120, &used, false));
    lines.push_back(text.substr(start, size_t(taken)));
    start += size_t(taken);
  }
  int64_t units = 0;
  for (auto _ : state) {
    dc.fillRect(RECT{0, 0, 1200, 1600}, RGB(255, 255, 255));
    for (size_t i = 0; i < lines.size(); ++i) {
      RECT rect{40, 40 + int32_t(i) * lineHeight, 1160, 40 + int32_t(i + 1) * lineHeight};
      Tavik_draw(tavik, lines[i].data(), int32_t(lines[i].size()), &dc, &rect, DT_LEFT);
      units += int64_t(lines[i].size());
    }
  }
  state.SetItemsProcessed(units);
  state.counters["lines"] = double(lines.size());
  state.SetLabel("one 1200x1600 page, units drawn");
  TavikFactory_free(&factory);
}
BENCHMARK(drawPage)->Unit(benchmark::kMillisecond);

}  // namespace
