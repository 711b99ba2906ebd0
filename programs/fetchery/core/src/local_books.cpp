// Book files on disk (see local_books.h).
#include "fetchery/local_books.h"

#include <algorithm>
#include <filesystem>

#include "platform/paths.h"

namespace lumeno::fetchery {
namespace {

constexpr BookFileKind kKinds[] = {
    {u".qzb", 2, u"0"}, {u".bbi", 4, u"1"}, {u".kpub", 8, u"9"},
    {u".bpub", 16, u"A"}, {u".bpdf", 32, u"B"}, {u".baud", 64, u"D"},
};

void scanFolder(const std::filesystem::path& folder, std::vector<LocalBookFile>& files) {
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  if (error) return;
  std::vector<std::u16string> folders, names;
  for (const auto& entry : listing) {
    const std::u16string name = fromNativePath(entry.path().filename());
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      folders.push_back(name);
    } else if (bookFileKind(name)) {
      names.push_back(name);
    }
  }
  // Directory order differs between file systems; sorted sub-folders keep
  // the scan (and so which copy of a book is found first) the same anywhere.
  std::sort(folders.begin(), folders.end());
  for (const auto& name : folders) scanFolder(folder / toNativePath(name), files);
  std::sort(names.begin(), names.end());
  const std::u16string folderText = fromNativePath(folder);
  for (const auto& name : names) files.push_back(parseBookFileName(folderText, name));
}

}  // namespace

std::optional<BookFileKind> bookFileKind(std::u16string_view fileName) {
  const size_t dot = fileName.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view extension = fileName.substr(dot);
  for (const auto& kind : kKinds)
    if (kind.extension == extension) return kind;
  return std::nullopt;
}

std::u16string_view bookFileExtension(std::u16string_view fileType) {
  for (const auto& kind : kKinds)
    if (kind.fileType == fileType) return kind.extension;
  return {};
}

LocalBookFile parseBookFileName(std::u16string_view folder, std::u16string_view fileName) {
  LocalBookFile file{std::u16string(folder), {}, {}, {}, std::u16string(fileName)};
  const auto kind = bookFileKind(fileName);
  if (!kind) return file;
  const std::u16string_view stem = fileName.substr(0, fileName.size() - kind->extension.size());
  size_t numberLength = 0;
  if (stem.size() == 11) numberLength = 9;
  else if (stem.size() == 9) numberLength = 6;
  else return file;
  file.bookNum = stem.substr(0, numberLength);
  file.splitNum = stem.substr(numberLength);
  file.fileType = kind->fileType;
  return file;
}

std::vector<LocalBookFile> scanBookFiles(std::u16string_view root) {
  std::vector<LocalBookFile> files;
  if (!root.empty()) scanFolder(toNativePath(root), files);
  return files;
}

}  // namespace lumeno::fetchery
