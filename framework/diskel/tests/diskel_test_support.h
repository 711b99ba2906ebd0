// Helpers for the Diskel tests: owning holders for what the library returns,
// and conversions between UTF-16 path texts and std::filesystem paths.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "diskel/File.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace diskel_test {

struct FileFree {
  void operator()(File* file) const { File_free(&file); }
};
using FilePtr = std::unique_ptr<File, FileFree>;

inline std::u16string u16(const std::filesystem::path& path) { return lumeno::fromNativePath(path); }

inline FilePtr fileAt(const std::filesystem::path& path) { return FilePtr(File_new(u16(path).c_str())); }

// Takes ownership of a Mem_alloc'd text; "<null>" for null.
inline std::u16string take(char16_t* text) {
  if (text == nullptr) return u"<null>";
  std::u16string copy(text);
  FREE(text);
  return copy;
}

inline std::vector<std::u16string> takeNames(FileNameList names) {
  std::vector<std::u16string> out;
  for (char16_t** name = names; name && *name; ++name) out.push_back(take(*name));
  FREE(names);
  return out;
}

inline std::vector<std::u16string> takeFileNames(FileList files) {
  std::vector<std::u16string> out;
  for (File** file = files; file && *file; ++file) out.push_back(take(File_getFileName(*file)));
  File_freeList(&files);
  return out;
}

// Runs `body` and tells whether it raised File_Failed.
template <class Body>
bool raisesFileFailed(Body body) {
  try {
    body();
  } catch (const Except_Raised& raised) {
    return raised.exception == &File_Failed;
  }
  return false;
}

}  // namespace diskel_test
