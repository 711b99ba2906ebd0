// The entries of a player's bookmark list (`BookmarkItem`) and note list
// (`CScrap`), and the highlight record a player is handed to mark or store
// a range (`HighlightRecord`).  Note kinds have one numbering everywhere:
// 0 last reading position, 1 bookmark, 2 highlight, 3 memo.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"
#include "reader/reading_units.h"

namespace Qorin {

enum NoteKind : int32_t { kNotePosition = 0, kNoteBookmark = 1, kNoteHighlight = 2, kNoteMemo = 3 };

struct BookmarkItem {
  int32_t totalPositions = 0;  // the markable position after the last page
  int32_t position = 0;        // reading position of the bookmarked page
  int32_t page = 0;            // that page in the current layout
  std::u16string label;
  std::u16string timeText;  // empty in entries a player makes itself
};

class CScrap {
 public:
  // Declared with the virtual destructor, which would otherwise leave a
  // note only copies: a long list would copy every text as it grows.
  CScrap() = default;
  CScrap(const CScrap&) = default;
  CScrap(CScrap&&) noexcept = default;
  CScrap& operator=(const CScrap&) = default;
  CScrap& operator=(CScrap&&) noexcept = default;
  virtual ~CScrap() = default;

  int32_t kind = kNotePosition;
  int64_t markTime = 0;  // seconds since 1970
  std::u16string timeText;
  ObjectIndex start;  // the first marked object
  ObjectIndex end;    // the end of the range
  // False while the note's content file waits for its first layout: start
  // and end are not known yet (ReadInfoContext::PlaceWaitingScraps).
  bool placed = true;
  std::u16string percent;
  std::u16string text;
  int32_t colour = 0;
  std::u16string memo;
};

// Whether notes of the kind are marked on the page (highlights and memos).
inline bool IsMarkKind(int32_t kind) { return kind == kNoteHighlight || kind == kNoteMemo; }

// What the reading host hands a player to draw, change or store a mark.
struct HighlightRecord {
  int32_t kind = kNoteHighlight;
  ObjectIndex start;
  ObjectIndex end;
  COLORREF colour = 0;
  int32_t opacity = 100;
  std::u16string memo;
};

}  // namespace Qorin
