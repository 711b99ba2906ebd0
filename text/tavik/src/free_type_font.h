// A FreeType face over the mapping of an installed font file or over a
// private copy of font-file bytes, shared by every renderer drawing with it.  Renderers of
// different sizes share one face, so each asks for its size before face work
// (useSize); the factory's face lock serialises that work.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "font_file.h"

namespace Qorin {

class FreeTypeFont {
 public:
  // Null when FreeType cannot open the face.
  static std::shared_ptr<FreeTypeFont> fromBytes(FT_Library library, const void* data, size_t size);
  static std::shared_ptr<FreeTypeFont> fromFile(FT_Library library, const std::string& path, int index);
  ~FreeTypeFont();
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  FT_Face face() const { return face_; }
  // Sets the em size (in 26.6 pixels) unless it is the one set last.
  bool useSize(FT_F26Dot6 emSize);
  uint32_t glyphIndex(char32_t character) const { return FT_Get_Char_Index(face_, character); }

 private:
  FreeTypeFont() = default;
  bool openFace(FT_Library library, std::span<const uint8_t> bytes, int index);
  // FreeType reads the face from one of these for the face's whole life.
  std::vector<uint8_t> bytes_;
  std::shared_ptr<const FontFile> file_;
  FT_Face face_ = nullptr;
  FT_F26Dot6 emSize_ = 0;
};

// One FreeType library per factory.
class FreeTypeLibrary {
 public:
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FreeTypeLibrary() {
    if (library_) FT_Done_FreeType(library_);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

}  // namespace Qorin
