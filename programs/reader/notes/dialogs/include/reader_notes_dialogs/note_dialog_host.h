// What the memo dialog and the note lists ask of the window that opens
// them: the current player's note list and its note operations, the main
// window's messages (move the book, notes changed) and its message boxes.
// The reader's main window answers them; tests give a recording fake.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "reader/destination.h"
#include "reader/reading_notes.h"

namespace Qorin {

class NoteDialogHost {
 public:
  virtual ~NoteDialogHost() = default;

  // The current player's note list, as it holds it now.
  virtual const std::vector<CScrap>& ScrapList() = 0;
  // The current player rewrites a note's memo (a highlight becomes a memo).
  virtual void ModifyScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view memo) = 0;
  // The current player draws a note and, with save, records it.
  virtual void AddScrap(int32_t kind, int32_t start, int32_t end, COLORREF colour, std::u16string_view memo,
                        bool save) = 0;
  // The main window reloads the note list and draws every mark again.
  virtual void ReapplyHighlightMarks() = 0;
  // Posted to the main window: move the book, and the notes changed (with
  // reapply, the marks are redrawn).
  virtual void PostNavigate(const Destination& destination) = 0;
  virtual void PostNotesChanged(bool reapply) = 0;
  // A message box with one OK button.
  virtual void ShowMessageBox(const std::u16string& text) = 0;
  // The same box with the reader's numbered message.
  virtual void ShowMessage(int32_t id) = 0;
};

}  // namespace Qorin
