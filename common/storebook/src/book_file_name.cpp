// Reading and writing store book file names; see book_file_name.h.
#include "storebook/book_file_name.h"

#include <algorithm>

#include "platform/paths.h"
#include "storebook/book_kinds.h"

namespace lumeno {
namespace {

// These come to 6 + 3 = 9 and 9 + 2 = 11. They must stay different, since splitStem tells the two
// forms apart by length. A 9-character stem may also be a bare book number, which is why some
// readings ask for the "se" prefix.
constexpr size_t kSerialStemLength = kSerialNumberLength + kSerialVolumeLength;
constexpr size_t kBookStemLength = kBookNumberLength + kBookVolumeLength;

// Splits a stem of one of the two lengths; `serialNeedsPrefix` asks that a
// 9-character stem be a serial number.  False (nothing set) otherwise.
bool splitStem(std::u16string_view stem, bool serialNeedsPrefix, BookFileName& name) {
  size_t numberLength = 0;
  if (stem.size() == kBookStemLength) numberLength = kBookNumberLength;
  else if (stem.size() == kSerialStemLength && (!serialNeedsPrefix || isSerialNumber(stem)))
    numberLength = kSerialNumberLength;
  else return false;
  // Both assignments copy, so `stem` may view a temporary string. "se0012007" gives "se0012" and
  // "007"; "12345678901" gives "123456789" and "01".
  name.number = stem.substr(0, numberLength);
  name.volume = stem.substr(numberLength);
  return true;
}

// The name without folders split at its last "."; no extension: npos.
struct NameParts {
  // A view into the caller's path, valid only as long as that text is.
  std::u16string_view stem;
  size_t dot;
};
NameParts nameParts(std::u16string_view path) {
  const std::u16string_view name = lastPathSegment(path);
  const size_t dot = name.rfind(u'.');
  return {dot == std::u16string_view::npos ? name : name.substr(0, dot), dot};
}

}  // namespace

bool isSerialNumber(std::u16string_view number) { return number.starts_with(u"se"); }

std::u16string BookFileName::format() const { return number + volume + StoreFileExtension(letter); }

BookFileName parseBookFileName(std::u16string_view path, NameReading reading) {
  BookFileName name;
  switch (reading) {
    case NameReading::RunEnvironment:
      name.letter = FileTypeLetterOfCode(GetFileTypeCode(path));
      // The letter stays even when this split fails. Without a "." the base name is the whole
      // path, so "12345678901" splits but "a/12345678901", with 13 characters, does not.
      splitStem(ExtractFileBaseName(path), true, name);
      break;
    case NameReading::Reader: {
      const NameParts parts = nameParts(path);
      if (parts.dot == std::u16string_view::npos) break;
      const BookKind* kind = bookKindOfPath(path);
      // Each row marked kReaderKeys needs a letter; with 0 this would make a one-character string
      // holding U+0000 instead of an empty one.
      if (kind && (kind->uses & kReaderKeys)) name.letter = std::u16string(1, kind->letter);
      splitStem(parts.stem, false, name);
      break;
    }
    case NameReading::BulkDownloader: {
      const BookKind* kind = bookKindOfPathExactly(path);
      if (!kind || !(kind->uses & kBulkDownloaderScan)) break;
      // Unlike the reader's rule, the letter depends on the split: "book.bpub" leaves all three
      // fields empty.
      if (splitStem(nameParts(path).stem, false, name)) name.letter = std::u16string(1, kind->letter);
      break;
    }
    case NameReading::OldFolderImport: {
      const std::u16string_view title = nameParts(path).stem;
      name.letter = SavedFileLetter(path);
      if (title.size() == kSerialStemLength && isSerialNumber(title)) {
        splitStem(title, true, name);
      } else {
        name.number = title.substr(0, std::min(kBookNumberLength, title.size()));
        // The size check keeps `substr` from throwing when the title is shorter than 9 characters.
        // A 10-character title leaves a volume of one character.
        if (title.size() > kBookNumberLength) name.volume = title.substr(kBookNumberLength, kBookVolumeLength);
      }
      break;
    }
    case NameReading::ImageBook: {
      const std::u16string_view stem = nameParts(path).stem;
      if (stem.size() < kBookStemLength) break;
      name.number = stem.substr(0, kBookNumberLength);
      name.volume = stem.substr(kBookNumberLength, kBookVolumeLength);
      break;
    }
    case NameReading::NeighbourVolumes: {
      const std::u16string_view stem = nameParts(path).stem;
      const bool serial = isSerialNumber(stem);
      const size_t numberLength = serial ? kSerialNumberLength : kBookNumberLength;
      const size_t volumeLength = serial ? kSerialVolumeLength : kBookVolumeLength;
      // Keeps number and volume from overlapping and the subtraction below from wrapping around.
      if (stem.size() < numberLength + volumeLength) break;
      name.number = stem.substr(0, numberLength);
      // Counted from the end, so text between the two is skipped: "123456789_01" gives "123456789"
      // and "01".
      name.volume = stem.substr(stem.size() - volumeLength);
      break;
    }
  }
  return name;
}

std::u16string stemOfDownloadKey(std::u16string_view key) {
  // Dropping the letter: "se0012007A" gives "se0012007" and "12345678901A" gives "12345678901".
  const size_t length = isSerialNumber(key) ? kSerialStemLength : kBookStemLength;
  return std::u16string(key.substr(0, std::min(length, key.size())));
}

}  // namespace lumeno
