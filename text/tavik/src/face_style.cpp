// Classifying a face from its own tables.
#include "face_style.h"

#include FT_TRUETYPE_TABLES_H

#include <algorithm>

namespace Qorin {

namespace {

// The fields the classification reads, wherever they come from.
struct StyleFields {
  bool fixedPitch = false;
  bool hasOs2 = false;
  uint8_t panose[10] = {};
  int16_t familyClass = 0;
};

constexpr uint8_t kPanoseLatinText = 2;
constexpr uint8_t kPanoseMonospaced = 9;  // proportion digit

// PANOSE serif-style digits 2-10 name kinds of serifs; 11-13 are the sans
// styles, 14 flared and 15 rounded read as sans too.
FaceStyle panoseStyle(const StyleFields& fields) {
  if (fields.panose[0] != kPanoseLatinText) return FaceStyle::Unknown;
  if (fields.panose[3] == kPanoseMonospaced) return FaceStyle::Monospace;
  const uint8_t serif = fields.panose[1];
  if (serif >= 2 && serif <= 10) return FaceStyle::Serif;
  if (serif >= 11 && serif <= 15) return FaceStyle::SansSerif;
  return FaceStyle::Unknown;
}

// IBM family classes 1-5 and 7 are serif classes, 8 the sans serifs.
FaceStyle familyClassStyle(const StyleFields& fields) {
  const int familyClass = fields.familyClass >> 8;
  if ((familyClass >= 1 && familyClass <= 5) || familyClass == 7) return FaceStyle::Serif;
  if (familyClass == 8) return FaceStyle::SansSerif;
  return FaceStyle::Unknown;
}

FaceStyle styleOf(const StyleFields& fields) {
  if (fields.fixedPitch) return FaceStyle::Monospace;
  if (!fields.hasOs2) return FaceStyle::Unknown;
  const FaceStyle style = panoseStyle(fields);
  return style != FaceStyle::Unknown ? style : familyClassStyle(fields);
}

// Big-endian reads that fail past the end of the file.
struct SfntReader {
  std::span<const uint8_t> file;
  bool has(size_t offset, size_t count) const { return offset <= file.size() && count <= file.size() - offset; }
  uint32_t u32(size_t offset) const {
    return uint32_t(file[offset]) << 24 | uint32_t(file[offset + 1]) << 16 | uint32_t(file[offset + 2]) << 8 |
           file[offset + 3];
  }
  uint16_t u16(size_t offset) const { return uint16_t(file[offset] << 8 | file[offset + 1]); }
};

constexpr uint32_t tag(const char (&name)[5]) {
  return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8 |
         uint8_t(name[3]);
}

// Where a table of the face whose directory starts at `directory` lies;
// nullopt when the face has none (FreeType skips tables of length 0 too).
struct TableSpan {
  size_t offset, length;
};
std::optional<TableSpan> findTable(const SfntReader& reader, size_t directory, uint32_t wanted) {
  if (!reader.has(directory, 12)) return std::nullopt;
  const size_t count = reader.u16(directory + 4);
  for (size_t i = 0; i < count; ++i) {
    const size_t record = directory + 12 + 16 * i;
    if (!reader.has(record, 16)) return std::nullopt;
    if (reader.u32(record) != wanted || reader.u32(record + 12) == 0) continue;
    return TableSpan{reader.u32(record + 8), reader.u32(record + 12)};
  }
  return std::nullopt;
}

// Bytes FreeType reads of an OS/2 table of each version; a table the file
// cannot give them counts as missing, as FreeType then drops it.
size_t os2BytesRead(uint16_t version) { return version == 0 ? 78 : version == 1 ? 86 : 96; }

}  // namespace

FaceStyle faceStyleOf(FT_Face face) {
  if (!face) return FaceStyle::Unknown;
  StyleFields fields;
  fields.fixedPitch = FT_IS_FIXED_WIDTH(face);
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  fields.hasOs2 = os2 && os2->version != 0xFFFF;
  if (fields.hasOs2) {
    std::copy(std::begin(os2->panose), std::end(os2->panose), fields.panose);
    fields.familyClass = os2->sFamilyClass;
  }
  return styleOf(fields);
}

std::optional<FaceStyle> sfntFaceStyle(std::span<const uint8_t> file, int index) {
  const SfntReader reader{file};
  if (!reader.has(0, 12) || index < 0) return std::nullopt;
  size_t directory = 0;
  if (reader.u32(0) == tag("ttcf")) {
    const uint32_t faces = reader.u32(8);
    if (uint32_t(index) >= faces || !reader.has(12 + 4 * size_t(index), 4)) return std::nullopt;
    directory = reader.u32(12 + 4 * size_t(index));
  } else if (index != 0) {
    return std::nullopt;
  }
  if (!reader.has(directory, 4)) return std::nullopt;
  const uint32_t version = reader.u32(directory);
  if (version != 0x00010000 && version != tag("OTTO") && version != tag("true")) return std::nullopt;

  StyleFields fields;
  if (auto post = findTable(reader, directory, tag("post")); post && reader.has(post->offset, 16)) {
    fields.fixedPitch = reader.u32(post->offset + 12) != 0;
  }
  if (auto os2 = findTable(reader, directory, tag("OS/2")); os2 && reader.has(os2->offset, 2)) {
    const uint16_t os2Version = reader.u16(os2->offset);
    fields.hasOs2 = os2Version != 0xFFFF && reader.has(os2->offset, os2BytesRead(os2Version));
    if (fields.hasOs2) {
      fields.familyClass = int16_t(reader.u16(os2->offset + 30));
      std::copy_n(file.begin() + ptrdiff_t(os2->offset + 32), 10, fields.panose);
    }
  }
  return styleOf(fields);
}

}  // namespace Qorin
