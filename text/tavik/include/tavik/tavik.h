// Tavik: text renderers over installed fonts and over font files given as
// bytes, reached through flat exported functions.
//
// A factory (one per caller's device context) hands out renderers, each for
// one face at one pixel size, weight and style; it owns every renderer and
// destroys them all when it is freed.  Text is UTF-16 and lengths count
// UTF-16 units; a surrogate pair is one glyph whose advance sits on its first
// unit (the second unit measures 0), so one unit is still one object.
//
// Threads: a factory and its renderers are used by one thread at a time.
// Every function accepts a null factory or renderer and then answers its
// failure value (0, false or null) without touching anything.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/types.h"

namespace Qorin {

class ITavik;
struct TavikFactory;

// Vertical metrics of a renderer at its current size, in pixels except the
// em square (font design units).  Zero until the renderer is sized.
struct TavikMetrics {
  int32_t ascent;   // above the baseline
  int32_t descent;  // below the baseline, positive
  int32_t externalLeading;
  int32_t xHeight;
  int32_t emSquare;
};

// U+00AD measures 0 and draws nothing.  Fitting by word may end a run after
// one only where a hyphen still fits beside it: the caller draws that hyphen.
inline constexpr char16_t kSoftHyphen = 0x00AD;

}  // namespace Qorin

// DrawText alignment formats understood by Tavik_draw.
constexpr uint32_t DT_LEFT = 0;
constexpr uint32_t DT_CENTER = 1;
constexpr uint32_t DT_RIGHT = 2;
constexpr uint32_t DT_VCENTER = 4;
constexpr uint32_t DT_BOTTOM = 8;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_CALCRECT = 0x400;

// A new factory for the caller's device context (may be null: it is only a
// reference).  Null when memory runs out.
LUMENO_API Qorin::TavikFactory* TavikFactory_new(HDC hdc);
// Destroys the factory and every renderer it handed out, and sets the
// caller's variable to null.  A null address or factory does nothing.
LUMENO_API void TavikFactory_free(Qorin::TavikFactory** factory);
// The face used for families that are neither registered nor installed
// (null or empty: none, so "Microsoft Sans Serif" and its stand-ins decide).
LUMENO_API void TavikFactory_setFallbackFontName(Qorin::TavikFactory* factory, const char16_t* face);
// Registers font-file bytes (copied) under a family name.  Ignored for a
// null or empty name, a name already known to the factory, or bytes that are
// not a font.  Register before the first request that resolves to the name.
LUMENO_API void TavikFactory_createTavik(Qorin::TavikFactory* factory, const char16_t* family, const void* data,
                                         int32_t size);
// Registers font-file bytes (copied) as one face of a family that is split
// by code point, as a style sheet's @font-face rules with a unicode-range
// split it: the face serves the characters of its `rangeCount` ranges
// (`ranges` holds the first and last code point of each, in pairs).  The
// first face registered under a name founds the family as
// TavikFactory_createTavik does, later ones join it (at most 256 faces);
// a character is drawn by the face registered last that covers it and has
// it, else by the per-character fallback.  Ignored without ranges, for a
// family the factory knows otherwise (installed, an alias), or bytes that are
// not a font.
LUMENO_API void TavikFactory_createTavikForRanges(Qorin::TavikFactory* factory, const char16_t* family,
                                                  const void* data, int32_t size, const uint32_t* ranges,
                                                  int32_t rangeCount);
// Always 0.
LUMENO_API int32_t TavikFactory_getFaceCount(void);
// True when one family name (quotes and blanks around it ignored) draws with
// a face of its own: registered bytes, an installed family, an alias of one,
// or a generic family ("serif", "monospace", ...).  False for a null factory
// or a name that would only take the stand-in face.
LUMENO_API bool TavikFactory_hasFamily(Qorin::TavikFactory* factory, const char16_t* family);
// The installed family that sets text of a language (a BCP 47 tag such as
// "fr", "en-GB", "zh-Hant", "ja") where the family is a generic one
// ("serif", "sans-serif", "monospace", "cursive", "fantasy") or the default
// face "NanumMyeongjo" (by any of its names, standing for "serif"): the
// installed face fonts are chosen by for that language, as browsers choose
// their default faces.  NULL when the family keeps its face: Korean text,
// no or an unknown language, any other family, a NULL factory.  The text is
// borrowed from the factory until TavikFactory_free.
LUMENO_API const char16_t* TavikFactory_getLanguageFamily(Qorin::TavikFactory* factory, const char16_t* family,
                                                          const char16_t* language);
// The renderer for a CSS-like family list ("'A', B, serif !important") at a
// pixel size (negative: cell height), weight (400 normal, 700 bold) and
// italic flag.  The same pointer comes back for the same request; it stays
// owned by the factory and valid until TavikFactory_free.  Null for a null or
// empty list, or when no font is installed at all.
LUMENO_API Qorin::ITavik* TavikFactory_getTavik(Qorin::TavikFactory* factory, const char16_t* familyList, int32_t size,
                                                int32_t weight, int32_t italic);

// The renderer's metrics (borrowed, valid as long as the renderer).
LUMENO_API const Qorin::TavikMetrics* Tavik_getMetrics(Qorin::ITavik* tavik);
// Width of one space.
LUMENO_API int32_t Tavik_getWhiteSpaceWidth(Qorin::ITavik* tavik);
// Width and height of one space (borrowed).
LUMENO_API const SIZE* Tavik_getWhiteSpaceSize(Qorin::ITavik* tavik);
// Width and height of a run.
LUMENO_API bool Tavik_getSize(Qorin::ITavik* tavik, const char16_t* text, int32_t length, SIZE* size);
// How many units of the run fit in maxWidth, and the width they take and the
// tallest height in `size`.  By character: breaking anywhere, an exact fit
// accepted.  By word: after blanks, then at line-break opportunities; a piece
// must be narrower than the room left.
LUMENO_API int32_t Tavik_getLineSize(Qorin::ITavik* tavik, const char16_t* text, int32_t length, int32_t maxWidth,
                                     SIZE* size, bool byChar);
// Where a line may end inside a run, as fitting by word ends lines (after
// blanks, after a hyphen or a slash, after a soft hyphen, between CJK
// letters; Unicode line breaking): one mark per unit for min(length,
// capacity) units, 1 where a line may end after the unit, else 0; the last
// unit always takes 1.  Answers the number of marks (0 for no text or room).
LUMENO_API int32_t Tavik_getBreakChances(const char16_t* text, int32_t length, uint8_t* chances, int32_t capacity);
// Draws the run on one line in the device context's text colour, its cell's
// top at rect->top, aligned in the rectangle by format (DT_LEFT, DT_CENTER,
// DT_RIGHT).  Installed-font renderers answer the line height, font-bytes
// renderers the length.
LUMENO_API int32_t Tavik_draw(Qorin::ITavik* tavik, const char16_t* text, int32_t length, HDC hdc, RECT* rect,
                              uint32_t format);
// Draws unit by unit from the rectangle's left and top, moving right by
// advances[i] after unit i.  Answers the length.
LUMENO_API int32_t Tavik_drawWithAdvance(Qorin::ITavik* tavik, const char16_t* text, int32_t length, HDC hdc,
                                         const RECT* start, const int32_t* advances);
// Per-unit advance widths into `advances`, at most `capacity` of them;
// answers the number written.
LUMENO_API int32_t Tavik_getAdvance(Qorin::ITavik* tavik, const char16_t* text, int32_t length, int32_t* advances,
                                    int32_t capacity);
