// The flat exported functions.  Each checks its handle, forwards, and stops
// every exception at the boundary with the function's failure value.
#include <new>

#include "itavik.h"
#include "tavik_factory.h"

using Qorin::ITavik;
using Qorin::TavikFactory;

namespace {

std::u16string_view viewOf(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

LUMENO_API TavikFactory* TavikFactory_new(HDC) {
  try {
    return new TavikFactory();
  } catch (...) {
    return nullptr;
  }
}

LUMENO_API void TavikFactory_free(TavikFactory** factory) {
  if (!factory || !*factory) return;
  try {
    delete *factory;
  } catch (...) {
  }
  *factory = nullptr;
}

LUMENO_API void TavikFactory_setFallbackFontName(TavikFactory* factory, const char16_t* face) {
  if (!factory) return;
  try {
    factory->setFallbackFontName(viewOf(face));
  } catch (...) {
  }
}

LUMENO_API void TavikFactory_createTavik(TavikFactory* factory, const char16_t* family, const void* data,
                                         int32_t size) {
  if (!factory) return;
  try {
    factory->createTavik(viewOf(family), data, size);
  } catch (...) {
  }
}

LUMENO_API int32_t TavikFactory_getFaceCount(void) { return 0; }

LUMENO_API ITavik* TavikFactory_getTavik(TavikFactory* factory, const char16_t* familyList, int32_t size,
                                         int32_t weight, int32_t italic) {
  if (!factory) return nullptr;
  try {
    return factory->getTavik(viewOf(familyList), size, weight, italic);
  } catch (...) {
    return nullptr;
  }
}

LUMENO_API const Qorin::TavikMetrics* Tavik_getMetrics(ITavik* tavik) { return tavik ? tavik->getMetrics() : nullptr; }

LUMENO_API int32_t Tavik_getWhiteSpaceWidth(ITavik* tavik) { return tavik ? tavik->getWhiteSpaceSize()->cx : 0; }

LUMENO_API const SIZE* Tavik_getWhiteSpaceSize(ITavik* tavik) { return tavik ? tavik->getWhiteSpaceSize() : nullptr; }

LUMENO_API bool Tavik_getSize(ITavik* tavik, const char16_t* text, int32_t length, SIZE* size) {
  if (!tavik) return false;
  try {
    return tavik->getSize(text, length, size);
  } catch (...) {
    return false;
  }
}

LUMENO_API int32_t Tavik_getLineSize(ITavik* tavik, const char16_t* text, int32_t length, int32_t maxWidth, SIZE* size,
                                     bool byChar) {
  if (!tavik) return 0;
  try {
    return byChar ? tavik->getLineSizeByChar(text, length, maxWidth, size)
                  : tavik->getLineSizeByWord(text, length, maxWidth, size);
  } catch (...) {
    return 0;
  }
}

LUMENO_API int32_t Tavik_draw(ITavik* tavik, const char16_t* text, int32_t length, HDC hdc, RECT* rect,
                              uint32_t format) {
  if (!tavik) return 0;
  try {
    return tavik->draw(text, length, hdc, rect, format);
  } catch (...) {
    return 0;
  }
}

LUMENO_API int32_t Tavik_drawWithAdvance(ITavik* tavik, const char16_t* text, int32_t length, HDC hdc,
                                         const RECT* start, const int32_t* advances) {
  if (!tavik) return 0;
  try {
    return tavik->drawWithAdvance(text, length, hdc, start, advances);
  } catch (...) {
    return 0;
  }
}

LUMENO_API int32_t Tavik_getAdvance(ITavik* tavik, const char16_t* text, int32_t length, int32_t* advances,
                                    int32_t capacity) {
  if (!tavik) return 0;
  try {
    return tavik->getAdvance(text, length, advances, capacity);
  } catch (...) {
    return 0;
  }
}
