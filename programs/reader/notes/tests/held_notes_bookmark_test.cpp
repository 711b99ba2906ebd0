// The bookmark mark of the page shown while another program (a real sqlite3
// process) holds the notes file: a list read then waits on the file and on
// every change kept for it, so a page turn reads no list.  The mark comes
// from the bookmarks listed when the book opened, and follows the window's
// own adds and deletes, which are kept for the file.  A book opened while
// the file is held lists only the changes kept for it; its stored bookmarks
// come once the file frees.  Every player whose notes the library keeps: an
// EPUB book and a PDF book.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <ostream>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "laid_out_pdf_player.h"
#include "library_player_test.h"
#include "pdf_test_books.h"
#include "sample_books/sample_epub.h"
#include "testing/held_sqlite_file.h"

namespace Qorin {
namespace {

using lumeno::testing::HeldSqliteFile;

// The library's list entries, counted: every table of the module shares
// them, so the real ones are kept once.
int listReads = 0;
decltype(Shelvane_Tag::listBookmarks) realListBookmarks = nullptr;
decltype(Shelvane_Tag::listReadInfo) realListReadInfo = nullptr;
decltype(Shelvane_Tag::listBookmarksIn) realListBookmarksIn = nullptr;

void* CountedListBookmarks(Shelvane_Tag* table, ShelvaneText number, ShelvaneText volume, ShelvaneText letter) {
  ++listReads;
  return realListBookmarks(table, number, volume, letter);
}
void* CountedListReadInfo(Shelvane_Tag* table, ShelvaneText number, ShelvaneText volume, ShelvaneText letter) {
  ++listReads;
  return realListReadInfo(table, number, volume, letter);
}
void* CountedListBookmarksIn(Shelvane_Tag* table, ShelvaneText number, ShelvaneText volume, ShelvaneText letter,
                             const ShelvaneText* contents, int32_t count) {
  ++listReads;
  return realListBookmarksIn(table, number, volume, letter, contents, count);
}

enum class Format { Epub, Pdf };

const char* NameOf(Format format) { return format == Format::Epub ? "Epub" : "Pdf"; }
void PrintTo(Format format, std::ostream* out) { *out << NameOf(format); }

class HeldNotesBookmarkTest : public LibraryPlayerTest, public ::testing::WithParamInterface<Format> {
 protected:
  void SetUp() override {
    LibraryPlayerTest::SetUp();
    services.readInfo = [this](COstraNav& engine, std::u16string_view path, std::u16string_view) {
      Shelvane_Tag* table = newTable();
      realListBookmarks = table->listBookmarks;
      realListReadInfo = table->listReadInfo;
      realListBookmarksIn = table->listBookmarksIn;
      table->listBookmarks = CountedListBookmarks;
      table->listReadInfo = CountedListReadInfo;
      table->listBookmarksIn = CountedListBookmarksIn;
      return std::make_unique<ShelvaneReadInfoContext>(table, engine, path, u"M1", newTable);
    };
    if (GetParam() == Format::Epub) {
      book = LibraryBookPath("100000001002.bpub");
      std::ofstream(book, std::ios::binary) << lumeno::samples::makeLargeEpub(2, 40);
    } else {
      book = LibraryBookPath("100000001003.bpdf");
      const std::string pdf = pdftest::MakeTestPdf({});
      ASSERT_FALSE(pdf.empty());
      ASSERT_TRUE(pdftest::WritePdfBook(book, pdf, {}, {{"title", "PDF 책"}}));
    }
  }

  // The book opened as the reading host opens it.
  std::unique_ptr<COstra> OpenBook() {
    if (GetParam() == Format::Epub) return Open(book);
    auto player = std::make_unique<CPdfPlayer>(book.u16string());
    EXPECT_TRUE(pdftest::OpenPdfBook(*player, services, dc));
    player->SetMessageCallback([this](int32_t id, int32_t) { messages.push_back(id); });
    return player;
  }

  // Whether the page shown after a turn to `page` is marked; the turn and
  // the mark read no list.
  bool MarkedAfterTurnTo(COstra& player, int32_t page) {
    listReads = 0;
    EXPECT_TRUE(player.GoTo(kGoPageIndex, page, u""));
    EXPECT_EQ(player.GetShownPage(), page);
    const bool marked = player.IsPageBookmarked();
    EXPECT_EQ(listReads, 0) << "a list was read for the turn to page " << page;
    return marked;
  }

  static std::filesystem::path NotesFile() {
    return lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile));
  }

  // The bookmark rows of the notes file, read past the library module, once
  // they are `expected` or a generous while has passed.
  static int32_t BookmarkRowsOnceThey(int32_t expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      int32_t rows = -1;
      auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
      if (file->open()) {
        rows = file->compileStatement(u"select count(*) from readinfo where info_type = 1")->simpleQueryForLong();
        file->close();
      }
      if (rows == expected || std::chrono::steady_clock::now() > deadline) return rows;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::filesystem::path book;
};

TEST_P(HeldNotesBookmarkTest, TheMarkFollowsTheOpensListAndTheWindowsOwnChangesWithNoListReadOnATurn) {
  {
    auto player = OpenBook();
    ASSERT_TRUE(player->GoTo(kGoPageIndex, 2, u""));
    ASSERT_TRUE(player->AddBookmark(0));
    player->CloseBook();
  }
  auto player = OpenBook();
  HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                        HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());

  EXPECT_FALSE(MarkedAfterTurnTo(*player, 1));
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 2)) << "the bookmark listed at the open";

  ASSERT_TRUE(player->GoTo(kGoPageIndex, 3, u""));
  ASSERT_TRUE(player->AddBookmark(0)) << "kept for the file and answered saved";
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 3)) << "the bookmark added";

  ASSERT_TRUE(player->GoTo(kGoPageIndex, 2, u""));
  EXPECT_FALSE(player->AddBookmark(0)) << "the marked page's button deletes its bookmark";
  EXPECT_FALSE(MarkedAfterTurnTo(*player, 2)) << "the bookmark deleted";
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 3));
  EXPECT_FALSE(MarkedAfterTurnTo(*player, 4));
  EXPECT_TRUE(messages.empty());
  player->CloseBook();
}

// The open's question, asked off the window's thread as the reader's host
// asks it, lists the bookmarks once the file frees and hands them to the
// window: the stored bookmark's page is marked, and its button deletes it
// instead of adding a second.
TEST_P(HeldNotesBookmarkTest, TheStoredBookmarksAreMarkedOnceTheFileFreesAfterAnOpenUnderAHold) {
  {
    auto player = OpenBook();
    ASSERT_TRUE(player->GoTo(kGoPageIndex, 2, u""));
    ASSERT_TRUE(player->AddBookmark(0));
    player->CloseBook();
  }
  HeldSqliteFile holder(NotesFile(), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  auto player = OpenBook();
  std::future<bool> question = std::async(std::launch::async, player->ServerReadPageQuestion());
  ASSERT_TRUE(player->GoTo(kGoPageIndex, 3, u""));
  ASSERT_TRUE(player->AddBookmark(0)) << "kept for the file and answered saved";
  holder.release();
  EXPECT_TRUE(question.get()) << "the window is told to show the bookmarks";

  EXPECT_TRUE(MarkedAfterTurnTo(*player, 2)) << "the stored bookmark";
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 3)) << "the bookmark added under the hold";
  EXPECT_FALSE(MarkedAfterTurnTo(*player, 1));
  ASSERT_TRUE(player->GoTo(kGoPageIndex, 2, u""));
  EXPECT_FALSE(player->AddBookmark(0)) << "the marked page's button deletes its bookmark";
  EXPECT_FALSE(MarkedAfterTurnTo(*player, 2));
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 3));
  player->CloseBook();
  player.reset();
  EXPECT_EQ(BookmarkRowsOnceThey(1), 1) << "page 3's bookmark only";
}

// A page holding two bookmarks (one at its start, one further in, as
// another layout or another device stores them) shows its mark once; its
// button under a hold takes both away, on the page, in the list and, once
// the file frees, in the file: the next open marks the page no more.
TEST_P(HeldNotesBookmarkTest, ThePagesButtonUnderAHoldTakesAwayEveryBookmarkOfThePage) {
  {
    auto player = OpenBook();
    for (const int32_t page : {2, 3}) {
      ASSERT_TRUE(player->GoTo(kGoPageIndex, page, u""));
      ASSERT_TRUE(player->AddBookmark(0));
    }
    player->CloseBook();
  }
  {
    // The second bookmark of page 2 lies half-way to page 3's start (where
    // page 2's does for a book of one position a page); page 3's goes.
    auto file = SQLiteDatabase::create(library_files::libraryFile(library_files::kReadInfoFile));
    ASSERT_TRUE(file->open());
    ASSERT_TRUE(file->execSQL(
        u"insert into readinfo (download_id, book_num, split_num, file_type, info_type, mark_time, content, "
        u"mark_position, mark_progress, mark_string, mark_position_end, color) select download_id, book_num, "
        u"split_num, file_type, info_type, mark_time, content, (select (min(mark_position) + max(mark_position)) / 2 "
        u"from readinfo where info_type = 1), mark_progress, mark_string, mark_position_end, color from readinfo "
        u"where info_type = 1 order by mark_position limit 1"));
    ASSERT_TRUE(file->execSQL(
        u"delete from readinfo where info_type = 1 and mark_position = (select max(mark_position) from readinfo "
        u"where info_type = 1)"));
    file->close();
  }
  EXPECT_EQ(BookmarkRowsOnceThey(2), 2);
  auto player = OpenBook();
  EXPECT_TRUE(MarkedAfterTurnTo(*player, 2));
  {
    // A hold that lets the list read the stored bookmarks, and no write.
    HeldSqliteFile holder(NotesFile(), HeldSqliteFile::Hold::Immediate);
    ASSERT_TRUE(holder.held());
    ASSERT_TRUE(player->GoTo(kGoPageIndex, 2, u""));
    EXPECT_FALSE(player->AddBookmark(0)) << "the marked page's button deletes its bookmarks";
    EXPECT_FALSE(MarkedAfterTurnTo(*player, 2)) << "the page";
    EXPECT_TRUE(player->GetBookmarkList().empty()) << "the list";
    player->CloseBookmarkList();
  }
  EXPECT_EQ(BookmarkRowsOnceThey(0), 0) << "the file";
  player->CloseBook();
  player.reset();
  auto reopened = OpenBook();
  EXPECT_FALSE(MarkedAfterTurnTo(*reopened, 2)) << "the next open";
  reopened->CloseBook();
}

INSTANTIATE_TEST_SUITE_P(Formats, HeldNotesBookmarkTest, ::testing::Values(Format::Epub, Format::Pdf),
                         [](const ::testing::TestParamInfo<Format>& format) { return NameOf(format.param); });

}  // namespace
}  // namespace Qorin
