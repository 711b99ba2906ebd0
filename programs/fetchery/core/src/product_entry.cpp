// The product list's lines (see product_entry.h).
#include "fetchery/product_entry.h"

#include "platform/paths.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno::fetchery {
namespace {

// Turns catalogue records into rows for display, ties each row to its book file on disk and orders
// rows by column. A row's book number, split number and file type form the key that finds its
// file; the folder found that way then feeds the book's path. Comparisons give a negative, zero or
// positive result, as a sort expects.
int compareText(const std::u16string& a, const std::u16string& b) { return a.compare(b) < 0 ? -1 : a == b ? 0 : 1; }

// Title and subtitle in the given direction; equal ones by episode count,
// always ascending, so episodes keep their order either way.
int compareTitles(const ProductEntry& a, const ProductEntry& b, int direction) {
  // The two texts are joined with no separator, so "ab" with "c" ties with "a" with "bc" and the
  // episode count decides.
  const int byTitle = compareText(fieldText(a.record.title) + fieldText(a.record.subtitle),
                                  fieldText(b.record.title) + fieldText(b.record.subtitle));
  if (byTitle != 0) return byTitle * direction;
  // Gives -1, 0 or 1 without subtracting the counts: 3 against 5 is 0 - 1 = -1.
  return (a.record.serialCount > b.record.serialCount) - (a.record.serialCount < b.record.serialCount);
}

}  // namespace

ProductEntry makeProductEntry(const DruskProductRecord& record) {
  ProductEntry entry;
  entry.record = record;
  entry.bookNum = fieldText(record.bookNum);
  entry.splitNum = fieldText(record.splitNum);
  entry.fileType = fieldText(record.fileType);
  entry.kind = std::u16string(BulkDownloaderKindLabel(entry.fileType));
  entry.title = displayTitle(record);
  return entry;
}

// Title T, subtitle S, episode name E and count 3 give "T-S-3화-E"; with count 0 it is "T-S-E".
// Without an episode name the count is not shown.
std::u16string displayTitle(const DruskProductRecord& record) {
  std::u16string title = fieldText(record.title);
  const std::u16string subtitle = fieldText(record.subtitle);
  if (!subtitle.empty()) title += u"-" + subtitle;
  const std::u16string episode = fieldText(record.name);
  if (!episode.empty()) {
    title += u"-";
    if (record.serialCount > 0) {
      const std::string count = std::to_string(record.serialCount);
      title += std::u16string(count.begin(), count.end()) + u"화-";
    }
    title += episode;
  }
  return title;
}

// Must join the same parts in the same order as the record overload below, or an entry and its
// record would have different keys.
std::u16string downloadKey(const ProductEntry& entry) { return entry.bookNum + entry.splitNum + entry.fileType; }

std::u16string downloadKey(const DruskProductRecord& record) {
  return fieldText(record.bookNum) + fieldText(record.splitNum) + fieldText(record.fileType);
}

bool findLocalCopy(const std::vector<LocalBookFile>& files, ProductEntry& entry) {
  // Cleared first, so a search without a match leaves no folder from an earlier one.
  entry.folder.clear();
  const std::u16string key = downloadKey(entry);
  for (const auto& file : files) {
    if (!file.fileType.empty() && file.bookNum + file.splitNum + file.fileType == key) {
      entry.folder = file.folder;
      return true;
    }
  }
  return false;
}

std::u16string bookPath(const ProductEntry& entry) {
  if (!entry.hasLocalCopy()) return {};
  return joinPath(entry.folder, BookFileName{entry.bookNum, entry.splitNum, entry.fileType}.format());
}

int compareEntries(const ProductEntry& a, const ProductEntry& b, int column, bool ascending) {
  const int direction = ascending ? 1 : -1;
  int result = 0;
  switch (column) {
    case kColumnOrderTime:
      return compareText(fieldText(a.record.orderTime), fieldText(b.record.orderTime)) * direction;
    case kColumnTitle:
      return compareTitles(a, b, direction);
    case kColumnKind:
      result = compareText(a.kind, b.kind);
      break;
    case kColumnAuthor:
      result = compareText(fieldText(a.record.author), fieldText(b.record.author));
      break;
    case kColumnDone:
      // False minus true is -1, so ascending order puts books without a local copy first.
      result = int(a.hasLocalCopy()) - int(b.hasLocalCopy());
      break;
    default:
      return 0;
  }
  // compareTitles has already applied the direction, so its result is not multiplied again.
  return result != 0 ? result * direction : compareTitles(a, b, direction);
}

}  // namespace lumeno::fetchery
