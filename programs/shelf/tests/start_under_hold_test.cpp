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
#include <algorithm>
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
  EXPECT_LE(sleeps.sleptOn(std::this_thread::get_id()).count(), BusyWait::kWindowWaitMs);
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
  EXPECT_LE(sleeps->sleptOn(std::this_thread::get_id()).count(), BusyWait::kWindowWaitMs);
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

}  // namespace
}  // namespace lumeno::shelfapp
