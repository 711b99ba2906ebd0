// A book file's notes as a reader's list hands them on: for each row only
// the columns a reading note carries across the library boundary, with
// every text kept in one buffer the list shares.  A list of 100,000 notes
// is then a few growing allocations, not a counted record and a dozen
// texts for each row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row of the list; its texts stay valid until the list changes.
struct NoteFields {
  int32_t id = 0;
  int32_t infoType = 0;
  int64_t markTime = 0;
  std::u16string_view content;
  int32_t markPosition = 0;
  int32_t markPositionEnd = 0;
  std::u16string_view markProgress;
  std::u16string_view markString;
  int32_t color = 0;
  std::u16string_view memo;
};

class NoteList {
 public:
  // Appends a row, copying its texts.
  void add(const NoteFields& note);
  NoteFields operator[](std::size_t index) const;
  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // The stored notes could not be read (another program holds the file, a
  // disk error): the list holds none of them, which says nothing of whether
  // there are any.
  void markStoredUnread() { storedUnread_ = true; }
  bool storedUnread() const { return storedUnread_; }

 private:
  // A text as its place in the shared buffer, which moves as it grows.
  struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  struct Row {
    int32_t id;
    int32_t infoType;
    int64_t markTime;
    int32_t markPosition;
    int32_t markPositionEnd;
    int32_t color;
    Span content, markProgress, markString, memo;
  };
  Span keep(std::u16string_view text);
  std::u16string_view textOf(Span span) const { return std::u16string_view(texts_).substr(span.offset, span.length); }

  std::vector<Row> rows_;
  std::u16string texts_;
  bool storedUnread_ = false;
};
