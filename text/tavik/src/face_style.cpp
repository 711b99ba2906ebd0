// Classifying a face from its own tables.
#include "face_style.h"

#include FT_TRUETYPE_TABLES_H

namespace Qorin {

namespace {

constexpr FT_Byte kPanoseLatinText = 2;
constexpr FT_Byte kPanoseMonospaced = 9;  // proportion digit

// PANOSE serif-style digits 2-10 name kinds of serifs; 11-13 are the sans
// styles, 14 flared and 15 rounded read as sans too.
FaceStyle panoseStyle(const TT_OS2& os2) {
  if (os2.panose[0] != kPanoseLatinText) return FaceStyle::Unknown;
  if (os2.panose[3] == kPanoseMonospaced) return FaceStyle::Monospace;
  const FT_Byte serif = os2.panose[1];
  if (serif >= 2 && serif <= 10) return FaceStyle::Serif;
  if (serif >= 11 && serif <= 15) return FaceStyle::SansSerif;
  return FaceStyle::Unknown;
}

// IBM family classes 1-5 and 7 are serif classes, 8 the sans serifs.
FaceStyle familyClassStyle(const TT_OS2& os2) {
  const int familyClass = os2.sFamilyClass >> 8;
  if ((familyClass >= 1 && familyClass <= 5) || familyClass == 7) return FaceStyle::Serif;
  if (familyClass == 8) return FaceStyle::SansSerif;
  return FaceStyle::Unknown;
}

}  // namespace

FaceStyle faceStyleOf(FT_Face face) {
  if (!face) return FaceStyle::Unknown;
  if (FT_IS_FIXED_WIDTH(face)) return FaceStyle::Monospace;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (!os2 || os2->version == 0xFFFF) return FaceStyle::Unknown;
  const FaceStyle style = panoseStyle(*os2);
  return style != FaceStyle::Unknown ? style : familyClassStyle(*os2);
}

}  // namespace Qorin
