// Opening, sizing and closing FreeType faces.
#include "free_type_font.h"

namespace Qorin {

// FreeType keeps pointing into `bytes` and copies nothing, so they must stay in place until the
// face is closed. On failure face_ is null, which leaves the destructor nothing to close.
bool FreeTypeFont::openFace(FT_Library library, std::span<const uint8_t> bytes, int index) {
  if (FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), index, &face_) == 0) return true;
  face_ = nullptr;
  return false;
}

std::shared_ptr<FreeTypeFont> FreeTypeFont::fromBytes(FT_Library library, const void* data, size_t size) {
  if (!library || !data || size == 0) return nullptr;
  std::shared_ptr<FreeTypeFont> font(new FreeTypeFont());
  const auto* bytes = static_cast<const uint8_t*>(data);
  font->bytes_.assign(bytes, bytes + size);
  return font->openFace(library, font->bytes_, 0) ? font : nullptr;
}

std::shared_ptr<FreeTypeFont> FreeTypeFont::fromFile(FT_Library library, const std::string& path, int index) {
  if (!library) return nullptr;
  std::shared_ptr<FreeTypeFont> font(new FreeTypeFont());
  font->file_ = FontFile::open(path);
  return font->file_ && font->openFace(library, font->file_->bytes(), index) ? font : nullptr;
}

FreeTypeFont::~FreeTypeFont() {
  // This runs before the members are destroyed, so the bytes or the mapping still exist while
  // FreeType closes the face.
  if (face_) FT_Done_Face(face_);
}

bool FreeTypeFont::useSize(FT_F26Dot6 emSize) {
  if (emSize == emSize_) return true;
  // At 72 dpi a point is a pixel, so 1024 means 16 pixels; width 0 means the same as the height.
  if (FT_Set_Char_Size(face_, 0, emSize, 72, 72) != 0) return false;
  emSize_ = emSize;
  return true;
}

}  // namespace Qorin
