// The table of book kinds and the file-name helpers; see book_kinds.h.
#include "storebook/book_kinds.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace lumeno {
namespace {

using enum PlayerFamily;

// For extensions that the reader's keys, the bulk scan and the old-folder import all accept. Rows
// such as "qzb" and "epb", which only some of them accept, spell out their own bits.
constexpr uint8_t kStoreFile = kReaderKeys | kBulkDownloaderScan | kOldFolderImport;

// extension, type code, group, letter, reader book type, player,
// own-format type, audio-engine kind, uses, companion
constexpr BookKind kBookKinds[] = {
    {u"xml", 1, 0, 0, kBookText, kQzx, 2, 0, 0, Companion::None},
    {u"txt", 0, 0, 0, kBookText, kQzx, 1, 0, kDeviceCopy, Companion::None},
    {u"qzx", 0, 0, 0, kBookQzx, kQzx, 3, 0, 0, Companion::None},
    {u"qzz", 3, 1, 0, kBookQzz, kQzx, 5, 0, kOldFolderImport | kReaderOpenAddress | kDeviceCopy, Companion::None},
    {u"bpz", 0, 0, 0, kBookQzz, kQzx, 5, 0, 0, Companion::None},
    {u"qzb", 4, 1, u'0', kBookQzb, kQzx, 4, 0, kBulkDownloaderScan | kOldFolderImport | kDeviceCopyWhenAllowed,
     Companion::None},
    {u"qzp", 5, 1, u'0', kBookQzp, kQzx, 6, 0, kReaderOpenAddress | kDeviceCopy, Companion::None},
    {u"qzi", 6, 2, u'1', kBookQzi, kQzx, 0, 0, 0, Companion::None},
    {u"bbi", 7, 2, u'1', kBookBbi, kQzx, 8, 0, kBulkDownloaderScan | kOldFolderImport, Companion::None},
    {u"bii", 8, 2, u'1', kBookBii, kQzx, 7, 0, 0, Companion::None},
    {u"bpi", 9, 2, u'1', kBookBpi, kQzx, 9, 0, kReaderOpenAddress, Companion::None},
    {u"qzm", 10, 1, u'0', kBookQzb, kQzx, 4, 0, 0, Companion::None},
    {u"pdi", 11, 2, u'1', kBookBbi, kQzx, 8, 0, 0, Companion::None},
    {u"swf", 0, 0, 0, kBookSwf, kNone, 10, 0, 0, Companion::None},
    {u"epub", 12, 3, 0, kBookEpub, kEpub, 0, 0, 0, Companion::None},
    {u"epb", 13, 3, u'6', kBookUnknown, kNone, 0, 3, kBulkDownloaderScan, Companion::None},
    {u"epp", 14, 3, 0, kBookEpp, kEpub, 0, 4, kReaderOpenAddress, Companion::None},
    {u"kpub", 15, 3, u'9', kBookKpub, kKpc, 0, 7, kStoreFile, Companion::None},
    {u"bpub", 16, 3, u'A', kBookBpub, kEpub, 0, 5, kStoreFile, Companion::None},
    {u"ppub", 17, 3, 0, kBookPpub, kEpub, 0, 6, kReaderOpenAddress, Companion::None},
    {u"pdf", 18, 4, 0, kBookUnknown, kNone, 0, 0, 0, Companion::None},
    {u"bpdf", 19, 4, u'B', kBookBpdf, kPdf, 0, 8, kStoreFile, Companion::None},
    {u"ppdf", 20, 4, 0, kBookPpdf, kPdf, 0, 9, kReaderOpenAddress, Companion::None},
    {u"aud", 21, 5, 0, kBookUnknown, kNone, 0, 0, 0, Companion::None},
    {u"baud", 22, 5, u'D', kBookBaud, kAudio, 0, 10, kStoreFile, Companion::None},
    {u"paud", 23, 5, 0, kBookPaud, kAudio, 0, 11, 0, Companion::None},
    // The companion packages beside a book, which only the audio-book
    // engine tells apart.
    {u"hsc", 0, 0, 0, kBookUnknown, kNone, 0, 1, 0, Companion::Purchase},
    {u"hul", 0, 0, 0, kBookUnknown, kNone, 0, 2, 0, Companion::Rental},
};

// "C", an image pack, is a plain ZIP that no reader opens as a book; "5" and
// "4" are store types the shelf only labels.
// letter, saved extension, shelf label, bulk-downloader label, shelf opener,
// library book type, library: other format, listed, library fallback
constexpr StoreLetter kStoreLetters[] = {
    {u'0', u"qzb", u"epub", u"epub", BookOpener::Reader, 3, false, true, u'A'},
    {u'1', u"bbi", u"pdf", u"image", BookOpener::Reader, 7, false, true, 0},
    {u'6', u"epb", u"epub", u"", BookOpener::None, 12, false, true, 0},
    {u'9', u"kpub", u"epub", u"epub", BookOpener::Reader, 16, true, true, 0},
    {u'A', u"bpub", u"epub", u"epub", BookOpener::Reader, 14, true, true, u'B'},
    {u'B', u"bpdf", u"pdf", u"pdf", BookOpener::Reader, 18, true, true, u'1'},
    {u'C', u"zip", u"이미지팩", u"", BookOpener::None, 23, false, false, 0},
    {u'D', u"baud", u"mp3", u"mp3", BookOpener::AudioBookPlayer, 21, false, true, 0},
    {u'5', u"", u"zip", u"", BookOpener::None, 0, false, false, 0},
    {u'4', u"", u"wma", u"", BookOpener::None, 0, false, false, 0},
};

// Code 0 is shared by several rows, so without the early return it would find "txt", the first of
// them. The other codes occur once each, which a new row must keep true.
const BookKind* kindOfCode(FileTypeCode code) {
  if (code == 0) return nullptr;
  for (const BookKind& kind : kBookKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

// No row has an empty extension, so a name ending in "." finds nothing.
const BookKind* kindOfExtension(std::u16string_view extension) {
  for (const BookKind& kind : kBookKinds)
    if (equalsIgnoreCase(extension, kind.extension)) return &kind;
  return nullptr;
}

// The table's letters are digits and capitals, so raising the case of the input is enough. The
// view of the local `upper` ends with the call; what comes back points into the table.
const StoreLetter* storeLetterIgnoringCase(std::u16string_view letter) {
  if (letter.size() != 1) return nullptr;
  const char16_t upper = asciiToUpper(letter[0]);
  return storeLetter(std::u16string_view(&upper, 1));
}

}  // namespace

// The dot is looked for in the last segment only, so a folder such as "a.b" does not lend its
// extension to a file without one.
const BookKind* bookKindOfPath(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string_view::npos ? nullptr : kindOfExtension(name.substr(dot + 1));
}

std::u16string CompanionExtension(Companion companion) {
  // Ordinary book rows carry Companion::None too, so without this check the loop would stop at the
  // first row and return ".xml".
  if (companion == Companion::None) return {};
  for (const BookKind& kind : kBookKinds)
    if (kind.companion == companion) return u"." + std::u16string(kind.extension);
  return {};
}

Companion CompanionOfPath(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  return kind ? kind->companion : Companion::None;
}

const BookKind* bookKindOfPathExactly(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  // The lookup has already matched the text after the last dot in any case, so comparing the
  // path's end with the lower-case spelling settles it: "a.bpub" passes and "a.BPUB" gives null.
  return kind && path.ends_with(kind->extension) ? kind : nullptr;
}

// The result points into a constant table, so it and the views in its row stay valid for the whole
// run.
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
  // Returns `path`, not `name`. The RunEnvironment reading measures this result, so cutting the
  // folders here would change which names it splits.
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

// Several rows can share a book type, as "qzb" and "qzm" do. The first match is enough only
// because such rows name the same player. kNone also comes back for kBookSwf, whose row has no
// player.
PlayerFamily PlayerFamilyOf(int32_t readerBookType) {
  for (const BookKind& kind : kBookKinds)
    if (readerBookType != kBookUnknown && kind.readerBookType == readerBookType) return kind.player;
  return kNone;
}

FileTypeCode GetFileTypeCode(std::u16string_view path) {
  std::u16string extension = ExtractFileExt(path);
  // The table stores extensions without the dot. When the name has no dot the whole input is
  // looked up, so a bare "bpub" gives 16 here while bookKindOfPath returns null.
  if (extension.starts_with(u'.')) extension.erase(0, 1);
  const BookKind* kind = kindOfExtension(extension);
  return kind ? kind->code : 0;
}

FileTypeGroup FileTypeGroupOfCode(FileTypeCode code) {
  const BookKind* kind = kindOfCode(code);
  return kind ? kind->group : 0;
}

// Goes through the type code, so an extension with code 0 ends up in group 0 whatever its row
// says; the rows with code 0 hold group 0 to match.
FileTypeGroup GetFileTypeGroup(std::u16string_view path) { return FileTypeGroupOfCode(GetFileTypeCode(path)); }

std::u16string FileTypeLetterOfCode(FileTypeCode code) {
  const BookKind* kind = kindOfCode(code);
  // Older formats answer with their successor's letter: code 10 ("qzm") gives "0". Code 14 ("epp")
  // has a row but no letter, so the result is empty.
  return kind && kind->letter ? std::u16string(1, kind->letter) : std::u16string();
}

std::u16string StoreFileExtension(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  // "a" gives ".bpub". Letters "5" and "4" have a row without an extension, and the emptiness
  // check keeps them from returning a lone ".".
  return row && !row->savedExtension.empty() ? u"." + std::u16string(row->savedExtension) : std::u16string();
}

std::u16string SavedFileLetter(std::u16string_view path) {
  const BookKind* kind = bookKindOfPath(path);
  if (!kind || !kind->letter) return {};
  const StoreLetter* row = storeLetter(std::u16string_view(&kind->letter, 1));
  // Comparing the two tables drops extensions that merely share a letter: "qzp" has letter "0",
  // but that letter saves as "qzb", so the result is empty.
  return row && row->savedExtension == kind->extension ? std::u16string(1, kind->letter) : std::u16string();
}

std::u16string DownloadedFileLetter(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  // Searches the letter table because "zip" has no row among the book kinds. Rows with an empty
  // extension are skipped, or a name ending in "." would be taken for letter "5".
  for (const StoreLetter& row : kStoreLetters)
    if (!row.savedExtension.empty() && name.substr(dot + 1) == row.savedExtension) return std::u16string(1, row.letter);
  return {};
}

bool IsAudioBookLetter(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  // Goes from letter to saved extension to group: "D" gives "baud", group 5. "C" ends with null,
  // as "zip" is not a book kind, and so do "5" and "4" with their empty extensions.
  const BookKind* kind = row ? kindOfExtension(row->savedExtension) : nullptr;
  return kind && kind->group == kAudioBookGroup;
}

std::u16string_view ShelfFileTypeLabel(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row ? row->shelfLabel : std::u16string_view();
}

std::u16string_view BulkDownloaderKindLabel(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  // An empty label does not prove the letter unknown: "6" has a row whose label here is blank.
  // Lower case finds no row, so "a" is blank here but "epub" in ShelfFileTypeLabel.
  return row ? row->bulkDownloaderLabel : std::u16string_view();
}

BookOpener ShelfOpenerOf(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  // None covers both an unknown letter and a known one the shelf does not open, such as "C".
  return row ? row->shelfOpener : BookOpener::None;
}

int32_t LibraryBookTypeOf(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row ? row->libraryBookType : 0;
}

bool IsLibraryOtherFormat(std::u16string_view fileType) {
  const StoreLetter* row = storeLetter(fileType);
  return row && row->libraryOtherFormat;
}

bool IsLibraryListed(std::u16string_view fileType) {
  // Must come before the lookup, which returns null for an empty text and would leave such books
  // out of the list.
  if (fileType.empty()) return true;
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  return row && row->libraryListed;
}

std::u16string_view LibraryFallbackOf(std::u16string_view fileType) {
  const StoreLetter* row = storeLetterIgnoringCase(fileType);
  // The view covers the field inside the table, so it outlives the call. Followed step by step,
  // the letters run "0", "A", "B", "1" and then stop; a new fallback must not lead back to an
  // earlier letter, or following them would not end.
  return row && row->libraryFallback ? std::u16string_view(&row->libraryFallback, 1) : std::u16string_view();
}

}  // namespace lumeno
