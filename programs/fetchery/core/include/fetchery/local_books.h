// The book files already on disk: the scan of the user's book folder that the
// product list's "완료" marks and the re-download folders come from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumeno::fetchery {

struct LocalBookFile {
  std::u16string folder;
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string fileName;
};

// Every book file under root (the names the bulk downloader's reading of
// book file names counts, storebook/book_file_name.h): a sub-folder's files come before those of the
// folder above it, each folder's names in ascending code-unit order.
// Symbolic links to folders are not followed; an unreadable or missing
// folder contributes nothing.
std::vector<LocalBookFile> scanBookFiles(std::u16string_view root);

}  // namespace lumeno::fetchery
