// Fixed-advance renderers over Tavik's line fitting.
#include "fixed_advance_renderers.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "itavik.h"
#include "line_fitting.h"
#include "platform/device_context.h"
#include "platform/text.h"

namespace Qorin {

// Gives text predictable widths, so that layout can be checked without real fonts. An advance rule
// maps a unit and a pixel size to a width; the renderers feed it through a measurer to the shared
// fitting functions and, in place of drawing, log runs to a recording device context.
// FixedAdvanceRenderers makes one renderer per size, weight and italic and keeps it. The rule here
// gives, at size 20, 5 for a space, 10 for other ASCII and 20 for the rest, with 0 for a low
// surrogate so that a pair counts once.
int32_t fixedAdvance(std::u16string_view text, size_t index, int32_t size) {
  const char16_t ch = text[index];
  if (ch == u' ') return size / 4;
  if (ch >= 0xDC00 && ch <= 0xDFFF) return 0;
  return ch < 0x80 ? size / 2 : size;
}

namespace {

class FixedAdvanceTavik : public ITavik {
 public:
  FixedAdvanceTavik(int32_t pixelSize, AdvanceRule rule) : ITavik(kInstalledFont, u"Fixed"), rule_(std::move(rule)) {
    setFont(pixelSize, 400, 0);
  }

  void setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) override {
    // At least 2, so that half the size is still a whole pixel. The lines below read the size
    // stored here, so this comes first.
    ITavik::setFont(std::max(newSize, 2), newWeight, newItalic);
    metrics = TavikMetrics{size - size / 4, size / 4, 0, size / 2, 1000};
    whiteSpaceSize = SIZE{size / 4, size};
    ok = true;
  }
  bool hasGlyph(char16_t) override { return true; }
  // The rule sees a text of this one unit, so a rule that looks at neighbours may answer
  // differently here than within a run.
  bool getCharSize(char16_t ch, SIZE* out) override {
    *out = SIZE{rule_(std::u16string_view(&ch, 1), 0, size), size};
    return true;
  }
  bool drawChar(char16_t, HDC, const POINT*) override { return false; }
  bool getSize(const char16_t* text, int32_t length, SIZE* out) override {
    *out = Measurer(*this, text, length).measure(0, length, 0x7FFFFFFF);
    return true;
  }
  // An exact fit is taken. `ab cd` at size 20 under fixedAdvance has widths 10, 10, 5, 10, 10, so
  // a room of 40 takes four units, 35 wide.
  int32_t getLineSizeByChar(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override {
    return fitByChar(length, maxWidth, Measurer(*this, text, length), out);
  }
  // Breaks after blanks first: the same `ab cd` in a room of 40 takes three units, 25 wide, as
  // `cd` needs 20 of the 15 left.
  int32_t getLineSizeByWord(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) override {
    return fitByWord(text, length, maxWidth, Measurer(*this, text, length), out);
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
  // Fills no more than `capacity` entries but hands the rule the whole text, so a cut buffer does
  // not change the widths.
  int32_t getAdvance(const char16_t* text, int32_t length, int32_t* advances, int32_t capacity) override {
    int32_t count = std::min(length, capacity);
    for (int32_t i = 0; i < count; ++i) advances[i] = advance(text, length, i);
    return count;
  }
  // Keeps size and rule; weight and italic start again at 400 and 0 until setFont is called.
  std::unique_ptr<ITavik> copy() const override { return std::make_unique<FixedAdvanceTavik>(size, rule_); }

 private:
  int32_t advance(const char16_t* text, int32_t length, int32_t index) const {
    return rule_(std::u16string_view(text, size_t(length)), size_t(index), size);
  }

  void record(lumeno::DeviceContext& dc, const char16_t* text, int32_t length, const RECT& rect,
              const std::string& how) const {
    if (!dc.isRecording()) return;
    COLORREF color = dc.textColor();
    // Large enough for the widest 32-bit numbers in each place, which need 78 characters.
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

  // Borrows the font and the text, so it must not outlive the call it is made for; the callers
  // above pass it as a temporary.
  class Measurer : public RunMeasurer {
   public:
    Measurer(const FixedAdvanceTavik& font, const char16_t* text, int32_t length)
        : font_(font), text_(text), length_(length) {}
    // Ignores the limit, which only permits stopping early. An empty range has no height.
    SIZE measure(int32_t start, int32_t end, int32_t) const override {
      int32_t width = 0;
      for (int32_t i = start; i < end; ++i) width += font_.advance(text_, length_, i);
      return SIZE{width, end > start ? font_.size : 0};
    }

   private:
    const FixedAdvanceTavik& font_;
    const char16_t* text_;
    int32_t length_;
  };

  AdvanceRule rule_;
};

}  // namespace

// Keyed by the size as asked, before it is raised to 2, so sizes 1 and 2 get separate renderers
// that measure alike.
struct FixedAdvanceRenderers::Cache {
  AdvanceRule rule;
  std::map<std::tuple<int32_t, int32_t, int32_t>, std::unique_ptr<ITavik>> renderers;
};

FixedAdvanceRenderers::FixedAdvanceRenderers(AdvanceRule rule) : cache_(std::make_unique<Cache>()) {
  cache_->rule = std::move(rule);
}

// Defined here because destroying the pointer needs the complete Cache.
FixedAdvanceRenderers::~FixedAdvanceRenderers() = default;

// The cache keeps ownership, and map entries do not move, so the pointer holds until this object
// is destroyed.
ITavik* FixedAdvanceRenderers::get(int32_t size, int32_t weight, int32_t italic) {
  auto key = std::make_tuple(size, weight, italic);
  auto found = cache_->renderers.find(key);
  if (found == cache_->renderers.end())
    found = cache_->renderers.emplace(key, std::make_unique<FixedAdvanceTavik>(size, cache_->rule)).first;
  return found->second.get();
}

}  // namespace Qorin
