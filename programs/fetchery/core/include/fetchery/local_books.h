// The book files already on disk: which file names are book files (by
// extension, with the file-type letter of the store's lists), what a name
// says about its book, and the scan of the user's book folder that the
// product list's "완료" marks and the re-download folders come from.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::fetchery {

struct BookFileKind {
  std::u16string_view extension;  // ".qzb"
  int kindBit;
  std::u16string_view fileType;  // "0"
};

// The kind of a file name by its extension (from the last "."), compared
// case-sensitively; nothing when it is not a book file.
std::optional<BookFileKind> bookFileKind(std::u16string_view fileName);
// The extension of a store file-type letter; empty for a letter without one.
std::u16string_view bookFileExtension(std::u16string_view fileType);

struct LocalBookFile {
  std::u16string folder;
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string fileName;
};

// A stem of 11 characters is 9 of book number and 2 of volume, one of 9 is
// 6 and 3; any other stem (or a name that is no book file) leaves the
// three store fields empty.
LocalBookFile parseBookFileName(std::u16string_view folder, std::u16string_view fileName);

// Every book file under root: a sub-folder's files come before those of the
// folder above it, each folder's names in ascending code-unit order.
// Symbolic links to folders are not followed; an unreadable or missing
// folder contributes nothing.
std::vector<LocalBookFile> scanBookFiles(std::u16string_view root);

}  // namespace lumeno::fetchery
