// Where the layout gets its text renderers.  The engine measures every run
// through the Tavik_ functions on the renderer it was handed; the renderer
// itself comes from a glyph source, normally a TavikFactory on the host's
// device context.  Tests put a renderer with fixed advances behind the same
// source so page breaks do not depend on the fonts installed.
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "tavik/tavik.h"

namespace Qorin {

class IGlyphSource {
 public:
  virtual ~IGlyphSource() = default;
  // The renderer for one family (or family list) at a pixel size, weight and
  // italic flag; null when none answers.  The source keeps it.
  virtual ITavik* getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) = 0;
  // Whether one family of a list has a face of its own here, so the list
  // moves on to its next family when it has none.  A source that answers
  // null for a family it lacks needs no more than that.
  virtual bool hasFamily(const char16_t* /*family*/) { return true; }
  // The family that sets text of a language where `family` is a generic
  // family or the default face; null when the family keeps its face.
  virtual const char16_t* familyForLanguage(const char16_t* /*family*/, const char16_t* /*language*/) {
    return nullptr;
  }
};

// A glyph source over one TavikFactory made on a device context.
class TavikGlyphSource : public IGlyphSource {
 public:
  explicit TavikGlyphSource(HDC hdc) : factory_(TavikFactory_new(hdc)) {}
  ~TavikGlyphSource() override { TavikFactory_free(&factory_); }
  TavikGlyphSource(const TavikGlyphSource&) = delete;
  TavikGlyphSource& operator=(const TavikGlyphSource&) = delete;

  ITavik* getTavik(const char16_t* family, int32_t size, int32_t weight, int32_t italic) override {
    return TavikFactory_getTavik(factory_, family, size, weight, italic);
  }
  bool hasFamily(const char16_t* family) override { return TavikFactory_hasFamily(factory_, family); }
  const char16_t* familyForLanguage(const char16_t* family, const char16_t* language) override {
    return TavikFactory_getLanguageFamily(factory_, family, language);
  }
  TavikFactory* factory() const { return factory_; }

 private:
  TavikFactory* factory_;
};

}  // namespace Qorin
