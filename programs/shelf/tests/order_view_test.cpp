// The order list against the store simulator with 120 purchases: paging,
// categories, searches with "&", "%", "_" and Hangul, an item's file list,
// ticked and whole-category downloads merged into a temporary library (no
// duplicates on a second run), and the list query dialog cancelled half
// way or meeting another program's hold.  Screenshots of the list, of the
// dialog mid-progress and of the notice of rows not written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "db/library_files.h"
#include "download_dlg.h"
#include "list_buttons.h"
#include "order_fixture.h"
#include "order_list_ctrl.h"
#include "page_btn.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/vantiro_shelf.h"
#include "shelf_fixture.h"
#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"
#include "sub2_dlg.h"
#include "tab_list_ctrl.h"
#include "testing/closed_port.h"
#include "testing/held_sqlite_file.h"
#include "toast.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp::testing {
namespace {

constexpr char16_t kStoreKey[] = u"Software\\Lumeno\\Store";

class OrderView : public ::testing::Test {
 protected:
  OrderView() : surroundings(makeOrderFixtures(scratch.path())) {
    surroundings.markMigrated();
    shelf = shelf::VantiroShelf::create();
    auto user = shelf::User::create();
    user->setMemberNum(u"1000001");
    shelf->setUser(user);
    view = std::make_unique<CSub2Dlg>(nullptr, shelf, [this](const DTOList<BookDTO>& records) {
      ++handOvers;
      handed = records;
    });
    view->resize(1022, 666);
    view->show();
  }
  ~OrderView() override { view.reset(); }

  bool idle() { return waitUntil([&] { return !view->isBusy(); }); }
  void showCategory(int index) {
    view->tabList()->setCurrentRow(index);
    ASSERT_TRUE(idle());
  }
  int visiblePageButtons() const {
    int count = 0;
    for (int i = 0; i < 10; ++i) count += view->pageButton(i)->isVisible() ? 1 : 0;
    return count;
  }
  int rowOf(const std::u16string& title) const {
    const auto& rows = view->mainList()->rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i]->getTitle() == title) return static_cast<int>(i);
    return -1;
  }
  void tick(bool subList, int row) { view->onListClick(subList, row, QPoint(20, 45)); }
  int libraryRows() { return shelf->getLibrary()->getAllBookCount(); }

  lumeno::testing::ScratchFolder scratch;
  ShelfSurroundings surroundings;
  FW::RefPtr<shelf::VantiroShelf> shelf;
  std::unique_ptr<CSub2Dlg> view;
  int handOvers = 0;
  DTOList<BookDTO> handed;
};

TEST_F(OrderView, PagesOfFiftyCategoriesAndTheEmptyNotice) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  EXPECT_EQ(view->totalCount(), kOwnedCount);
  EXPECT_EQ(view->pageCount(), 2);
  EXPECT_EQ(view->mainList()->rowCount(), 50);
  EXPECT_EQ(visiblePageButtons(), 2);
  EXPECT_TRUE(view->pageButton(0)->isSelected());
  EXPECT_FALSE(view->control(CSub2Dlg::kIdPrevious)->isVisible());
  EXPECT_FALSE(view->control(CSub2Dlg::kIdNext)->isVisible());
  EXPECT_FALSE(view->emptyNotice()->isVisible());
  saveScreenshot(*view, QStringLiteral("order_list"));

  view->pageButton(1)->click();
  ASSERT_TRUE(idle());
  EXPECT_EQ(view->currentPage(), 2);
  EXPECT_EQ(view->mainList()->rowCount(), kOwnedCount - 50);
  EXPECT_TRUE(view->pageButton(1)->isSelected());
  EXPECT_FALSE(view->pageButton(0)->isSelected());

  struct Case {
    int category;
    int count;
  };
  for (const Case& test : {Case{1, kTenYearCount}, Case{3, kWebNovelCount}, Case{0, kOwnedCount}}) {
    showCategory(test.category);
    EXPECT_EQ(view->tabIndex(), test.category);
    EXPECT_EQ(view->totalCount(), test.count);
    EXPECT_EQ(view->currentPage(), 1);
  }
  showCategory(3);
  saveScreenshot(*view, QStringLiteral("order_list_web_novels"));

  view->searchEdit()->setText(QStringLiteral("어디에도 없는 책"));
  view->onSearch();
  ASSERT_TRUE(idle());
  EXPECT_TRUE(view->emptyNotice()->isVisible());
  EXPECT_EQ(visiblePageButtons(), 0);
  EXPECT_EQ(view->mainList()->height(), 0);
}

// With the store down the purchases are not told as none: the list's place
// says the store could not be reached, a sub list's too, and the whole
// category's download says so instead of doing nothing.  Once the store
// answers again the list comes back.
TEST_F(OrderView, AStoreNotReachedIsNotToldAsAnEmptyList) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  ASSERT_EQ(view->totalCount(), kOwnedCount);
  const std::u16string storeHost = *readRegistryString(RegistryRoot::CurrentUser, kStoreKey, u"XmlHost");
  const lumeno::testing::ClosedPort closed;
  writeRegistryValue(RegistryRoot::CurrentUser, kStoreKey, u"XmlHost",
                     RegistryValue::string(utf8ToUtf16(closed.hostAndPort())));
  const QString unreached =
      QStringLiteral("스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요.");
  for (const int category : {1, 0}) {
    SCOPED_TRACE(category);
    showCategory(category);
    EXPECT_TRUE(view->emptyNotice()->isVisible());
    EXPECT_EQ(view->emptyNotice()->text(), unreached);
    EXPECT_EQ(view->mainList()->rowCount(), 0);
  }
  saveScreenshot(*view, QStringLiteral("order_list_store_not_reached"));
  const QRect notice = view->emptyNotice()->geometry();
  EXPECT_TRUE(QRect(221, 51, view->width() - 221, view->height() - 51).contains(notice)) << "the notice is cut";
  EXPECT_GE(notice.width(),
            QFontMetrics(ShelfFont(14, true)).horizontalAdvance(unreached.section(QLatin1Char('\n'), 1, 1)));

  view->control(CSub2Dlg::kIdDownloadAll)->click();
  ASSERT_TRUE(idle());
  ASSERT_TRUE(view->toast());
  EXPECT_TRUE(view->toast()->isVisible());
  EXPECT_EQ(view->toast()->windowTitle(), QString(unreached).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  EXPECT_EQ(handOvers, 0);

  writeRegistryValue(RegistryRoot::CurrentUser, kStoreKey, u"XmlHost", RegistryValue::string(storeHost));
  showCategory(1);
  EXPECT_EQ(view->totalCount(), kTenYearCount);
  EXPECT_FALSE(view->emptyNotice()->isVisible());
}

TEST_F(OrderView, SearchSendsSpecialCharactersAndHangulIntact) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  struct Case {
    const char16_t* search;
    const char16_t* title;
  };
  const Case cases[] = {{u"&", u"톰&제리의 모험"},
                        {u"%", u"100% 순수"},
                        {u"_", u"snake_case 연구"},
                        {u"한글", u"한글날 특집"},
                        {u"&제리", u"톰&제리의 모험"}};
  for (const Case& test : cases) {
    view->searchEdit()->setText(QString::fromUtf16(test.search));
    view->onSearch();
    ASSERT_TRUE(idle());
    EXPECT_EQ(view->totalCount(), 1) << QString::fromUtf16(test.search).toStdString();
    ASSERT_EQ(view->mainList()->rowCount(), 1);
    EXPECT_EQ(view->mainList()->rows()[0]->getTitle(), test.title);
  }
  // An empty search asks nothing.
  view->searchEdit()->clear();
  view->onSearch();
  EXPECT_FALSE(view->isBusy());
  ASSERT_NE(view->toast(), nullptr);
  EXPECT_EQ(view->toast()->lines().front(), u"검색어를 입력해 주세요.");
}

TEST_F(OrderView, TickedFilesOfAnOpenedSeriesAreMergedWithoutExpanding) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  const int series = rowOf(u"별의 시리즈");
  ASSERT_EQ(series, kSeriesRow);
  const QRect more = COrderListCtrl::moreRect(QRect(0, 0, view->mainList()->viewport()->width(), 101));
  view->onListClick(false, series, more.center());
  ASSERT_TRUE(idle());
  EXPECT_EQ(view->subMode(), 1);
  EXPECT_TRUE(view->backButton()->isVisible());
  EXPECT_EQ(view->backButton()->text(), QStringLiteral("별의 시리즈"));
  ASSERT_EQ(view->subList()->rowCount(), 2);
  saveScreenshot(*view, QStringLiteral("order_list_files"));

  tick(true, 1);
  EXPECT_TRUE(view->subList()->rows()[1]->isChecked());
  view->downloadChecked();
  EXPECT_EQ(handOvers, 1);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]->getBookNum(), u"100000012");
  EXPECT_TRUE(shelf->getLibrary()->selectDownloadByBookNum(u"100000012", u"02", u"A"));
  EXPECT_FALSE(shelf->getLibrary()->selectDownloadByBookNum(u"100000011", u"01", u"A"));

  // Back to the list as it was, the search box emptied.
  view->closeSubList();
  EXPECT_EQ(view->subMode(), 0);
  EXPECT_EQ(view->mainList()->rowCount(), 50);
  EXPECT_TRUE(view->searchEdit()->text().isEmpty());

  // Nothing ticked: a notice, no dialog, nothing handed over.
  view->downloadChecked();
  EXPECT_EQ(handOvers, 1);
  EXPECT_EQ(view->toast()->lines().front(), u"다운로드할 도서를 선택해 주세요.");
}

TEST_F(OrderView, WholeCategoryDownloadTwiceAddsNoDuplicatesAndLocksTheRows) {
  showCategory(1);
  view->downloadAll();
  ASSERT_TRUE(idle());
  EXPECT_EQ(handOvers, 1);
  EXPECT_EQ(handed.size(), size_t(kTenYearCount));
  const int rows = libraryRows();
  EXPECT_GE(rows, kTenYearCount);

  view->downloadAll();
  ASSERT_TRUE(idle());
  EXPECT_EQ(libraryRows(), rows);

  // Every item's file is in the library now: locked, and ticking all
  // leaves them unticked.
  view->selectTab(-1);
  ASSERT_TRUE(idle());
  ASSERT_EQ(view->mainList()->rowCount(), kTenYearCount);
  view->onCheckAll(true);
  for (const auto& row : view->mainList()->rows()) {
    EXPECT_TRUE(row->isLocked());
    EXPECT_FALSE(row->isChecked());
  }
}

TEST_F(OrderView, ExpandedSeriesAndSerialAreMergedFileByFile) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  tick(false, 0);
  tick(false, kSeriesRow);
  view->downloadChecked();
  // The book and both volumes of the series.
  EXPECT_EQ(handed.size(), 3u);

  showCategory(3);
  tick(false, 0);  // the serial with three episodes
  view->downloadChecked();
  EXPECT_EQ(handed.size(), 3u);
  for (const auto& record : handed) EXPECT_EQ(record->getSerialNum(), u"se0001");
  view->selectTab(-1);
  ASSERT_TRUE(idle());
  EXPECT_TRUE(view->mainList()->rows()[0]->isLocked());
}

TEST_F(OrderView, CancellingTheListQueryDialogKeepsWhatWasMerged) {
  view->selectTab(0);
  ASSERT_TRUE(idle());
  // One book, then the series whose file list hangs: the dialog waits on it
  // after the book.  (A second book between them could be merged before the
  // cancel lands, however quickly it is clicked.)
  tick(false, 0);
  tick(false, kSeriesRow);
  ASSERT_TRUE(surroundings.simulator().setFault("delay", "shelf.file_list", 20000, 1));
  bool shot = false;
  whenShown<CDownloadDlg>([](CDownloadDlg& dialog) { return dialog.progressBar()->value() >= 1; },
                          [&](CDownloadDlg& dialog) {
                            saveScreenshot(dialog, QStringLiteral("list_query_dialog"));
                            shot = true;
                            dialog.cancelButton()->click();
                          });
  int result = 0;
  view->setDialogRunner([&](CDownloadDlg& dialog) { return result = dialog.exec(); });
  view->downloadChecked();
  EXPECT_TRUE(shot);
  EXPECT_EQ(result, 2);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0]->getBookNum(), u"100000001");
}

// Under another program's hold on the library, the rows whose files are in
// it are not offered as missing from it: every row shows locked, and the
// person is told the library was not read.  Free again, the rows show as
// the library has them.
TEST_F(OrderView, RowsTheLibraryCannotBeReadForAreNotOfferedAndTheFailureIsTold) {
  showCategory(1);
  view->downloadAll();
  ASSERT_TRUE(idle());
  const auto allLocked = [&] {
    for (const auto& row : view->mainList()->rows())
      if (!row->isLocked()) return false;
    return true;
  };
  {
    lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                                           lumeno::testing::HeldSqliteFile::Hold::Exclusive);
    ASSERT_TRUE(holder.held());
    view->selectTab(-1);
    ASSERT_TRUE(idle());
    ASSERT_EQ(view->mainList()->rowCount(), kTenYearCount);
    EXPECT_TRUE(allLocked()) << "a row in the library was offered as missing from it";
    ASSERT_TRUE(view->toast());
    EXPECT_TRUE(view->toast()->isVisible());
    EXPECT_EQ(view->toast()->lines(), splitToastLines(u"서재 목록을 읽지 못하였습니다.\n다른 프로그램이 서재 파일을 "
                                                      u"쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요."));
    saveScreenshot(*view->window(), QStringLiteral("order_list_library_not_read"));
  }
  view->selectTab(-1);
  ASSERT_TRUE(idle());
  EXPECT_TRUE(allLocked());
  EXPECT_FALSE(view->toast()->isVisible());
}

// Under another program's hold that outlasts the wait every writer of the
// library makes, the chosen rows are not merged: the person is told with
// the cause and the rows' names as the progress line shows them (a
// serial's entries with their volumes), and nothing is stored or handed on.
TEST_F(OrderView, RowsNotWrittenUnderAnotherProgramsHoldAreToldAndNoneIsKept) {
  struct Case {
    int category;
    std::vector<int> ticked;
    std::u16string named;  // empty: the first row's title and the series
  };
  const Case cases[] = {
      {-1, {0, kSeriesRow}, {}},
      {3, {1, 2}, u"연재 소설-제1화, 연재 소설-제2화"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    if (c.category < 0) {
      view->selectTab(0);
      ASSERT_TRUE(idle());
    } else {
      showCategory(c.category);
    }
    for (int row : c.ticked) tick(false, row);
    const std::u16string named = c.named.empty() ? view->mainList()->rows()[0]->getTitle() + u", 별의 시리즈" : c.named;
    const std::u16string told =
        u"구매 목록의 책을 서재에 추가하지 못하였습니다.\n"
        u"다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.\n"
        u"추가하지 못한 책: " +
        named;
    int result = -1;
    handOvers = 0;
    view->setDialogRunner([&](CDownloadDlg& dialog) { return result = dialog.exec(); });
    {
      lumeno::testing::HeldSqliteFile holder(toNativePath(library_files::libraryFile(library_files::kDownloadFile)),
                                             lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      view->downloadChecked();
      EXPECT_EQ(result, 0);
      ASSERT_TRUE(view->toast());
      std::u16string shown;
      for (const auto& line : view->toast()->lines()) shown += line;
      EXPECT_EQ(shown, told);
      if (c.category < 0) saveScreenshot(*view->window(), QStringLiteral("order_list_rows_not_written"));
    }
    EXPECT_EQ(handOvers, 1);
    EXPECT_TRUE(handed.empty());
    EXPECT_EQ(libraryRows(), 0);
    EXPECT_FALSE(shelf->getLibrary()->selectDownloadByBookNum(u"100000001", u"01", u"A"));
  }
}

}  // namespace
}  // namespace lumeno::shelfapp::testing
