// Weighing an archive's central directory from its end records; see
// directory_budget.h.
#include "unzip/directory_budget.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

namespace lumeno::unzip {
namespace {

// The end record (22 bytes and a comment of up to 65535), the ZIP64 end
// locator just before it (20 bytes) and the ZIP64 end record (56 bytes).
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr size_t kEndLength = 22;
constexpr size_t kLocatorLength = 20;
constexpr size_t kEnd64Length = 56;
constexpr size_t kTailWindow = kLocatorLength + kEndLength + 65535;
// A central directory record without name, extra field or comment.
constexpr uint64_t kSmallestMemberRecord = 46;

// libzip's records of a member (entry, directory entry, name string, name
// hash entry, with their allocation headers) and a reader's (a map node
// with its key and entry record), and the directory's bytes twice over
// (libzip's names and the buffer it reads them through; ours in UTF-16
// come with the records).  Measured on the 64-bit build: an archive of a
// million members named "OEBPS/chapter123456.xhtml" held 484 MB open, which
// this counts as 526 MB.
constexpr uint64_t kMemberRecordBytes = 384;
constexpr uint64_t kDirectoryCopies = 2;

uint64_t little(std::span<const uint8_t> bytes, size_t at, size_t length) {
  uint64_t value = 0;
  for (size_t i = length; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

struct OpenSource {
  explicit OpenSource(zip_source_t* source) : source(source), open(zip_source_open(source) == 0) {}
  ~OpenSource() {
    if (open) zip_source_close(source);
  }
  // Reads `into` whole from `offset` (from the end when negative).
  bool read(int64_t offset, std::span<uint8_t> into) const {
    return zip_source_seek(source, offset, offset < 0 ? SEEK_END : SEEK_SET) == 0 &&
           zip_source_read(source, into.data(), into.size()) == zip_int64_t(into.size());
  }
  zip_source_t* source;
  bool open;
};

}  // namespace

uint64_t directoryMemory(const DirectorySize& directory) {
  uint64_t records = 0, copies = 0, total = 0;
  if (__builtin_mul_overflow(directory.members, kMemberRecordBytes, &records) ||
      __builtin_mul_overflow(directory.bytes, kDirectoryCopies, &copies) ||
      __builtin_add_overflow(records, copies, &total))
    return UINT64_MAX;
  return total;
}

DirectoryVerdict weighDirectory(zip_source_t* source) {
  const OpenSource open(source);
  zip_stat_t stat;
  if (!open.open || zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return DirectoryVerdict::Fits;
  const size_t window = size_t(std::min<uint64_t>(stat.size, kTailWindow));
  std::vector<uint8_t> tail(window);
  if (window < kEndLength || !open.read(-int64_t(window), tail)) return DirectoryVerdict::Fits;

  // Only ZIP64 records are weighed: an end record of 16-bit counts lists
  // at most 65535 members, a directory of what the file holds.
  DirectoryVerdict verdict = DirectoryVerdict::Fits;
  std::vector<uint8_t> record(kEnd64Length);
  for (size_t at = window - kEndLength + 1; at-- > kLocatorLength;) {
    // Nearly every byte of the window is member data: the byte alone tells
    // it is no signature's first, so an open reads no four bytes at each.
    if (tail[at] != uint8_t(kEndSignature) || little(tail, at, 4) != kEndSignature ||
        little(tail, at - kLocatorLength, 4) != kEnd64LocatorSignature)
      continue;
    const uint64_t end64 = little(tail, at - kLocatorLength + 8, 8);
    if (stat.size < kEnd64Length || end64 > stat.size - kEnd64Length || !open.read(int64_t(end64), record) ||
        little(record, 0, 4) != kEnd64Signature)
      continue;
    const DirectorySize directory{little(record, 32, 8), little(record, 40, 8)};
    const bool possible = directory.members <= directory.bytes / kSmallestMemberRecord && directory.bytes <= end64;
    if (possible && directoryMemory(directory) > kDirectoryBudget)
      verdict = DirectoryVerdict::TooLarge;
    else if (!possible && verdict == DirectoryVerdict::Fits)
      verdict = DirectoryVerdict::Unreadable;
  }
  return verdict;
}

}  // namespace lumeno::unzip
