// What a store book file's name says.  A downloaded book file is named after
// its number and volume run together, followed by the extension of its store
// file type: a serial's volume is a 6-character serial number beginning with
// "se" and a 3-character volume ("se0012007.bpub"), any other book a
// 9-character book number and a 2-character volume ("12345678901.qzb").
//
// The programs read names by rules of their own that differ on purpose at
// the edges (a 9-character stem without "se", letter case, which extensions
// count); each rule is one `NameReading` here, so the lengths and the serial
// prefix are written once.
#pragma once

#include <string>
#include <string_view>

namespace lumeno {

inline constexpr size_t kSerialNumberLength = 6;
inline constexpr size_t kSerialVolumeLength = 3;
inline constexpr size_t kBookNumberLength = 9;
inline constexpr size_t kBookVolumeLength = 2;

// True for a serial number: one that begins with "se" (exactly).
bool isSerialNumber(std::u16string_view number);

enum class NameReading {
  // The run environment (the shelf, the launcher, the audio-book player):
  // the base name (ExtractFileBaseName) of 11 characters is 9 + 2, of 9
  // characters beginning with "se" 6 + 3; the letter is that of the type
  // code (FileTypeLetterOfCode).
  RunEnvironment,
  // The reader: a name without "." says nothing; a stem of 11 characters is
  // 9 + 2, of 9 characters 6 + 3 whatever they are; the letter only for
  // ".bpub", ".kpub", ".bpdf" and ".baud" (any case).
  Reader,
  // The bulk downloader: only the names its scan counts (kBulkDownloaderScan,
  // case-sensitive) say anything; stems by length as the reader's; a stem
  // of any other length leaves the letter empty too.
  BulkDownloader,
  // The shelf's import of old book folders: a title of 9 characters
  // beginning with "se" is 6 + 3; any other title gives its first 9
  // characters and the (up to) 2 after them; the letter by SavedFileLetter.
  OldFolderImport,
  // The image-book model: a stem of at least 11 characters gives its first
  // 9 and the 2 after them; no letter.
  ImageBook,
  // A volume's neighbours (the audio-book player) and the own-format
  // player's name number: a stem beginning with "se" gives its first 6 and
  // its last 3, any other its first 9 and its last 2, when it is that long;
  // no letter.
  NeighbourVolumes,
};

struct BookFileName {
  std::u16string number;  // book number or serial number
  std::u16string volume;
  std::u16string letter;  // the store's file-type letter; may be empty

  // A serial's volume: a serial number and a 3-character volume.
  bool isSerial() const { return volume.size() == kSerialVolumeLength && isSerialNumber(number); }

  // The name the store gives the file: number, volume and the extension
  // the letter's files are saved with (none for a letter without one).
  std::u16string format() const;
};

// `path` may carry folders ("/" or "\").
BookFileName parseBookFileName(std::u16string_view path, NameReading reading);

// The file stem of a download key (number, volume and letter run
// together): its first 9 characters for a serial, else its first 11; a key
// not longer than that whole.
std::u16string stemOfDownloadKey(std::u16string_view key);

}  // namespace lumeno
