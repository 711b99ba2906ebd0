// Reading notes kept in memory for the players' tests: bookmarks and notes
// as lists the test fills and reads, every change logged, and a bookmark
// insert and a position save that can be made to fail.
#pragma once

#include <string>
#include <vector>

#include "reader/read_info_context.h"

namespace Qorin::fakes {

class FakeNotes : public ReadInfoContext {
 public:
  bool library = true;
  bool insertFails = false;
  bool positionSaveFails = false;
  int32_t lastRead = 0;
  std::u16string lastReadFile;  // the content file of the place read last
  double savedPercent = -1.0;  // the figure the last save stored
  std::vector<BookmarkItem> bookmarks;
  std::vector<CScrap> scraps;
  std::vector<std::string> calls;

  bool HasLibraryTable() override { return library; }
  MarkablePosition LoadLastReadPage() override { return {lastRead}; }
  std::u16string LastReadContentFile() override { return lastReadFile; }
  bool SaveLastReadPage(PageIndex page, double shownPercent) override {
    calls.push_back("save " + std::to_string(page.value));
    savedPercent = shownPercent;
    return !positionSaveFails;
  }
  const std::vector<BookmarkItem>& LoadBookmarks() override { return bookmarks; }
  const std::vector<CScrap>& LoadScraps() override { return scraps; }
  bool AddBookmark(const BookmarkItem& item) override {
    calls.push_back("addBookmark " + std::to_string(item.page) + " " + std::to_string(item.position));
    if (insertFails) return false;
    bookmarks.push_back(item);
    return true;
  }
  void DeleteBookmark(const BookmarkItem& item) override {
    calls.push_back("deleteBookmark " + std::to_string(item.position));
    std::erase_if(bookmarks, [&](const BookmarkItem& b) { return b.position == item.position; });
  }
  bool AddScrap(int32_t kind, int32_t start, int32_t end, std::u16string_view text, std::u16string_view memo) override {
    calls.push_back("addScrap " + std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(end) + " " +
                    std::string(text.begin(), text.end()) + " " + std::string(memo.begin(), memo.end()));
    return true;
  }
  bool RemoveScrap(int32_t kind, int32_t start, int32_t end) override {
    calls.push_back("removeScrap " + std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(end));
    return true;
  }
  bool UpdateScrapMemo(int32_t kind, int32_t start, int32_t end, std::u16string_view) override {
    calls.push_back("updateMemo " + std::to_string(kind) + " " + std::to_string(start) + " " + std::to_string(end));
    return true;
  }
};

}  // namespace Qorin::fakes
