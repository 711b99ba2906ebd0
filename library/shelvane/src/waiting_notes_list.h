// A book's note list as it shows once the changes still waiting for the
// notes file (kept_note_changes.h) are written: the stored notes a waiting
// delete names are left out, a waiting colour or memo shows on the notes
// it names, and waiting adds come last, each with the changes kept after
// it.  The changes are taken one at a time, in the order made, as the kept
// file is read; the notes are indexed by the content file and the place
// they start at, so a change finds the notes it names without looking at
// the others, and a list costs its notes plus the changes (and the notes
// each change names), never their product.  Only what the list shows is
// held: no change is kept whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/note_list.h"
#include "note_change.h"

namespace lumeno::shelvane {

class WaitingNotesList {
 public:
  // `listed`: whether a waiting add belongs in this list.
  WaitingNotesList(NoteList stored, std::function<bool(const ShelvaneReadInfo&)> listed);

  // The next waiting change of the book, in the order made; places are
  // in no list.
  void take(const NoteChange& change);
  // The list as it shows.
  NoteList shown() &&;

 private:
  // A note of the list: stored, or a waiting add, and what the changes
  // taken after it made of it.
  struct Entry {
    bool added;
    size_t row;  // in stored_ or added_
    int32_t color;
    bool memoChanged = false;
    size_t memoAt = 0, memoLength = 0;  // in memos_
    bool gone = false;
  };
  // The notes of one content file of one family (bookmarks, by their
  // place; highlights and memos, by the lower of their two ends).
  struct Family {
    std::multimap<int32_t, size_t> byStart;
    int64_t longest = 0;  // the longest note's span
  };
  NoteFields fieldsOf(const Entry& entry) const;
  void index(size_t entry);
  // Calls `apply` with each entry the change names (db/named_notes.h).
  void forEachNamed(const NoteChange& change, const std::function<void(Entry&)>& apply);

  NoteList stored_;
  NoteList added_;
  std::function<bool(const ShelvaneReadInfo&)> listed_;
  std::vector<Entry> entries_;
  std::u16string memos_;
  bool changed_ = false;
  // By (whether bookmarks, content file).
  std::map<std::pair<bool, std::u16string>, Family> families_;
};

}  // namespace lumeno::shelvane
