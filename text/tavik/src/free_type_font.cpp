// Opening, sizing and closing FreeType faces.
#include "free_type_font.h"

#include <new>

namespace Qorin {

std::shared_ptr<FreeTypeFont> FreeTypeFont::fromBytes(FT_Library library, const void* data, size_t size) {
  if (!library || !data || size == 0) return nullptr;
  std::shared_ptr<FreeTypeFont> font(new FreeTypeFont());
  const auto* bytes = static_cast<const uint8_t*>(data);
  font->bytes_.assign(bytes, bytes + size);
  if (FT_New_Memory_Face(library, font->bytes_.data(), FT_Long(font->bytes_.size()), 0, &font->face_) != 0) {
    font->face_ = nullptr;
    return nullptr;
  }
  return font;
}

std::shared_ptr<FreeTypeFont> FreeTypeFont::fromFile(FT_Library library, const std::string& path, int index) {
  if (!library) return nullptr;
  std::shared_ptr<FreeTypeFont> font(new FreeTypeFont());
  if (FT_New_Face(library, path.c_str(), index, &font->face_) != 0) {
    font->face_ = nullptr;
    return nullptr;
  }
  return font;
}

FreeTypeFont::~FreeTypeFont() {
  if (face_) FT_Done_Face(face_);
}

bool FreeTypeFont::useSize(FT_F26Dot6 emSize) {
  if (emSize == emSize_) return true;
  if (FT_Set_Char_Size(face_, 0, emSize, 72, 72) != 0) return false;
  emSize_ = emSize;
  return true;
}

}  // namespace Qorin
