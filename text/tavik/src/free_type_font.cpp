// Opening, sizing and closing FreeType faces.
#include "free_type_font.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Reads `count` bytes at `offset` (a seek when `count` is 0: 0 when it may).
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  if (count == 0) return offset <= stream->size ? 0 : 1;
  unsigned long done = 0;
  while (done < count) {
    const ssize_t got = pread(stream->descriptor.value, buffer + done, count - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<unsigned long>(got);
  }
  return done;
}

void closeFontFile(FT_Stream stream) {
  close(stream->descriptor.value);
  stream->descriptor.value = -1;
}

}  // namespace

std::shared_ptr<FreeTypeFont> FreeTypeFont::fromFile(FT_Library library, const std::string& path, int index) {
  if (!library) return nullptr;
  // The face reads the file through a stream of its own rather than
  // FreeType's mapping of the whole file: a mapping brings in the pages
  // around every glyph read (tens of kilobytes each), so a CJK font of a few
  // megabytes ends up resident for a page of text.
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
    close(descriptor);
    return nullptr;
  }
  std::shared_ptr<FreeTypeFont> font(new FreeTypeFont());
  font->stream_ = std::make_unique<FT_StreamRec>();
  FT_StreamRec& stream = *font->stream_;
  stream.size = static_cast<unsigned long>(status.st_size);
  stream.descriptor.value = descriptor;
  stream.read = readFontFile;
  stream.close = closeFontFile;
  FT_Open_Args arguments{};
  arguments.flags = FT_OPEN_STREAM;
  arguments.stream = &stream;
  // FreeType closes the stream when the face is done, and when it cannot open one.
  if (FT_Open_Face(library, &arguments, index, &font->face_) != 0) {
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
