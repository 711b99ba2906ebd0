// The record of a shelf's delete under way, kept beside the library's files
// from before its books' rows are committed until its rows and files are
// gone.  A program killed in between leaves it, and the shelf's next start
// finishes the delete from it (Shelvane::finishInterruptedBookshelfDeletes):
// the books' rows, the shelf's row and the files are three steps that no
// one transaction spans.
//
// One file per shelf, "bookshelf-delete-<shelf id>", written whole or not
// at all (a temporary beside it, synced, renamed over it, the folder
// synced), so a kill never leaves half a record.  A record that does not
// read all the same (another hand, a failing disk) is given up: nothing is
// deleted for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace library_files {

struct BookshelfDeleteRecord {
  int32_t shelfId = 0;
  // The shelf's row goes only while it still has this name: an id that a
  // rebuilt shelves' file gave another shelf is never taken for it.
  std::u16string shelfName;
  // The download rows the delete removes, all in one transaction: while
  // any of them stands, that transaction never committed.
  std::vector<int32_t> downloadIds;
  // The files the delete removes once those rows are gone.
  std::vector<std::filesystem::path> files;
};

// False when the record could not be written (the cause noted as an SQLite
// failure of the disk, so the person is told it as a write of the library).
bool writeBookshelfDeleteRecord(const BookshelfDeleteRecord& record);
void removeBookshelfDeleteRecord(int32_t shelfId);

struct LeftBookshelfDeletes {
  std::vector<BookshelfDeleteRecord> records;
  // Records that do not read, to be given up.
  std::vector<std::filesystem::path> unreadable;
};
// The records left in the library folder, with the temporaries a writer
// killed before its rename left removed.
LeftBookshelfDeletes leftBookshelfDeletes();
// Removes a record that did not read.
void giveUpBookshelfDeleteRecord(const std::filesystem::path& record);

}  // namespace library_files
