// The flat note list (see note_list.h).
#include "db/note_list.h"

// Keeps the texts of all notes end to end in one buffer, while each row holds only spans into it
// that are turned back into text when a note is read.
NoteList::Span NoteList::keep(std::u16string_view text) {
  const Span span{texts_.size(), text.size()};
  texts_.append(text);
  return span;
}

void NoteList::add(const NoteFields& note) {
  rows_.push_back({note.id, note.infoType, note.markTime, note.markPosition, note.markPositionEnd, note.color,
                   keep(note.content), keep(note.markProgress), keep(note.markString), keep(note.memo)});
}

// The index is not checked, so it must be below the number of notes added.
NoteFields NoteList::operator[](std::size_t index) const {
  const Row& row = rows_[index];
  return {row.id,
          row.infoType,
          row.markTime,
          textOf(row.content),
          row.markPosition,
          row.markPositionEnd,
          textOf(row.markProgress),
          textOf(row.markString),
          row.color,
          textOf(row.memo)};
}
