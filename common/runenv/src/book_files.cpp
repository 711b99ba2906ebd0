// Book-file type tables and file-name helpers; see book_files.h.
#include "runenv/book_files.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// The store's file types: the letter of its order rows and the extension a
// downloaded book file of that type is saved with.  "C", an image pack, is a
// plain ZIP that no reader opens as a book.
struct StoreFileType {
  char16_t letter;
  std::u16string_view extension;
};

constexpr StoreFileType kStoreFileTypes[] = {
    {u'D', u"baud"}, {u'C', u"zip"},  {u'B', u"bpdf"}, {u'1', u"bbi"},
    {u'A', u"bpub"}, {u'9', u"kpub"}, {u'6', u"epb"},  {u'0', u"qzb"},
};

// One row per known extension: its code, its group and the store file type
// it is filed under, named by that type's extension (the older own and image
// formats share the letter of their successor; empty: no letter).
struct BookFileType {
  std::u16string_view extension;
  FileTypeCode code;
  FileTypeGroup group;
  std::u16string_view storeExtension;
};

constexpr BookFileType kBookFileTypes[] = {
    {u"xml", 1, 0, u""},       {u"qzz", 3, 1, u""},       {u"qzb", 4, 1, u"qzb"},    {u"qzp", 5, 1, u"qzb"},
    {u"qzi", 6, 2, u"bbi"},    {u"bbi", 7, 2, u"bbi"},    {u"bii", 8, 2, u"bbi"},    {u"bpi", 9, 2, u"bbi"},
    {u"qzm", 10, 1, u"qzb"},   {u"pdi", 11, 2, u"bbi"},   {u"epub", 12, 3, u""},     {u"epb", 13, 3, u"epb"},
    {u"epp", 14, 3, u""},      {u"kpub", 15, 3, u"kpub"}, {u"bpub", 16, 3, u"bpub"}, {u"ppub", 17, 3, u""},
    {u"pdf", 18, 4, u""},      {u"bpdf", 19, 4, u"bpdf"}, {u"ppdf", 20, 4, u""},     {u"aud", 21, 5, u""},
    {u"baud", 22, 5, u"baud"}, {u"paud", 23, 5, u""},
};

const BookFileType* typeOfCode(FileTypeCode code) {
  for (const BookFileType& type : kBookFileTypes)
    if (type.code == code) return &type;
  return nullptr;
}

}  // namespace

std::u16string ExtractFileName(std::u16string_view path) { return std::u16string(lastPathSegment(path)); }

std::u16string ExtractFileBaseName(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  if (name.empty()) return {};
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::u16string(path);
  return std::u16string(name.substr(0, dot));
}

std::u16string ExtractFileExt(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  if (name.empty()) return {};
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return std::u16string(path);
  return std::u16string(name.substr(dot));
}

FileTypeCode GetFileTypeCode(std::u16string_view path) {
  std::u16string extension = ExtractFileExt(path);
  if (extension.starts_with(u'.')) extension.erase(0, 1);
  extension = asciiLowered(extension);
  for (const BookFileType& type : kBookFileTypes)
    if (extension == type.extension) return type.code;
  return 0;
}

FileTypeGroup FileTypeGroupOfCode(FileTypeCode code) {
  const BookFileType* type = typeOfCode(code);
  return type ? type->group : 0;
}

FileTypeGroup GetFileTypeGroup(std::u16string_view path) { return FileTypeGroupOfCode(GetFileTypeCode(path)); }

std::u16string FileTypeLetterOfCode(FileTypeCode code) {
  const BookFileType* type = typeOfCode(code);
  if (!type) return {};
  for (const StoreFileType& store : kStoreFileTypes)
    if (store.extension == type->storeExtension) return std::u16string(1, store.letter);
  return {};
}

std::u16string StoreFileExtension(std::u16string_view fileType) {
  if (fileType.size() != 1) return {};
  for (const StoreFileType& store : kStoreFileTypes)
    if (asciiToUpper(fileType[0]) == store.letter) return u"." + std::u16string(store.extension);
  return {};
}

}  // namespace lumeno
