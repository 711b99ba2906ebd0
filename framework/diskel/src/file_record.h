// The File record behind the opaque handle, and the helpers the File
// operations share: path resolution, new texts, and owning holders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "diskel/File.h"

struct File {
  char16_t* folder;  // with its trailing "/"
  int folderSize;    // length of folder + 1
  char16_t* name;    // empty for a path ending in a separator
  int nameSize;      // length of name + 1
  int absolute;
  int attributes;
  std::int64_t lastWrite;  // 0 until read
};

namespace diskel {

// A path made absolute against the current folder, with "/" separators and
// "." and ".." segments resolved by text alone; the absolute flag is 0 for a
// path that began with "." or "\".  Nothing for a null path, an unreadable
// current folder, or a path over the limits.
struct ResolvedPath {
  std::u16string path;
  int absolute;
};
std::optional<ResolvedPath> File_resolvePath(const char16_t* path);

// The resolved path split after its last separator.
struct SplitPath {
  std::u16string_view folder;
  std::u16string_view name;
};
SplitPath File_splitPath(std::u16string_view resolved);

// left + "/" + right, the separator added only when left is not empty and
// does not end with one.
std::u16string joined(std::u16string_view left, std::u16string_view right);

std::u16string fullNameOf(const File& file);

// A new Mem_alloc'd copy of a text; null when memory runs out.
char16_t* newText(std::u16string_view text);

// The File for a path (File_new without the export's guard).
File* makeFile(const char16_t* path);

struct FileDeleter {
  void operator()(File* file) const { File_free(&file); }
};
using FileHolder = std::unique_ptr<File, FileDeleter>;

}  // namespace diskel
