// Notes of chapters an open leaves for later: the EPUB player over the real
// package reader and layout engine, its note context over the library module
// loaded from the program folder.  A book opened at its first page lays out
// only that chapter; a note stored in a later chapter is listed at once, and
// is placed on its text and marked there when that chapter is laid out, or
// when the note list is opened; the bookmark of the page shown is found
// without laying out the chapters that wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "library_player_test.h"
#include "reader/reader_host.h"
#include "sample_books/sample_epub.h"

namespace Qorin {
namespace {

constexpr int kChapters = 6;
constexpr char16_t kLaterChapter[] = u"chapter5.xhtml";

class WaitingNotesTest : public LibraryPlayerTest {
 protected:
  // The book, with a highlight and a bookmark stored on a page of
  // kLaterChapter, a bookmark on the first page, and the first page stored
  // as the last read; that page, the highlight's range and its text.
  void StoreLaterHighlight() {
    book = home.path() / "12345678901.epub";
    std::ofstream(book, std::ios::binary) << lumeno::samples::makeLargeEpub(kChapters, 40);
    auto player = Open(book);
    laterPage = player->Engine()->GetTotalPageBeforeContent(kLaterChapter).value + 1;
    ASSERT_TRUE(player->GoTo(kGoPageIndex, laterPage, u""));
    ASSERT_TRUE(player->AddBookmark(0));
    const int32_t first = player->Engine()->GetMarkablePosition(PageIndex{laterPage}).value;
    start = ObjectIndex{first + 3};
    end = ObjectIndex{first + 40};
    text = player->GetSelectedText(start.value, end.value);
    ASSERT_FALSE(text.empty());
    player->AddScrap(HighlightRecord{kNoteHighlight, start, end, kHighlightColour, 100, u""}, true);
    ASSERT_TRUE(player->GoTo(kGoPageIndex, 0, u""));
    ASSERT_TRUE(player->AddBookmark(0));
    player->SaveReadPosition();
  }
  static std::optional<CScrap> Highlight(CEpubPlayer& player) {
    const std::vector<CScrap>& notes = player.GetScrapList();
    const auto found =
        std::find_if(notes.begin(), notes.end(), [](const CScrap& note) { return note.kind == kNoteHighlight; });
    if (found == notes.end()) return std::nullopt;
    return *found;
  }
  // Whether drawing the page of the highlight's start marks its range.
  bool MarkedWhereStored(CEpubPlayer& player) {
    const int32_t page = player.Engine()->GetPageMarkPosition(MarkablePosition{start.value}).value;
    EXPECT_TRUE(player.GoTo(kGoPageIndex, page, u""));
    player.DrawPage(&dc, RECT{0, 0, 1024, 755});
    const std::vector<DrawRecord>& drawn = player.Engine()->DrawRecords();
    return std::any_of(drawn.begin(), drawn.end(), [&](const DrawRecord& record) {
      return record.first >= start.value && record.end <= end.value;
    });
  }

  std::filesystem::path book;
  int32_t laterPage = 0;
  ObjectIndex start, end;
  std::u16string text;
};

TEST_F(WaitingNotesTest, ANoteOfALaterChapterIsListedAtOnceAndPlacedOnItsTextWhenLaidOut) {
  ASSERT_NO_FATAL_FAILURE(StoreLaterHighlight());
  auto player = Open(book);
  EXPECT_TRUE(player->Engine()->IsContentPending(kLaterChapter)) << "the open lays out only the first chapter";
  std::optional<CScrap> highlight = Highlight(*player);
  ASSERT_TRUE(highlight);
  EXPECT_FALSE(highlight->placed);
  EXPECT_EQ(highlight->text, text);

  while (player->ContinueLayout()) {
  }
  highlight = Highlight(*player);
  ASSERT_TRUE(highlight);
  EXPECT_TRUE(highlight->placed);
  EXPECT_EQ(highlight->start, start);
  EXPECT_EQ(highlight->end, end);
  EXPECT_EQ(player->GetSelectedText(highlight->start.value, highlight->end.value), text);
  EXPECT_TRUE(MarkedWhereStored(*player));
}

TEST_F(WaitingNotesTest, OpeningTheNoteListPlacesEveryNote) {
  ASSERT_NO_FATAL_FAILURE(StoreLaterHighlight());
  std::optional<CScrap> listed;
  CEpubPlayer* shown = nullptr;
  services.noteList = [&](const NoteListRequest&) { listed = Highlight(*shown); };
  auto player = Open(book);
  shown = player.get();
  player->ShowScrapList();
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->placed);
  EXPECT_EQ(listed->start, start);
  EXPECT_EQ(listed->end, end);
  EXPECT_TRUE(MarkedWhereStored(*player));
}

TEST_F(WaitingNotesTest, TheShownPageFindsItsBookmarkWithoutLayingOutTheChaptersThatWait) {
  ASSERT_NO_FATAL_FAILURE(StoreLaterHighlight());
  auto player = Open(book);
  EXPECT_TRUE(player->IsPageBookmarked());
  EXPECT_TRUE(player->Engine()->IsContentPending(kLaterChapter));
  ASSERT_TRUE(player->GoTo(kGoPageIndex, 1, u""));
  EXPECT_FALSE(player->IsPageBookmarked());
  ASSERT_TRUE(player->GoTo(kGoPageIndex, laterPage, u""));
  EXPECT_TRUE(player->IsPageBookmarked());
}

}  // namespace
}  // namespace Qorin
