// What the own-format bookmark list window shows and does, without the
// window: one row per bookmark with its position in percent and its text
// (or "Page n" in the image view), ordered by position, and deleting the
// ticked bookmarks.  The window lists the rows, sends a double-clicked
// row's bookmark index to the main window (GoTo with the bookmark code),
// and saves nothing itself: the bookmark list saves after every change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader_xml/qzx_bookmarks.h"

namespace Qorin {

struct QzxBookmarkRow {
  std::u16string position;  // "57%"
  std::u16string text;      // the bookmark's text, or "Page 11" in the image view
  int32_t bookmark = 0;     // the bookmark's index in the list
};

// The message shown when the delete button finds nothing to delete.
inline constexpr char16_t kNothingToDeleteMessage[] = u"삭제하려는 북마크를 선택한 후 북마크 삭제를 해주세요. (MID:18)";

// The rows of `bookmarks`, by position and then list order.  A bookmark
// with object data shows its first object's share of the book's objects;
// one without shows its page's share of `imageCount` pages (0: no image
// book).  A book of one object, or none, shows 0%.
std::vector<QzxBookmarkRow> BookmarkRowsOf(const QzxBookmarkList& bookmarks, int32_t imageCount, bool imageView);

enum class TickedDeletion {
  NothingToDelete,  // the list is empty: the window shows kNothingToDeleteMessage
  Done,             // the ticked bookmarks are gone (none, when none was ticked)
  NotSaved,         // gone from the list, but the file could not take the change
};

// Deletes the bookmarks at the ticked indexes (each once; unknown indexes
// are passed over); deletes nothing when the list is empty.
TickedDeletion DeleteTickedBookmarks(QzxBookmarkList& bookmarks, std::vector<int32_t> ticked);

}  // namespace Qorin
