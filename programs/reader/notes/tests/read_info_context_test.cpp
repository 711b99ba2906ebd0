// The note context over an in-memory library and a three-file book: what it
// asks the library when a book opens and closes, reading positions, the
// bookmark and note lists, and notes that come back at the same objects
// after the book is laid out with another page size.
#include "reader_notes/shelvane_read_info_context.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "reader_notes/shelvane_library.h"
#include "reader_notes_testing/fake_book_nav.h"
#include "reader_notes_testing/fake_shelvane.h"
#include "storebook/book_folders.h"

namespace Qorin {
namespace {

using fakes::FakeBookNav;
using fakes::FakeShelvaneStore;
using fakes::MakeRecord;

// A book file of the library: in its default shelf folder.
const std::u16string kBook = lumeno::joinPath(lumeno::bookFolders().defaultShelf, u"123456001.bpub");

class ReadInfoContextTest : public ::testing::Test {
 protected:
  std::unique_ptr<ShelvaneReadInfoContext> Open(FakeBookNav& nav, std::u16string_view book = kBook) {
    return std::make_unique<ShelvaneReadInfoContext>(store.NewTable(), nav, book, u"M100");
  }

  FakeShelvaneStore store;
  FakeBookNav nav;
};

TEST_F(ReadInfoContextTest, OpeningAsksTheOwnerAndStartsTheSyncAndClosingReleases) {
  {
    auto context = Open(nav);
    EXPECT_TRUE(context->HasLibraryTable());
    EXPECT_EQ(context->Keys().number, u"123456");
    EXPECT_EQ(store.memberNumber, u"M100");  // the library knew no owner
  }
  EXPECT_EQ(store.calls, (std::vector<std::string>{"findBookUser", "setMemberNum", "queueSync", "release"}));
  EXPECT_EQ(store.liveTables, 0);

  store.calls.clear();
  store.bookUser = u"M7";
  Open(nav);
  EXPECT_EQ(store.calls, (std::vector<std::string>{"findBookUser", "queueSync", "release"}));
}

TEST_F(ReadInfoContextTest, WithoutTableNothingIsStoredAndListsStayEmpty) {
  ShelvaneReadInfoContext context(nullptr, nav, kBook, u"");
  EXPECT_FALSE(context.HasLibraryTable());
  EXPECT_EQ(context.LoadLastReadPage(), MarkablePosition{0});
  EXPECT_EQ(context.LoadServerReadPage(), 0);
  context.SaveLastReadPage(PageIndex{5}, 20.0);
  context.AddScrap(kNoteMemo, 10, 20, u"t", u"m");
  EXPECT_FALSE(context.AddBookmark(BookmarkItem{0, 0, 3, u"", u""}));
  EXPECT_TRUE(context.LoadBookmarks().empty());
  EXPECT_TRUE(context.LoadScraps().empty());
}

TEST_F(ReadInfoContextTest, LastReadPageRoundTripsAndOpensAtTheFirstPageWhenNoneIsStored) {
  auto context = Open(nav);
  EXPECT_EQ(context->LoadLastReadPage(), nav.GetMarkablePosition(PageIndex{0}));

  // Third file, its fourth page, the footer showing 80.04 % there: the shelf
  // gets that figure, not the page's own start.
  context->SaveLastReadPage(PageIndex{23}, 80.04);
  ASSERT_TRUE(store.lastPosition);
  EXPECT_EQ(std::u16string_view(store.lastPosition->content), u"Text/c3.xhtml");
  EXPECT_EQ(store.lastPosition->mark_position, 3 * 10 * 3);
  EXPECT_EQ(std::u16string_view(store.lastPosition->mark_progress), u"80.0");
  EXPECT_EQ(context->LoadLastReadPage(), MarkablePosition{230});

  // Another page size keeps the same text: object 230 is on page 11 of 15.
  FakeBookNav wide(20);
  EXPECT_EQ(Open(wide)->LoadLastReadPage(), MarkablePosition{220});
}

// A book's open asks for its place twice (to lay out around it, then to
// show it) and a move there asks for its content file (to lay the files
// before it out in slices); the library is read once and the place found in
// the layout of the moment each time.
TEST_F(ReadInfoContextTest, TheLastReadPlaceIsReadFromTheLibraryOncePerOpen) {
  EXPECT_EQ(Open(nav)->LastReadContentFile(), u"") << "none stored: the book's start";
  store.lastPositionReads = 0;
  store.lastPosition = MakeRecord(kNotePosition, u"Text/c2.xhtml", 45 * 3, 0);
  auto context = Open(nav);
  EXPECT_EQ(context->LastReadContentFile(), u"Text/c2.xhtml");
  EXPECT_EQ(context->LoadLastReadPage(), MarkablePosition{140});
  EXPECT_EQ(context->LoadLastReadPage(), MarkablePosition{140});
  EXPECT_EQ(store.lastPositionReads, 1);
  EXPECT_EQ(Open(nav)->LoadLastReadPage(), MarkablePosition{140});
  EXPECT_EQ(store.lastPositionReads, 2);
}

TEST_F(ReadInfoContextTest, ServerPageIsMinusOneWhenTheStoreGivesNone) {
  auto context = Open(nav);
  EXPECT_EQ(context->LoadServerReadPage(), -1);
  store.serverPosition = MakeRecord(kNotePosition, u"Text/c2.xhtml", 45 * 3, 0);
  EXPECT_EQ(context->LoadServerReadPage(), 140);
}

TEST_F(ReadInfoContextTest, BookmarksAreStoredPerPageAndListedWithTheLastRowIncluded) {
  auto context = Open(nav);
  EXPECT_TRUE(context->LoadBookmarks().empty());

  EXPECT_TRUE(context->AddBookmark(BookmarkItem{0, 0, 12, u"ignored", u""}));
  EXPECT_FALSE(context->AddBookmark(BookmarkItem{0, 0, 12, u"", u""}));  // already there
  const auto& one = context->LoadBookmarks();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].page, 12);
  EXPECT_EQ(one[0].position, 120);
  EXPECT_EQ(one[0].totalPositions, 300);
  EXPECT_EQ(one[0].label, u"쪽 12");  // the wrapper's label, not the item's
  EXPECT_EQ(one[0].timeText, u"2026-12-12 10:00:00");

  // Page 0 of an item means "take the page from the position".
  EXPECT_TRUE(context->AddBookmark(BookmarkItem{0, 250, 0, u"", u""}));
  ASSERT_EQ(context->LoadBookmarks().size(), 2u);
  EXPECT_EQ(context->LoadBookmarks()[1].page, 25);

  context->DeleteBookmark(BookmarkItem{0, 120, 0, u"", u""});
  ASSERT_EQ(context->LoadBookmarks().size(), 1u);
  EXPECT_EQ(context->LoadBookmarks()[0].page, 25);
}

// The bookmark list shows the figure the footer showed on the bookmarked
// page: the share of the book up to that page's end, the last page 100.
TEST_F(ReadInfoContextTest, ABookmarkKeepsTheFigureTheFooterShowsOnItsPage) {
  const std::pair<int32_t, std::u16string_view> cases[] = {{0, u"3.3"}, {12, u"43.3"}, {28, u"96.7"}, {29, u"100.0"}};
  auto context = Open(nav);
  for (const auto& [page, figure] : cases) {
    store.notes.clear();
    ASSERT_TRUE(context->AddBookmark(BookmarkItem{0, 0, page, u"", u""})) << page;
    ASSERT_EQ(store.notes.size(), 1u);
    EXPECT_EQ(std::u16string_view(store.notes[0].mark_progress), figure) << page;
  }
}

// Notes of one content file keep each the figure the footer shows on the
// page of its start, as bookmarks do, not one figure for the file.
TEST_F(ReadInfoContextTest, ANoteKeepsTheFigureTheFooterShowsOnThePageOfItsStart) {
  const std::pair<int32_t, std::u16string_view> cases[] = {
      {203, u"70.0"}, {234, u"80.0"}, {247, u"83.3"}, {299, u"100.0"}};
  auto context = Open(nav);
  for (const auto& [start, figure] : cases) {
    store.notes.clear();
    ASSERT_TRUE(context->AddScrap(kNoteMemo, start, start + 1, u"글", u"메모")) << start;
    ASSERT_EQ(store.notes.size(), 1u);
    EXPECT_EQ(std::u16string_view(store.notes[0].mark_progress), figure) << start;
  }
}

TEST_F(ReadInfoContextTest, NotesListEveryKindAndUnknownKindsAsPositions) {
  store.notes.push_back(MakeRecord(kNoteBookmark, u"Text/c1.xhtml", 30, 0, u"label"));
  store.notes.push_back(MakeRecord(7, u"Text/c2.xhtml", 0, 0));
  store.notes.push_back(MakeRecord(kNoteMemo, u"Text/c2.xhtml", 30, 60, u"text", u"memo"));
  auto context = Open(nav);
  const auto& scraps = context->LoadScraps();
  ASSERT_EQ(scraps.size(), 3u);
  EXPECT_EQ(scraps[0].kind, kNoteBookmark);
  EXPECT_EQ(scraps[1].kind, kNotePosition);
  EXPECT_EQ(scraps[2].kind, kNoteMemo);
  EXPECT_EQ(scraps[2].start, ObjectIndex{110});  // book-wide: the second file starts at object 100
  EXPECT_EQ(scraps[2].end, ObjectIndex{120});
  EXPECT_EQ(scraps[2].memo, u"memo");
}

TEST_F(ReadInfoContextTest, NoteInTheThirdFileComesBackAtTheSameObjectsAfterReopeningWithAnotherPageSize) {
  {
    auto context = Open(nav);
    context->AddScrap(kNoteHighlight, 215, 228, u"형광펜", u"");
    context->AddScrap(kNoteMemo, 240, 245, u"메모 글", u"생각");
    const std::u16string longMemo(1500, u'가');
    context->UpdateScrapMemo(kNoteMemo, 240, 245, longMemo);
  }
  ASSERT_EQ(store.notes.size(), 2u);
  EXPECT_EQ(std::u16string_view(store.notes[0].content), u"Text/c3.xhtml");
  EXPECT_EQ(store.notes[0].mark_position, 15 * 3);  // offsets inside the file
  EXPECT_EQ(std::u16string_view(store.notes[0].mark_progress), u"73.3");
  EXPECT_EQ(std::u16string_view(store.notes[1].memo).size(), 1023u);  // cut to the field

  FakeBookNav wide(25);
  auto reopened = Open(wide);
  const auto& scraps = reopened->LoadScraps();
  ASSERT_EQ(scraps.size(), 2u);
  EXPECT_EQ(scraps[0].kind, kNoteHighlight);
  EXPECT_EQ(scraps[0].start, ObjectIndex{215});
  EXPECT_EQ(scraps[0].end, ObjectIndex{228});
  EXPECT_EQ(scraps[0].text, u"형광펜");
  EXPECT_EQ(scraps[1].start, ObjectIndex{240});
  EXPECT_EQ(scraps[1].end, ObjectIndex{245});

  reopened->RemoveScrap(kNoteHighlight, 215, 228);
  ASSERT_EQ(reopened->LoadScraps().size(), 1u);
  EXPECT_EQ(reopened->LoadScraps()[0].kind, kNoteMemo);
}

TEST_F(ReadInfoContextTest, InstalledMakerGivesEveryBookItsOwnTable) {
  static FakeShelvaneStore* shared = nullptr;
  shared = &store;
  const ReadInfoContextMaker maker = MakeShelvaneContextMaker([] { return shared->NewTable(); });
  {
    auto first = maker(nav, kBook, u"");
    auto second = maker(nav, kBook, u"");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(store.liveTables, 2);
  }
  EXPECT_EQ(store.liveTables, 0);
  EXPECT_FALSE(MakeShelvaneContextMaker(nullptr)(nav, kBook, u"")->HasLibraryTable());
  EXPECT_EQ(LoadShelvaneFromFolder(u"relative/bin"), nullptr);
  EXPECT_EQ(LoadShelvaneFromFolder(u"/nonexistent-folder"), nullptr);
}

}  // namespace
}  // namespace Qorin
