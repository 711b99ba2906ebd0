// A font file mapped read-only into memory, shared by everything that reads
// the same file: the faces opened on it (every face of a collection) and the
// style look-ups of the per-character fallback.  FreeType then reads glyphs
// straight from the mapping, without a system call per table or glyph.
//
// The mapping is marked for random access, so a glyph read brings in only
// the pages it touches, not the read-ahead around it: a CJK font of tens of
// megabytes stays mostly on disk while a page of text is set from it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Qorin {

class FontFile {
 public:
  // The mapping of the file at `path`, the one already open when another
  // holder keeps it; null when the file cannot be read or is empty.
  static std::shared_ptr<const FontFile> open(const std::string& path);
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  FontFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

}  // namespace Qorin
