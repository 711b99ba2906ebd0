// The bookmarks of an own-format book: records kept in the "BookMark" /
// "Data" value of the book's reading-position file, each
// "<object count>,<first object>,<page>,<text>;", parsed into QzxBookmark
// and saved again after every change.  A bookmark is named by its index in
// the list wherever it travels (the bookmark list window, GoTo), never by
// an address.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "reader_xml/read_info_file.h"

namespace Qorin {

struct QzxBookmark {
  int32_t objectCount = 0;  // objects of the book when the bookmark was made; 0 in records without object data
  int32_t firstObject = 0;  // the bookmarked page's first object (image books: its paper page's anchor)
  int32_t page = 0;         // text page, or the image book's page number
  std::u16string text;      // up to 32 objects of text, without "," or ";"
};

// One record parsed: white space trimmed, three numbers before the first
// three commas (0 when empty), the rest the text (empty when fewer than two
// characters follow the third comma; the whole record when it has fewer
// than three commas).
QzxBookmark ParseQzxBookmark(std::u16string_view record);
// The record of a bookmark, without its ";".
std::u16string FormatQzxBookmark(const QzxBookmark& bookmark);
// A page's text as a bookmark stores it: "," and ";" become spaces, as do
// control characters, which would break the file's lines.
std::u16string BookmarkText(std::u16string_view text);

class QzxBookmarkList {
 public:
  // At most this many bookmarks per book.
  static constexpr int32_t kLimit = 40;

  enum AddResult : int32_t { kAdded = 1, kNotAdded = 0, kFull = -1, kDuplicate = -2 };

  // Reads the records of `file` (not owned; it must outlive the list and be
  // loaded).  Records end at ";"; a first ";" at position 3 or less gives
  // no bookmarks at all.
  void Load(ReadInfoFile* file);
  void Clear();
  AddResult Add(std::u16string_view record);
  // Removes the bookmark at `index`; false when there is none.
  bool Remove(int32_t index);
  // Writes every record into the file and saves it; false when the file
  // could not be written (the list is kept, and the earlier file whole).
  bool Save();
  // Whether the last save, the one of the last change, failed.
  bool SaveFailed() const { return saveFailed_; }

  int32_t Count() const { return int32_t(bookmarks_.size()); }
  const std::vector<QzxBookmark>& Bookmarks() const { return bookmarks_; }
  QzxBookmark& At(int32_t index) { return bookmarks_.at(size_t(index)); }
  bool HasFile() const { return file_ != nullptr; }
  // The reading-position file the list saves into; empty without one.
  std::filesystem::path FilePath() const { return file_ ? file_->Path() : std::filesystem::path(); }

 private:
  ReadInfoFile* file_ = nullptr;
  std::u16string data_;  // the "Data" value as last read or saved
  std::vector<QzxBookmark> bookmarks_;
  bool saveFailed_ = false;
};

}  // namespace Qorin
