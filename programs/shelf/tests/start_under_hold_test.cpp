// The shelf's start while another program (a real sqlite3 process) holds a
// library file.  A first start under a hold of the notes file for reading
// or for writing, so the file's schema cannot be made: the window's thread
// waits one moment for the hold at most, its own library opening and the
// library module the shelf keeps open for kept note changes together.  A
// later start under an exclusive hold of each library file: the window
// shows after that one moment, tells inside itself what it could not read,
// and once the file frees shows everything read again.  The sleeps counted
// are those SQLite asked on the window's thread, not the clock.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <optional>
#include <thread>

#include "db/library_files.h"
#include "db/sqlite.h"
#include "db_testing/busy_sleeps.h"
#include "kept_note_changes_writer.h"
#include "library_view.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "shelf_fixture.h"
#include "shelf_list_ctrl.h"
#include "shelfapp/library_writes.h"
#include "shelfapp/text_fitting.h"
#include "testing/held_sqlite_file.h"
#include "toast.h"

namespace lumeno::shelfapp {
namespace {

using lumeno::testing::HeldSqliteFile;

class StartUnderAHold : public ::testing::TestWithParam<HeldSqliteFile::Hold> {};

TEST_P(StartUnderAHold, TheWindowsThreadWaitsOneMomentAtMost) {
  testing::ShelfSurroundings surroundings;
  surroundings.markMigrated();  // no import dialog: the window's own start alone
  library_files::makeLibraryFolder();
  HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kReadInfoFile)), GetParam());
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  const dbtest::BusySleeps sleeps;
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  CMainDlg window;
  ASSERT_TRUE(window.onInitDialog(false, false));
  const KeptNoteChangesWriter keptNoteChanges;
  EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()), sleeps.allowedForAWindowThread());
}

INSTANTIATE_TEST_SUITE_P(ReadAndWrite, StartUnderAHold,
                         ::testing::Values(HeldSqliteFile::Hold::Read, HeldSqliteFile::Hold::Immediate),
                         [](const auto& hold) { return hold.param == HeldSqliteFile::Hold::Read ? "Read" : "Write"; });

// What the library view shows: its shelves with their counts, the one
// highlighted, and the titles listed (in the order of their text).
struct ShownLibrary {
  std::vector<std::u16string> shelves;
  std::vector<int32_t> counts;
  std::u16string highlighted;
  std::vector<std::u16string> titles;
  bool operator==(const ShownLibrary&) const = default;
};

ShownLibrary shownLibrary(const CSub1Dlg& view) {
  ShownLibrary shown;
  const auto& rows = view.shelfList()->rows();
  for (const auto& row : rows) {
    shown.shelves.push_back(row->getName());
    shown.counts.push_back(row->getBookCount());
  }
  const int row = view.shelfList()->selectedRow();
  if (row >= 0 && row < static_cast<int>(rows.size())) shown.highlighted = rows[row]->getName();
  for (const auto& item : view.items()) shown.titles.push_back(item->getTitle());
  // Books added within one second may list in either order.
  std::sort(shown.titles.begin(), shown.titles.end());
  return shown;
}

// The library a later start finds: the default shelf with three books, a
// second shelf with one.  What the view shows of it.
ShownLibrary makeLibraryOfTwoShelves() {
  FW::RefPtr<shelf::VantiroShelf> data = shelf::VantiroShelf::create();
  auto second = BookshelfDTO::create();
  second->setName(u"둘째 책장");
  second->setSort(100);
  EXPECT_TRUE(data->getLibrary()->insertBookshelf(second.get()));
  shelf::BookShelf merge(data->getLibraryRef());
  const auto add = [&](std::u16string_view number, std::u16string_view title, int32_t shelfId) {
    auto row = OrderDTO::create();
    row->setUserNum(u"1000001");
    row->setBookNum(std::u16string(number));
    row->setSplitNum(u"01");
    row->setFileType(u"0");
    row->setTitle(std::u16string(title));
    row->setServiceType(u"buy");
    EXPECT_FALSE(merge.addBook(u"1000001", *row, shelfId).empty());
  };
  add(u"300000001", u"가을 편지", shelf::VantiroShelf::defaultBookshelfId);
  add(u"300000002", u"나무 아래", shelf::VantiroShelf::defaultBookshelfId);
  add(u"300000003", u"다리 위", shelf::VantiroShelf::defaultBookshelfId);
  add(u"300000004", u"둘째의 책", second->getId());
  return {{u"최근 읽은 도서", u"기본책장", u"둘째 책장"}, {0, 3, 1}, u"기본책장", {u"가을 편지", u"나무 아래", u"다리 위"}};
}

class LaterStartUnderAHold : public ::testing::TestWithParam<std::u16string_view> {};

TEST_P(LaterStartUnderAHold, TheWindowShowsAtOnceTellsInsideItAndShowsAllOnceTheFileFrees) {
  testing::ShelfSurroundings surroundings;
  surroundings.markMigrated();
  const ShownLibrary library = makeLibraryOfTwoShelves();
  shelf::VantiroShelf::defaultBookshelfId = 0;  // learnt anew by the start, as by a new program
  HeldSqliteFile holder(toNativePath(library_files::libraryFile(GetParam())), HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held()) << "is sqlite3 installed?";
  // The notes file is not among what the window shows.
  const bool unread = GetParam() != library_files::kReadInfoFile;
  std::optional<dbtest::BusySleeps> sleeps(std::in_place);
  const BusyWait windowWait(BusyWait::kWindowWaitMs);
  CMainDlg window;
  ASSERT_TRUE(window.onInitDialog(false, false));
  window.show();
  EXPECT_LE(sleeps->sleptOn(std::this_thread::get_id()), sleeps->allowedForAWindowThread());
  sleeps.reset();
  CSub1Dlg& view = *window.libraryView();
  const QString name = QString::fromStdU16String(std::u16string(GetParam())).section(QLatin1Char('.'), 0, 0);
  if (unread) {
    ASSERT_TRUE(testing::waitUntil([&] { return view.toast() && view.toast()->isVisible(); })) << "nothing told";
    EXPECT_EQ(view.toast()->lines(), splitToastLines(LibraryReadFailureText(SQLiteFailure::Busy)));
    EXPECT_TRUE(window.frameGeometry().contains(view.toast()->frameGeometry()))
        << "the notice stands outside the window";
    EXPECT_FALSE(view.noBooksPicture()->isVisible()) << "a list not read is shown as one without books";
    EXPECT_NE(shownLibrary(view), library);
    testing::saveScreenshot(window, QStringLiteral("start-under-a-hold-of-") + name);
  }
  holder.release();
  EXPECT_TRUE(testing::waitUntil([&] { return shownLibrary(view) == library && !view.listLoading(); }))
      << "what the window shows was not read again";
  const ShownLibrary shown = shownLibrary(view);
  EXPECT_EQ(shown.shelves, library.shelves);
  EXPECT_EQ(shown.counts, library.counts);
  EXPECT_EQ(shown.highlighted, library.highlighted);
  EXPECT_EQ(shown.titles, library.titles);
  EXPECT_FALSE(view.noBooksPicture()->isVisible());
  EXPECT_FALSE(view.shownTopBarControls().contains(QStringLiteral("hint"))) << "the recent reads' hint over a shelf";
  // Known again, the default shelf can be neither renamed nor deleted, and
  // the books of a store list go onto it.
  EXPECT_TRUE(view.shelfList()->isSpecialRow(1)) << "the default shelf is taken for one of the person's";
  EXPECT_GT(shelf::VantiroShelf::defaultBookshelfId, 0);
  if (unread) testing::saveScreenshot(window, QStringLiteral("start-after-a-hold-of-") + name);
}

INSTANTIATE_TEST_SUITE_P(EachLibraryFile, LaterStartUnderAHold,
                         ::testing::Values(library_files::kBookshelfFile, library_files::kDownloadFile,
                                           library_files::kReadInfoFile),
                         [](const auto& file) {
                           return utf16ToUtf8(std::u16string(file.param.substr(0, file.param.find(u'.'))));
                         });


// A library whose books stand on no shelf (left so by a merge made while
// another program held the shelves, or by a shelf that is gone) is mended
// by the next start: its books go onto the default shelf, which the view
// then counts and lists, also when the start meets another program's hold
// of either file (then once the file frees; the window's thread never
// waits it out).  Four books on the default shelf, two on shelf 0, one on
// a shelf the file no longer holds.
TEST(BooksOnNoShelf, GoOntoTheDefaultShelfAtTheStartOnceTheFilesFree) {
  using Hold = HeldSqliteFile::Hold;
  const struct Case {
    const char* name;
    std::u16string_view held;  // empty: no hold
    Hold hold;
  } cases[] = {
      {"no hold", {}, Hold::Read},
      {"the shelves held", library_files::kBookshelfFile, Hold::Exclusive},
      {"the books held", library_files::kDownloadFile, Hold::Exclusive},
      {"the books read by another program", library_files::kDownloadFile, Hold::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ShelfSurroundings surroundings;
    surroundings.markMigrated();
    {
      FW::RefPtr<shelf::VantiroShelf> data = shelf::VantiroShelf::create();
      shelf::BookShelf merge(data->getLibraryRef());
      for (int i = 1; i <= 7; ++i) {
        auto row = OrderDTO::create();
        row->setBookNum(u"30000000" + utf8ToUtf16(std::to_string(i)));
        row->setSplitNum(u"01");
        row->setFileType(u"0");
        row->setTitle(u"책 " + utf8ToUtf16(std::to_string(i)));
        row->setServiceType(u"buy");
        ASSERT_FALSE(merge.addBook(u"1000001", *row, i <= 4 ? int32_t(shelf::VantiroShelf::defaultBookshelfId)
                                                    : i <= 6 ? 0
                                                             : 999)
                         .empty());
      }
    }
    ASSERT_EQ(testing::bookPlaces(), (testing::BookPlaces{4, 3}));
    shelf::VantiroShelf::defaultBookshelfId = 0;  // learnt anew by the start, as by a new program
    std::optional<HeldSqliteFile> holder;
    if (!c.held.empty()) {
      holder.emplace(toNativePath(library_files::libraryFile(c.held)), c.hold);
      ASSERT_TRUE(holder->held()) << "is sqlite3 installed?";
    }
    std::optional<dbtest::BusySleeps> sleeps(std::in_place);
    const BusyWait windowWait(BusyWait::kWindowWaitMs);
    CMainDlg window;
    ASSERT_TRUE(window.onInitDialog(false, false));
    window.show();
    EXPECT_LE(sleeps->sleptOn(std::this_thread::get_id()), sleeps->allowedForAWindowThread());
    sleeps.reset();
    CSub1Dlg& view = *window.libraryView();
    if (holder) {
      // Lists that could not be read are told; a hold for reading lets the
      // lists be read and only keeps the move waiting.
      if (c.hold == Hold::Exclusive) {
        EXPECT_TRUE(testing::waitUntil([&] { return view.toast() && view.toast()->isVisible(); })) << "nothing told";
      }
      holder->release();
    }
    // Then the default shelf holds all seven, and the view shows them.
    EXPECT_TRUE(testing::waitUntil([&] { return testing::bookPlaces() == testing::BookPlaces{7, 0}; })) << "books left on no shelf";
    EXPECT_TRUE(testing::waitUntil([&] {
      const ShownLibrary shown = shownLibrary(view);
      return !view.listLoading() && shown.counts == std::vector<int32_t>{0, 7} && shown.titles.size() == 7;
    })) << "the view does not show the books put on the default shelf";
    EXPECT_TRUE(view.shelfList()->isSpecialRow(1));
  }
}


// The running shelf's shelf click while another program holds the books'
// file, or the books' and the shelves' files: the window's thread waits one
// moment at most, the list shown stays (never shown as one without books),
// the person is told once that it could not be read, and once the files
// free the list of the shelf clicked shows without another click.
TEST(RunningShelfUnderAHold, AShelfClickKeepsTheListTellsOnceAndShowsTheShelfOnceTheFilesFree) {
  const struct Case {
    const char* name;
    std::vector<std::u16string_view> held;
    int from;  // the shelf row shown before
    int to;    // the shelf row clicked
  } cases[] = {
      {"the books held, the default shelf clicked", {library_files::kDownloadFile}, 2, 1},
      {"the books and the shelves held, the default shelf clicked",
       {library_files::kDownloadFile, library_files::kBookshelfFile}, 2, 1},
      {"the books and the shelves held, another shelf clicked",
       {library_files::kDownloadFile, library_files::kBookshelfFile}, 1, 2},
      {"the books and the shelves held, the recent reads clicked",
       {library_files::kDownloadFile, library_files::kBookshelfFile}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ShelfSurroundings surroundings;
    surroundings.markMigrated();
    const ShownLibrary library = makeLibraryOfTwoShelves();
    shelf::VantiroShelf::defaultBookshelfId = 0;
    const BusyWait windowWait(BusyWait::kWindowWaitMs);
    CMainDlg window;
    ASSERT_TRUE(window.onInitDialog(false, false));
    window.show();
    CSub1Dlg& view = *window.libraryView();
    const auto clickShelf = [&](int row) {
      const int y = row * CShelfListCtrl::kRowHeight + CShelfListCtrl::kRowHeight / 2;
      QTest::mouseClick(view.shelfList()->viewport(), Qt::LeftButton, {}, QPoint(60, y));
    };
    clickShelf(c.to);
    ASSERT_TRUE(testing::waitUntil([&] { return !view.listLoading(); }));
    const ShownLibrary clicked = shownLibrary(view);
    ASSERT_EQ(clicked.highlighted, library.shelves[c.to]);
    clickShelf(c.from);
    ASSERT_TRUE(testing::waitUntil([&] { return !view.listLoading() && shownLibrary(view) != clicked; }));
    const ShownLibrary before = shownLibrary(view);
    const bool noBooksBefore = view.noBooksPicture()->isVisible();
    if (view.toast()) view.toast()->hide();
    {
      std::vector<std::unique_ptr<HeldSqliteFile>> holders;
      for (const std::u16string_view file : c.held) {
        holders.push_back(std::make_unique<HeldSqliteFile>(toNativePath(library_files::libraryFile(file)),
                                                           HeldSqliteFile::Hold::Exclusive));
        ASSERT_TRUE(holders.back()->held()) << "is sqlite3 installed?";
      }
      {
        const dbtest::BusySleeps sleeps;
        clickShelf(c.to);
        EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()), sleeps.allowedForAWindowThread());
      }
      // The shelf highlighted is the one whose list shows, until the one
      // clicked can be read.
      EXPECT_EQ(shownLibrary(view), before) << "the list shown changed for a read that failed";
      EXPECT_EQ(view.noBooksPicture()->isVisible(), noBooksBefore) << "a list not read is shown as one without books";
      ASSERT_TRUE(view.toast());
      EXPECT_TRUE(view.toast()->isVisible()) << "nothing told";
      EXPECT_EQ(view.toast()->lines(), splitToastLines(LibraryReadFailureText(SQLiteFailure::Busy)));
      testing::saveScreenshot(window, QStringLiteral("running-shelf-click-under-a-hold-") + QString::number(c.to) +
                                          QStringLiteral("-") + QString::number(c.held.size()));
      // Told once while the reads fail: another click, another activation.
      view.toast()->hide();
      clickShelf(c.to);
      QEvent activation(QEvent::WindowActivate);
      QApplication::sendEvent(&window, &activation);
      EXPECT_FALSE(view.toast()->isVisible()) << "told again";
    }
    EXPECT_TRUE(testing::waitUntil([&] { return !view.listLoading() && shownLibrary(view) == clicked; }))
        << "the shelf clicked was not shown once the files freed";
    EXPECT_EQ(view.noBooksPicture()->isVisible(), clicked.titles.empty());
  }
}

}  // namespace
}  // namespace lumeno::shelfapp
