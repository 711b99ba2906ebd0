// Which notes a note change names: the one rule the library's writes, the
// lists shown while changes wait for the notes file and the reader's page
// all apply, so that a delete, a colour or a memo change takes away or
// changes the same notes wherever it is looked at.
//
// A change names every note of its family that it covers, never only the
// first one found:
// - a bookmark change names the bookmarks at its place, or inside its range
//   [place, end) when it has an end (a page's bookmarks: two bookmarks on
//   one page are both named); without a content file it names the place in
//   any content file;
// - a highlight or memo change names the highlights and memos of its
//   content file whose range overlaps its own: holding its start, holding
//   its end, or lying inside it (one that ends exactly at its end lies
//   inside).
// Places are the stored positions, in one content file.
#pragma once

#include <cstdint>
#include <string_view>

// The part of a note or change the rule looks at.
struct NoteSpan {
  int32_t infoType = 0;
  std::u16string_view content;
  int32_t markPosition = 0;
  int32_t markPositionEnd = 0;
};

// Whether `change` names `note`.
bool changeNamesNote(const NoteSpan& change, const NoteSpan& note);
