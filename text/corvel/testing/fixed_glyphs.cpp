// Renderers with fixed advances over Tavik's line fitting.
#include "fixed_glyphs.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "itavik.h"
#include "line_fitting.h"
#include "platform/device_context.h"
#include "platform/text.h"

namespace Qorin {

namespace {

class FixedTavik : public ITavik {
 public:
  explicit FixedTavik(int32_t pixelSize) : ITavik(kInstalledFont, u"Fixed") { setFont(pixelSize, 400, 0); }

  void setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) override {
    ITavik::setFont(std::max(newSize, 2), newWeight, newItalic);
    metrics = TavikMetrics{size - size / 4, size / 4, 0, size / 2, 1000};
    whiteSpaceSize = SIZE{size / 4, size};
    ok = true;
  }
  bool hasGlyph(char16_t) override { return true; }
  bool getCharSize(char16_t ch, SIZE* out) override {
    *out = SIZE{advance(ch), size};
    return true;
  }
  bool drawChar(char16_t, HDC, const POINT*) override { return false; }
  bool getSize(const char16_t* text, int32_t length, SIZE* out) override {
    *out = Measurer(*this, text).measure(0, length, 0x7FFFFFFF);
    return true;
  }
  int32_t getLineSizeByChar(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override {
    return fitByChar(length, maxWidth, Measurer(*this, text), out);
  }
  int32_t getLineSizeByWord(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override {
    return fitByWord(text, length, maxWidth, Measurer(*this, text), out);
  }
  // Draws nothing; a recording device context logs the run.
  int32_t draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) override {
    if (hdc && rect) record(*hdc, text, length, *rect, std::string("format ").append(std::to_string(format)));
    return size;
  }
  int32_t drawWithAdvance(const char16_t* text, int32_t length, HDC hdc, const RECT* start,
                          const int32_t* advances) override {
    if (hdc && start) {
      std::string list = "advances";
      for (int32_t i = 0; i < length; ++i) list.append(i ? "," : " ").append(std::to_string(advances[i]));
      record(*hdc, text, length, *start, list);
    }
    return length;
  }
  int32_t getAdvance(const char16_t* text, int32_t length, int32_t* advances, int32_t capacity) override {
    int32_t count = std::min(length, capacity);
    for (int32_t i = 0; i < count; ++i) advances[i] = advance(text[i]);
    return count;
  }
  std::unique_ptr<ITavik> copy() const override { return std::make_unique<FixedTavik>(size); }

  int32_t advance(char16_t ch) const {
    if (ch == u' ') return size / 4;
    if (ch >= 0xDC00 && ch <= 0xDFFF) return 0;
    return ch < 0x80 ? size / 2 : size;
  }

 private:
  void record(lumeno::DeviceContext& dc, const char16_t* text, int32_t length, const RECT& rect,
              const std::string& how) const {
    if (!dc.isRecording()) return;
    COLORREF color = dc.textColor();
    char head[128];
    std::snprintf(head, sizeof head, "text %d,%d,%d,%d #%02X%02X%02X size %d ", rect.left, rect.top, rect.right,
                  rect.bottom, GetRValue(color), GetGValue(color), GetBValue(color), size);
    std::string line = head;
    line += '"';
    line += lumeno::utf16ToUtf8(std::u16string_view(text, size_t(length)));
    line += "\" ";
    line += how;
    dc.record(std::move(line));
  }

  class Measurer : public RunMeasurer {
   public:
    Measurer(const FixedTavik& font, const char16_t* text) : font_(font), text_(text) {}
    SIZE measure(int32_t start, int32_t end, int32_t) const override {
      int32_t width = 0;
      for (int32_t i = start; i < end; ++i) width += font_.advance(text_[i]);
      return SIZE{width, end > start ? font_.size : 0};
    }

   private:
    const FixedTavik& font_;
    const char16_t* text_;
  };
};

}  // namespace

FixedGlyphSource::FixedGlyphSource() = default;
FixedGlyphSource::~FixedGlyphSource() = default;

ITavik* FixedGlyphSource::getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) {
  ++requests;
  std::u16string name = family ? family : u"";
  if (name.empty() || name.starts_with(u"Missing")) return nullptr;
  lastFamilyFound = name;
  auto key = std::make_tuple(size, weight, italic);
  auto found = renderers_.find(key);
  if (found == renderers_.end()) found = renderers_.emplace(key, std::make_unique<FixedTavik>(size)).first;
  return found->second.get();
}

}  // namespace Qorin
