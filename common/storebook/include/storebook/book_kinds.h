// The one table of book kinds: per extension its run-environment type code,
// group, store file-type letter and reader book type; per store letter the
// extension a downloaded file is saved with, the label each program shows
// and the program that opens it.  The programs' own rules differ in places
// (which extensions they know, letter case, labels); where they truly differ
// the table keeps a column per program and says so.  Paths may use "/" or
// "\" as separators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno {

// By extension (lower-cased): xml 1, qzz 3, qzb 4, qzp 5, qzi 6, bbi 7, bii 8,
// bpi 9, qzm 10, pdi 11, epub 12, epb 13, epp 14, kpub 15, bpub 16, ppub 17,
// pdf 18, bpdf 19, ppdf 20, aud 21, baud 22, paud 23; anything else 0.
using FileTypeCode = int32_t;

// 1 own formats, 2 image books, 3 EPUB, 4 PDF, 5 audio books, 0 other.
using FileTypeGroup = int32_t;
constexpr FileTypeGroup kAudioBookGroup = 5;
constexpr FileTypeCode kBaudFileType = 22;

// Which programs know an extension where their rules differ.
enum BookKindUse : uint8_t {
  // The reader takes the store's keys only from these (any case).
  kReaderKeys = 1,
  // The bulk downloader's scan counts only these (case-sensitive): every
  // extension a store letter's file is saved with.
  kBulkDownloaderScan = 2,
  // The shelf's import of the old book folders lists only these
  // (case-sensitive); ".qzz" is listed although it has no letter.
  kOldFolderImport = 4,
};

struct BookKind {
  std::u16string_view extension;  // lower case, without the dot
  FileTypeCode code;              // 0: unknown to the run environment
  FileTypeGroup group;
  // The store letter the run environment files the extension under (older
  // own and image formats share the letter of their successor); 0: none.
  char16_t letter;
  int32_t readerBookType;  // the reader's book type; 0: the reader opens no such file
  uint8_t uses;            // BookKindUse bits
};

// The row of a file's extension (after the last "." of its name, compared
// without regard to case); null when there is none or it is unknown.
const BookKind* bookKindOfPath(std::u16string_view path);
// The same with the extension compared exactly (lower case only), as the
// bulk downloader's scan and the old-folder import list files.
const BookKind* bookKindOfPathExactly(std::u16string_view path);

// Who opens a book of a store letter when the shelf opens it.
enum class BookOpener { None, Reader, AudioBookPlayer };

struct StoreLetter {
  char16_t letter;
  std::u16string_view savedExtension;  // without the dot; empty: no file of its own
  // The shelf's order and book lists and the bulk downloader's 종류 column
  // label letters differently: "1" is "pdf" in the shelf and "image" in the
  // bulk downloader, and the downloader shows nothing for "6", "C", "5", "4".
  std::u16string_view shelfLabel;
  std::u16string_view bulkDownloaderLabel;
  BookOpener shelfOpener;
  // The library's book-type code of the letter (its volume fallback goes by
  // it); 0: none.
  int32_t libraryBookType;
};

// The row of a store letter, compared exactly; null for any other text.
const StoreLetter* storeLetter(std::u16string_view letter);

// The text after the last "/" or "\"; the whole text when there is none.
std::u16string ExtractFileName(std::u16string_view path);
// The name up to its last "."; the whole input (folders included) when the
// name has no "."; empty when the name is empty.
std::u16string ExtractFileBaseName(std::u16string_view path);
// The name from its last "." on, dot included; the whole input when the name
// has no "."; empty when the name is empty.
std::u16string ExtractFileExt(std::u16string_view path);

FileTypeCode GetFileTypeCode(std::u16string_view path);
FileTypeGroup GetFileTypeGroup(std::u16string_view path);
FileTypeGroup FileTypeGroupOfCode(FileTypeCode code);
// The store's file-type letter of a code: "0", "1", "6", "9", "A", "B" or
// "D"; empty for codes without a letter.
std::u16string FileTypeLetterOfCode(FileTypeCode code);
// The extension, dot included, that a downloaded book file of a store file
// type (one letter, any case) is saved with: "D" ".baud", "C" ".zip",
// "B" ".bpdf", "1" ".bbi", "A" ".bpub", "9" ".kpub", "6" ".epb", "0" ".qzb";
// empty for any other text.
std::u16string StoreFileExtension(std::u16string_view fileType);
// The letter of a file saved under its letter's own extension (any case):
// ".qzb" "0", ".bbi" "1", ".epb" "6", ".kpub" "9", ".bpub" "A", ".bpdf" "B",
// ".baud" "D"; empty for any other (".qzp" among them).
std::u16string SavedFileLetter(std::u16string_view path);

// The shelf's label of a file type (any case): "B" and "1" "pdf"; "A", "9",
// "6", "0" "epub"; "C" "이미지팩"; "D" "mp3"; "5" "zip"; "4" "wma"; else
// empty.
std::u16string_view ShelfFileTypeLabel(std::u16string_view fileType);
// The bulk downloader's label (exact letter): "0", "9", "A" "epub"; "1"
// "image"; "B" "pdf"; "D" "mp3"; else empty.
std::u16string_view BulkDownloaderKindLabel(std::u16string_view fileType);
// The program the shelf opens a file type (exact letter) with.
BookOpener ShelfOpenerOf(std::u16string_view fileType);
// The library's book-type code of a file type (any case): "0" 3, "1" 7,
// "6" 12, "A" 14, "9" 16, "B" 18, "D" 21, "C" 23; else 0.
int32_t LibraryBookTypeOf(std::u16string_view fileType);

}  // namespace lumeno
