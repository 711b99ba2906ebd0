// ITavik: the renderer interface both kinds of renderer implement, one face
// at one pixel size, weight and style.  The exported Tavik_ functions forward
// straight to these operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"
#include "tavik/tavik.h"

namespace Qorin {

class ITavik {
 public:
  static constexpr int32_t kInstalledFont = 0;
  static constexpr int32_t kFontBytes = 1;

  ITavik(int32_t kind, std::u16string familyName) : kind(kind), familyName(std::move(familyName)) {}
  virtual ~ITavik() = default;
  ITavik(const ITavik&) = delete;
  ITavik& operator=(const ITavik&) = delete;

  // Records the size, weight and style; the renderers then size their face
  // and recompute the metrics and the space size.
  virtual void setFont(int32_t newSize, int32_t newWeight, int32_t newItalic) {
    size = newSize;
    weight = newWeight;
    italic = newItalic;
  }
  virtual const TavikMetrics* getMetrics() { return &metrics; }
  virtual const SIZE* getWhiteSpaceSize() { return &whiteSpaceSize; }
  virtual bool hasGlyph(char16_t ch) = 0;
  virtual bool getCharSize(char16_t ch, SIZE* out) = 0;
  // Draws one character with its cell's top-left at `at`.
  virtual bool drawChar(char16_t ch, HDC hdc, const POINT* at) = 0;
  virtual bool getSize(const char16_t* text, int32_t length, SIZE* out) = 0;
  virtual int32_t getLineSizeByChar(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) = 0;
  virtual int32_t getLineSizeByWord(const char16_t* text, int32_t length, int32_t maxWidth, SIZE* out) = 0;
  virtual int32_t draw(const char16_t* text, int32_t length, HDC hdc, RECT* rect, uint32_t format) = 0;
  virtual int32_t drawWithAdvance(const char16_t* text, int32_t length, HDC hdc, const RECT* start,
                                  const int32_t* advances) = 0;
  virtual int32_t getAdvance(const char16_t* text, int32_t length, int32_t* advances, int32_t capacity) = 0;
  // An unsized copy of the same kind over the same face: the factory hands
  // out sized copies and keeps the registered or enumerated originals.
  virtual std::unique_ptr<ITavik> copy() const = 0;

  const int32_t kind;
  const std::u16string familyName;
  int32_t size = 16;
  int32_t weight = 400;
  int32_t italic = 0;
  bool ok = false;
  SIZE whiteSpaceSize{};
  TavikMetrics metrics{};
};

}  // namespace Qorin
