// The bookmark list's rows and deleting; see bookmark_rows.h.
#include "reader_xml/bookmark_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/text.h"

namespace Qorin {

namespace {

double positionOf(const QzxBookmark& bookmark, int32_t imageCount) {
  if (bookmark.objectCount > 0) {
    // The last object is 100%; a book of one object has nowhere to go.
    if (bookmark.objectCount <= 1) return 0.0;
    return double(bookmark.firstObject) * 100.0 / double(bookmark.objectCount - 1);
  }
  if (imageCount >= 1) return double(bookmark.page - 1) * 100.0 / double(imageCount);
  return 0.0;
}

std::u16string percentText(double percent) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f%%", float(percent));
  return lumeno::utf8ToUtf16(buffer);
}

}  // namespace

std::vector<QzxBookmarkRow> BookmarkRowsOf(const QzxBookmarkList& bookmarks, int32_t imageCount, bool imageView) {
  std::vector<std::pair<double, QzxBookmarkRow>> rows;
  const std::vector<QzxBookmark>& list = bookmarks.Bookmarks();
  for (size_t i = 0; i < list.size(); ++i) {
    const double position = positionOf(list[i], imageCount);
    std::u16string text = list[i].text;
    if (imageView) text = lumeno::utf8ToUtf16("Page " + std::to_string(list[i].page));
    rows.push_back({position, QzxBookmarkRow{percentText(position), std::move(text), int32_t(i)}});
  }
  // Ordered by where they lead, not by the text of their percentages, in
  // which "100%" would come before "13%".
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QzxBookmarkRow> result;
  for (auto& [position, row] : rows) result.push_back(std::move(row));
  return result;
}

TickedDeletion DeleteTickedBookmarks(QzxBookmarkList& bookmarks, std::vector<int32_t> ticked) {
  if (bookmarks.Count() == 0) return TickedDeletion::NothingToDelete;
  std::sort(ticked.begin(), ticked.end());
  ticked.erase(std::unique(ticked.begin(), ticked.end()), ticked.end());
  bool removed = false;
  // From the last, so that the indexes still to delete stay valid.
  for (auto it = ticked.rbegin(); it != ticked.rend(); ++it) removed = bookmarks.Remove(*it) || removed;
  // Each removal saves the whole list, so the last save tells what the file holds.
  return removed && bookmarks.SaveFailed() ? TickedDeletion::NotSaved : TickedDeletion::Done;
}

}  // namespace Qorin
