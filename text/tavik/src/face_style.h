// The style of a face, as the per-character fallback keeps it: a letter the
// face lacks comes from a face of the same style, so an accented letter in
// a serif word stays serif and a Hangul syllable in code stays monospaced.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Qorin {

enum class FaceStyle { Unknown, Serif, SansSerif, Monospace };

// What the face says of itself: fixed-width faces are monospaced; otherwise
// the PANOSE serif style of a Latin text face, else the IBM family class of
// its OS/2 table.  Unknown when the face says neither (Type 1 faces, OS/2
// tables left blank).
FaceStyle faceStyleOf(FT_Face face);

}  // namespace Qorin
