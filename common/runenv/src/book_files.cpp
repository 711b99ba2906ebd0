// Book-file type tables and file-name helpers; see book_files.h.
#include "runenv/book_files.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// One row per known extension: its code, group and the store's letter.
struct BookFileType {
  std::u16string_view extension;
  FileTypeCode code;
  FileTypeGroup group;
  std::u16string_view letter;
};

constexpr BookFileType kBookFileTypes[] = {
    {u"xml", 1, 0, u""},    {u"qzz", 3, 1, u""},    {u"qzb", 4, 1, u"0"},   {u"qzp", 5, 1, u"0"},
    {u"qzi", 6, 2, u"1"},   {u"bbi", 7, 2, u"1"},   {u"bii", 8, 2, u"1"},   {u"bpi", 9, 2, u"1"},
    {u"qzm", 10, 1, u"0"},  {u"pdi", 11, 2, u"1"},  {u"epub", 12, 3, u""},  {u"epb", 13, 3, u"6"},
    {u"epp", 14, 3, u""},   {u"kpub", 15, 3, u"9"}, {u"bpub", 16, 3, u"A"}, {u"ppub", 17, 3, u""},
    {u"pdf", 18, 4, u""},   {u"bpdf", 19, 4, u"B"}, {u"ppdf", 20, 4, u""},  {u"aud", 21, 5, u""},
    {u"baud", 22, 5, u"D"}, {u"paud", 23, 5, u""},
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
  return type ? std::u16string(type->letter) : std::u16string();
}

}  // namespace lumeno
