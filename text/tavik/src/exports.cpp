// The flat exported functions.  Each checks its handle, forwards, and stops
// every exception at the boundary with the function's failure value.
#include <algorithm>
#include <new>
#include <vector>

#include "itavik.h"
#include "line_break.h"
#include "platform/export_boundary.h"
#include "tavik_factory.h"

using Qorin::CodeRange;
using Qorin::ITavik;
using Qorin::TavikFactory;

namespace {

// Null text becomes an empty view, because building a view straight from a null pointer would read
// through it. Other text must end in a zero unit, since the length is found by scanning for it.
std::u16string_view viewOf(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

// The device context is not even named here: nothing of it is kept. A failed allocation throws
// inside the guard and comes back as null.
LUMENO_API TavikFactory* TavikFactory_new(HDC) {
  return lumeno::guarded<TavikFactory*>(nullptr, [&] { return new TavikFactory(); });
}

// The caller's variable is cleared after the guarded delete, so a second call with the same
// variable returns at the first test. Other copies of the pointer, and renderers taken from the
// factory, are dead from here on.
LUMENO_API void TavikFactory_free(TavikFactory** factory) {
  if (!factory || !*factory) return;
  lumeno::guarded([&] { delete *factory; });
  *factory = nullptr;
}

LUMENO_API void TavikFactory_setFallbackFontName(TavikFactory* factory, const char16_t* face) {
  if (!factory) return;
  lumeno::guarded([&] { factory->setFallbackFontName(viewOf(face)); });
}

LUMENO_API void TavikFactory_createTavik(TavikFactory* factory, const char16_t* family, const void* data,
                                         int32_t size) {
  if (!factory) return;
  lumeno::guarded([&] { factory->createTavik(viewOf(family), data, size); });
}

LUMENO_API void TavikFactory_createTavikForRanges(TavikFactory* factory, const char16_t* family, const void* data,
                                                  int32_t size, const uint32_t* ranges, int32_t rangeCount) {
  // The ranges are read before the factory sees them, so null or a count of zero or less has to be
  // turned away here. The array must hold twice rangeCount values.
  if (!factory || !ranges || rangeCount <= 0) return;
  lumeno::guarded([&] {
    std::vector<CodeRange> covered;
    // Two ranges read four values: ranges[0] and ranges[1] make the first pair, ranges[2] and
    // ranges[3] the second. The list grows inside the guard, so running out of memory here ends
    // the call before anything is registered.
    for (int32_t i = 0; i < rangeCount; ++i) covered.push_back(CodeRange{ranges[2 * i], ranges[2 * i + 1]});
    factory->createTavik(viewOf(family), data, size, std::move(covered));
  });
}

LUMENO_API int32_t TavikFactory_getFaceCount(void) { return 0; }

LUMENO_API bool TavikFactory_hasFamily(TavikFactory* factory, const char16_t* family) {
  if (!factory) return false;
  return lumeno::guarded<bool>(false, [&] { return factory->hasFamily(viewOf(family)); });
}

LUMENO_API const char16_t* TavikFactory_getLanguageFamily(TavikFactory* factory, const char16_t* family,
                                                          const char16_t* language) {
  if (!factory) return nullptr;
  return lumeno::guarded<const char16_t*>(nullptr,
                                          [&] { return factory->familyForLanguage(viewOf(family), viewOf(language)); });
}

LUMENO_API ITavik* TavikFactory_getTavik(TavikFactory* factory, const char16_t* familyList, int32_t size,
                                         int32_t weight, int32_t italic) {
  if (!factory) return nullptr;
  return lumeno::guarded<ITavik*>(nullptr, [&] { return factory->getTavik(viewOf(familyList), size, weight, italic); });
}

LUMENO_API const Qorin::TavikMetrics* Tavik_getMetrics(ITavik* tavik) { return tavik ? tavik->getMetrics() : nullptr; }

// Reads the same size record that Tavik_getWhiteSpaceSize hands out, so the two answers agree.
LUMENO_API int32_t Tavik_getWhiteSpaceWidth(ITavik* tavik) { return tavik ? tavik->getWhiteSpaceSize()->cx : 0; }

LUMENO_API const SIZE* Tavik_getWhiteSpaceSize(ITavik* tavik) { return tavik ? tavik->getWhiteSpaceSize() : nullptr; }

LUMENO_API bool Tavik_getSize(ITavik* tavik, const char16_t* text, int32_t length, SIZE* size) {
  if (!tavik) return false;
  return lumeno::guarded(false, [&] { return tavik->getSize(text, length, size); });
}

LUMENO_API int32_t Tavik_getLineSize(ITavik* tavik, const char16_t* text, int32_t length, int32_t maxWidth, SIZE* size,
                                     bool byChar) {
  // The failure value leaves `size` as the caller had it, so a caller must look at the answer
  // before using the size.
  if (!tavik) return 0;
  return lumeno::guarded(0, [&] {
    return byChar ? tavik->getLineSizeByChar(text, length, maxWidth, size)
                  : tavik->getLineSizeByWord(text, length, maxWidth, size);
  });
}

LUMENO_API int32_t Tavik_getBreakChances(const char16_t* text, int32_t length, uint8_t* chances, int32_t capacity) {
  if (!text || !chances || length <= 0 || capacity <= 0) return 0;
  return lumeno::guarded(0, [&] {
    const int32_t count = std::min(length, capacity);
    // The finder writes 32-bit marks while the caller wants bytes, hence the scratch list. It
    // starts as "no break", so a unit the finder leaves alone ends up as 0.
    std::vector<int32_t> marks(size_t(count), Qorin::kNoBreak);
    // Only the first `count` units are examined: with length 10 and capacity 4, the text is
    // treated as if it ended after the fourth unit.
    Qorin::findLineBreak(text, count, marks.data(), count);
    // Optional and forced breaks both become 1; the caller cannot tell them apart.
    for (int32_t i = 0; i < count; ++i)
      chances[i] = marks[size_t(i)] == Qorin::kAllowBreak || marks[size_t(i)] == Qorin::kMustBreak ? 1 : 0;
    // Written after the loop so that it overrides whatever the finder said of the last unit. The
    // index is valid because the checks above make count at least 1.
    chances[count - 1] = 1;
    return count;
  });
}

LUMENO_API int32_t Tavik_draw(ITavik* tavik, const char16_t* text, int32_t length, HDC hdc, RECT* rect,
                              uint32_t format) {
  if (!tavik) return 0;
  return lumeno::guarded(0, [&] { return tavik->draw(text, length, hdc, rect, format); });
}

LUMENO_API int32_t Tavik_drawWithAdvance(ITavik* tavik, const char16_t* text, int32_t length, HDC hdc,
                                         const RECT* start, const int32_t* advances) {
  if (!tavik) return 0;
  return lumeno::guarded(0, [&] { return tavik->drawWithAdvance(text, length, hdc, start, advances); });
}

LUMENO_API int32_t Tavik_getAdvance(ITavik* tavik, const char16_t* text, int32_t length, int32_t* advances,
                                    int32_t capacity) {
  // Only the handle is checked here. GlyphRenderer::getAdvance checks the pointers and the length
  // and clamps the capacity.
  if (!tavik) return 0;
  return lumeno::guarded(0, [&] { return tavik->getAdvance(text, length, advances, capacity); });
}
