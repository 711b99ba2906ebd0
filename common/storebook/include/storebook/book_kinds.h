// The one table of book kinds.  By extension: the run environment's type
// code, group and store letter, the reader's book type and player family,
// the own-format model's type, the audio-book engine's kind, which
// programs' scans know it and which store companion package it is.  By
// store letter: the extension a downloaded file is saved with and what each
// program does with the letter (the library's fallback among them).  Where the
// programs' rules differ the table keeps a column per program.  Paths may
// use "/" or "\" as separators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno {

// The run environment's type code of an extension; 0 for an unknown one.
using FileTypeCode = int32_t;

// 1 own formats, 2 image books, 3 EPUB, 4 PDF, 5 audio books, 0 other.
using FileTypeGroup = int32_t;
constexpr FileTypeGroup kImageBookGroup = 2;
constexpr FileTypeGroup kAudioBookGroup = 5;
constexpr FileTypeCode kBaudFileType = 22;

// The reader's book types: its own numbering of what its players open,
// unrelated to the run environment's type codes.
enum ReaderBookType : int32_t {
  kBookUnknown = 0,
  kBookText = 1,
  kBookQzx = 3,
  kBookQzb = 4,
  kBookQzz = 5,
  kBookQzp = 6,
  kBookBii = 7,
  kBookBbi = 8,
  kBookBpi = 9,
  kBookSwf = 10,
  kBookQzi = 14,
  kBookBpub = 18,
  kBookPpub = 19,
  kBookEpp = 20,
  kBookEpub = 21,
  kBookKpub = 22,
  kBookBpdf = 24,
  kBookPpdf = 25,
  kBookBaud = 27,
  kBookPaud = 28,
};

// The reader's players, one per family of book types.  A new family goes
// before kCount, which only counts them.
enum class PlayerFamily : uint8_t { kNone, kQzx, kEpub, kKpc, kPdf, kAudio, kCount };
inline constexpr size_t kPlayerFamilyCount = size_t(PlayerFamily::kCount);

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
  // The reader downloads a "/open:" address of these itself, without the
  // shelf's "/burl:" or "/iurl:" (any case).
  kReaderOpenAddress = 8,
  // The reader's copy to the e-reader takes these always, and
  // kDeviceCopyWhenAllowed ones when the book's player allows it (any case).
  kDeviceCopy = 16,
  kDeviceCopyWhenAllowed = 32,
};

// The packages the store delivers beside a PDF, KPC or audio book: they
// hold the book's metadata, and their extension tells a bought book from a
// rented one.
enum class Companion : uint8_t { None, Purchase, Rental };

struct BookKind {
  std::u16string_view extension;  // lower case, without the dot
  FileTypeCode code;              // 0: unknown to the run environment
  FileTypeGroup group;
  // The store letter the run environment files the extension under (older
  // own and image formats share the letter of their successor); 0: none.
  char16_t letter;
  ReaderBookType readerBookType;  // kBookUnknown: the reader opens no such file
  PlayerFamily player;            // the reader's player of the book type
  int32_t ownFormatType;          // the own-format book model's type; 0: none
  int32_t audioEngineKind;        // the audio-book engine's kind; 0: none
  uint8_t uses;                   // BookKindUse bits
  Companion companion;            // None: not a companion package
};

// The row of a file's extension (after the last "." of its name, compared
// without regard to case); null when there is none or it is unknown.
const BookKind* bookKindOfPath(std::u16string_view path);
// The same with the extension compared exactly (lower case only), as the
// bulk downloader's scan and the old-folder import list files.
const BookKind* bookKindOfPathExactly(std::u16string_view path);

// The extension, dot included, a companion package is saved with; empty for
// Companion::None.
std::u16string CompanionExtension(Companion companion);
// The companion package a path names (its extension in any case);
// Companion::None for any other file.
Companion CompanionOfPath(std::u16string_view path);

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
  // The library files the letter's books as another format than the
  // store's own packages.
  bool libraryOtherFormat;
  // The library lists books of the letter (the others are left out).
  bool libraryListed;
  // The letter whose volume the library takes when a volume is missing in
  // this one; 0: none (the search ends).
  char16_t libraryFallback;
};

// The store letters the programs name: own-format books and image books.
inline constexpr std::u16string_view kOwnFormatBookLetter = u"0";
inline constexpr std::u16string_view kImageBookLetter = u"1";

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

// The player family of a reader book type; kNone for a type no row has.
PlayerFamily PlayerFamilyOf(int32_t readerBookType);

FileTypeCode GetFileTypeCode(std::u16string_view path);
FileTypeGroup GetFileTypeGroup(std::u16string_view path);
FileTypeGroup FileTypeGroupOfCode(FileTypeCode code);
// The store's file-type letter of a code; empty for codes without one.
std::u16string FileTypeLetterOfCode(FileTypeCode code);
// The extension, dot included, that a downloaded book file of a store file
// type (one letter, any case) is saved with; empty for any other text.
std::u16string StoreFileExtension(std::u16string_view fileType);
// The letter of a file saved under its letter's own extension (any case);
// empty for any other (".qzp" among them).
std::u16string SavedFileLetter(std::u16string_view path);
// The letter of a file the shelf downloaded: its extension is, exactly, the
// one the shelf saves that letter's files under (".zip" for "C" too, which
// no reader opens); empty for any other.
std::u16string DownloadedFileLetter(std::u16string_view path);
// True for a store file type (exact letter) whose file is an audio book.
bool IsAudioBookLetter(std::u16string_view fileType);

// The shelf's label of a file type (any case); empty for an unknown one.
std::u16string_view ShelfFileTypeLabel(std::u16string_view fileType);
// The bulk downloader's label (exact letter); empty for an unknown one.
std::u16string_view BulkDownloaderKindLabel(std::u16string_view fileType);
// The program the shelf opens a file type (exact letter) with.
BookOpener ShelfOpenerOf(std::u16string_view fileType);
// The library's book-type code of a file type (any case); 0 for an unknown
// one.
int32_t LibraryBookTypeOf(std::u16string_view fileType);
// The library's columns of a file type: another format than the store's
// packages (exact letter), and listed (any case; an empty type counts as
// listed).
bool IsLibraryOtherFormat(std::u16string_view fileType);
bool IsLibraryListed(std::u16string_view fileType);
// The next file type the library tries when a volume is missing in
// `fileType` (any case); empty when the search ends there.
std::u16string_view LibraryFallbackOf(std::u16string_view fileType);

}  // namespace lumeno
