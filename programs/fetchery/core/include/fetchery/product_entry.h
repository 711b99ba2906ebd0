// One line of the product list: the store's record, the book's store
// numbers, its kind label and shown title, and where its local copy lies.
// Also what follows from an entry: its download key (the product's identity
// in the store's lists), the path of its book file, the file stem a device
// copy looks for, and the list's sort order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "drusk/drusk.h"
#include "fetchery/local_books.h"

namespace lumeno::fetchery {

struct ProductEntry {
  DruskProductRecord record{};
  std::u16string folder;  // of the local copy; empty when none was found
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string kind;
  std::u16string title;

  bool hasLocalCopy() const { return !folder.empty(); }
};

// The text of a record field up to its terminator.
template <size_t width>
std::u16string fieldText(const char16_t (&field)[width]) {
  size_t length = 0;
  while (length < width && field[length]) ++length;
  return std::u16string(field, length);
}

ProductEntry makeProductEntry(const DruskProductRecord& record);
// The title; "-" and the subtitle when there is one; "-", the episode
// count and "화-" (when above 0) and the episode's name when there is one.
std::u16string displayTitle(const DruskProductRecord& record);

// Book number, volume and file type run together: the product's identity,
// which does not move when the store's list changes.
std::u16string downloadKey(const ProductEntry& entry);
std::u16string downloadKey(const DruskProductRecord& record);

// Marks the entry with the first file in scan order whose store numbers and
// file type are the entry's; true when one was found.
bool findLocalCopy(const std::vector<LocalBookFile>& files, ProductEntry& entry);
// The local copy's book file: folder, book number, volume and the file
// type's extension; empty without a local copy.
std::u16string bookPath(const ProductEntry& entry);

// Sort columns of the list.
enum SortColumn { kColumnOrderTime, kColumnTitle, kColumnKind, kColumnAuthor, kColumnDone };
// Negative, 0 or positive as a sorts before, with or after b.
int compareEntries(const ProductEntry& a, const ProductEntry& b, int column, bool ascending);

}  // namespace lumeno::fetchery
