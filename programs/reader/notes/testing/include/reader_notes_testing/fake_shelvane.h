// An in-memory library behind a real `Shelvane_Tag` table, for the tests of
// the note context and the note dialogs.  The notes live in a store object
// that outlives the tables made from it, so a test can close a book and open
// it again; the store refuses what the library refuses (a bookmark at a
// stored place, a highlight or memo overlapping a stored one in the same
// content file) and records every call by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shelvane/shelvane.h"

namespace Qorin::fakes {

class FakeShelvaneStore {
 public:
  // A new table over this store; released through its own release entry.
  Shelvane_Tag* NewTable();

  std::vector<ShelvaneReadInfo> notes;          // bookmarks, highlights, memos
  std::optional<ShelvaneReadInfo> lastPosition;  // the local reading position
  std::optional<ShelvaneReadInfo> serverPosition;
  std::u16string bookUser;                       // answered by findBookUser
  std::u16string memberNumber;                   // set by setMemberNum
  std::vector<std::string> calls;
  int lastPositionReads = 0;  // getLastPosition calls
  int liveTables = 0;
};

// A record filled in for a test's rows.
ShelvaneReadInfo MakeRecord(int32_t kind, std::u16string_view content, int32_t from, int32_t to,
                            std::u16string_view text = {}, std::u16string_view memo = {});

}  // namespace Qorin::fakes
