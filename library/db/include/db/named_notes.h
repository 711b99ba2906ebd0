// Which notes a note change names: the one rule the library's writes, the
// lists shown while changes wait for the notes file and the reader's page
// all apply, so that a delete, a colour or a memo change takes away or
// changes the same notes wherever it is looked at.
//
// A change first covers the notes of its family at its place:
// - a bookmark change covers the bookmarks at its place, or inside its
//   range [place, end) when it has an end (a page's bookmarks); without a
//   content file it covers the place in any content file;
// - a highlight or memo change covers the highlights and memos of its
//   content file whose range overlaps its own: holding its start, holding
//   its end, or lying inside it (one that ends exactly at its end lies
//   inside).
// Of those it names:
// - for a bookmark, every one: the page's button takes away every
//   bookmark the page shows;
// - for a highlight or memo, the one the person chose, never the others
//   its range overlaps (those come from another device's notes or an older
//   library, and are someone's own): the note of the change's id, where
//   the change has one (none once that note is gone); else the first of
//   exactly its range; else the first it covers.
// "First" is in row order, the order the notes were added: by id, and a
// note still waiting to be added after every stored one.  Places are the
// stored positions, in one content file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The part of a note or change the rule looks at.
struct NoteSpan {
  // A note's row id; a change's, the id of the note the person chose (0:
  // not known, or a note not stored yet).
  int32_t id = 0;
  int32_t infoType = 0;
  std::u16string_view content;
  int32_t markPosition = 0;
  int32_t markPositionEnd = 0;
};

// Whether `change` covers `note`.
bool changeCoversNote(const NoteSpan& change, const NoteSpan& note);

// Which of `covered` (notes the change covers, in row order) the change
// names, by their index there, in that order.
std::vector<size_t> namedAmongCovered(const NoteSpan& change, std::span<const NoteSpan> covered);
