// The style of a face, as the per-character fallback keeps it: a letter the
// face lacks comes from a face of the same style, so an accented letter in
// a serif word stays serif and a Hangul syllable in code stays monospaced.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <optional>
#include <span>

namespace Qorin {

enum class FaceStyle { Unknown, Serif, SansSerif, Monospace };

// What the face says of itself: fixed-width faces are monospaced; otherwise
// the PANOSE serif style of a Latin text face, else the IBM family class of
// its OS/2 table.  Unknown when the face says neither (Type 1 faces, OS/2
// tables left blank).
FaceStyle faceStyleOf(FT_Face face);

// The same answer read straight from the tables of face `index` of an
// OpenType or TrueType file or collection (its "post" table's fixed-pitch
// flag, as FreeType reads it, and its OS/2 table), without opening the face:
// the fallback asks it of many faces it never draws with.  Nullopt for a
// file of another kind.
std::optional<FaceStyle> sfntFaceStyle(std::span<const uint8_t> file, int index);

}  // namespace Qorin
