// How a player shows its note list.  The players have no windows of their
// own: the program puts in the reader's services the function that runs the
// list dialog over the main window (all notes for EPUB and KPC books,
// bookmarks only for PDF books, the own-format player's bookmark list for
// its books).  Without one a player's list command does
// nothing.  Window thread only.
#pragma once

#include <functional>

#include "reader/costra_nav.h"
#include "reader/read_info_context.h"

namespace Qorin {

class QzxBookmarkList;  // the own-format player's bookmarks

struct NoteListRequest {
  COstraNav* engine = nullptr;
  ReadInfoContext* notes = nullptr;  // may be none: nothing can be deleted
  int32_t currentPage = 0;
  bool twoPage = false;
  bool bookmarksOnly = false;  // the PDF player's list
  // The own-format player's list: its bookmarks, the image book's image
  // count (0 for text books) and whether the window shows an image book.
  QzxBookmarkList* qzxBookmarks = nullptr;
  int32_t imageCount = 0;
  bool imageView = false;
};

using NoteListRunner = std::function<void(const NoteListRequest&)>;

}  // namespace Qorin
