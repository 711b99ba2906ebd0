// The bookmarks on the pages shown (see shown_bookmarks.h).
#include "reader/shown_bookmarks.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Qorin {

std::vector<BookmarkItem> BookmarksOnPages(ReadInfoContext& notes, COstraNav& engine,
                                           std::span<const PageIndex> pages) {
  std::vector<BookmarkItem> shown;
  if (pages.empty()) return shown;
  // A bookmark is stored in the content file of its page, and lies on the
  // page when its position is from the page's first up to the next page's.
  std::vector<std::u16string> contents;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (const PageIndex page : pages) {
    contents.push_back(engine.GetContentByPage(page));
    ranges.emplace_back(engine.GetMarkablePosition(page).value,
                        engine.GetMarkablePosition(PageIndex{page.value + 1}).value);
  }
  for (BookmarkItem& bookmark : notes.LoadBookmarksIn(contents)) {
    const bool onAPage = std::any_of(ranges.begin(), ranges.end(), [&](const std::pair<int32_t, int32_t>& range) {
      return bookmark.position >= range.first && bookmark.position < range.second;
    });
    if (onAPage) shown.push_back(std::move(bookmark));
  }
  return shown;
}

}  // namespace Qorin
