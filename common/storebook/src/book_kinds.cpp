// The table of book kinds and the file-name helpers; see book_kinds.h.
#include "storebook/book_kinds.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lumeno {
namespace {

// Reader book types (the reader's own numbering of what its players open).
constexpr int32_t kReaderText = 1, kReaderQzx = 3, kReaderQzb = 4, kReaderQzz = 5, kReaderQzp = 6, kReaderBii = 7,
                  kReaderBbi = 8, kReaderBpi = 9, kReaderSwf = 10, kReaderQzi = 14, kReaderBpub = 18,
                  kReaderPpub = 19, kReaderEpp = 20, kReaderEpub = 21, kReaderKpub = 22, kReaderBpdf = 24,
                  kReaderPpdf = 25, kReaderBaud = 27, kReaderPaud = 28;

constexpr uint8_t kStoreFile = kReaderKeys | kBulkDownloaderScan | kOldFolderImport;

constexpr BookKind kBookKinds[] = {
    {u"xml", 1, 0, 0, kReaderText, 0},
    {u"txt", 0, 0, 0, kReaderText, 0},
    {u"qzx", 0, 0, 0, kReaderQzx, 0},
    {u"qzz", 3, 1, 0, kReaderQzz, kOldFolderImport},
    {u"bpz", 0, 0, 0, kReaderQzz, 0},
    {u"qzb", 4, 1, u'0', kReaderQzb, kBulkDownloaderScan | kOldFolderImport},
    {u"qzp", 5, 1, u'0', kReaderQzp, 0},
    {u"qzi", 6, 2, u'1', kReaderQzi, 0},
    {u"bbi", 7, 2, u'1', kReaderBbi, kBulkDownloaderScan | kOldFolderImport},
    {u"bii", 8, 2, u'1', kReaderBii, 0},
    {u"bpi", 9, 2, u'1', kReaderBpi, 0},
    {u"qzm", 10, 1, u'0', kReaderQzb, 0},
    {u"pdi", 11, 2, u'1', kReaderBbi, 0},
    {u"swf", 0, 0, 0, kReaderSwf, 0},
    {u"epub", 12, 3, 0, kReaderEpub, 0},
    {u"epb", 13, 3, u'6', 0, kBulkDownloaderScan},
    {u"epp", 14, 3, 0, kReaderEpp, 0},
    {u"kpub", 15, 3, u'9', kReaderKpub, kStoreFile},
    {u"bpub", 16, 3, u'A', kReaderBpub, kStoreFile},
    {u"ppub", 17, 3, 0, kReaderPpub, 0},
    {u"pdf", 18, 4, 0, 0, 0},
    {u"bpdf", 19, 4, u'B', kReaderBpdf, kStoreFile},
    {u"ppdf", 20, 4, 0, kReaderPpdf, 0},
    {u"aud", 21, 5, 0, 0, 0},
    {u"baud", 22, 5, u'D', kReaderBaud, kStoreFile},
    {u"paud", 23, 5, 0, kReaderPaud, 0},
};

// "C", an image pack, is a plain ZIP that no reader opens as a book; "5" and
// "4" are store types the shelf only labels.
constexpr StoreLetter kStoreLetters[] = {
    {u'0', u"qzb", u"epub", u"epub", BookOpener::Reader, 3},
    {u'1', u"bbi", u"pdf", u"image", BookOpener::Reader, 7},
    {u'6', u"epb", u"epub", u"", BookOpener::None, 12},
    {u'9', u"kpub", u"epub", u"epub", BookOpener::Reader, 16},
    {u'A', u"bpub", u"epub", u"epub", BookOpener::Reader, 14},
    {u'B', u"bpdf", u"pdf", u"pdf", BookOpener::Reader, 18},
    {u'C', u"zip", u"이미지팩", u"", BookOpener::None, 23},
    {u'D', u"baud", u"mp3", u"mp3", BookOpener::AudioBookPlayer, 21},
    {u'5', u"", u"zip", u"", BookOpener::None, 0},
    {u'4', u"", u"wma", u"", BookOpener::None, 0},
};

const BookKind* kindOfCode(FileTypeCode code) {
  if (code == 0) return nullptr;
  for (const BookKind& kind : kBookKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

const BookKind* kindOfExtension(std::u16string_view extension) {
  for (const BookKind& kind : kBookKinds)
    if (equalsIgnoreCase(extension, kind.extension)) return &kind;
  return nullptr;
}

const StoreLetter* storeLetterIgnoringCase(std::u16string_view letter) {
  if (letter.size() != 1) return nullptr;
  const char16_t upper = asciiToUpper(letter[0]);
  return storeLetter(std::u16string_view(&upper, 1));
}

}  // namespace

const BookKind* bookKindOfPath(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? nullptr : kindOfExtension(name.substr(dot + 1));
}

const BookKind* bookKindOfPathExactly(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  return kind && path.ends_with(kind->extension) ? kind : nullptr;
}

const StoreLetter* storeLetter(std::u16string_view letter) {
  if (letter.size() != 1) return nullptr;
  for (const StoreLetter& row : kStoreLetters)
    if (row.letter == letter[0]) return &row;
  return nullptr;
}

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
  const BookKind* kind = kindOfExtension(extension);
  return kind ? kind->code : 0;
}

FileTypeGroup FileTypeGroupOfCode(FileTypeCode code) {
  const BookKind* kind = kindOfCode(code);
  return kind ? kind->group : 0;
}

FileTypeGroup GetFileTypeGroup(std::u16string_view path) { return FileTypeGroupOfCode(GetFileTypeCode(path)); }

std::u16string FileTypeLetterOfCode(FileTypeCode code) {
  const BookKind* kind = kindOfCode(code);
  return kind && kind->letter ? std::u16string(1, kind->letter) : std::u16string();
}

std::u16string StoreFileExtension(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row && !row->savedExtension.empty() ? u"." + std::u16string(row->savedExtension) : std::u16string();
}

std::u16string SavedFileLetter(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  if (!kind || !kind->letter) return {};
  const StoreLetter* row = storeLetter(std::u16string_view(&kind->letter, 1));
  return row && row->savedExtension == kind->extension ? std::u16string(1, kind->letter) : std::u16string();
}

std::u16string_view ShelfFileTypeLabel(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row ? row->shelfLabel : std::u16string_view();
}

std::u16string_view BulkDownloaderKindLabel(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  return row ? row->bulkDownloaderLabel : std::u16string_view();
}

BookOpener ShelfOpenerOf(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  return row ? row->shelfOpener : BookOpener::None;
}

int32_t LibraryBookTypeOf(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row ? row->libraryBookType : 0;
}

}  // namespace lumeno
