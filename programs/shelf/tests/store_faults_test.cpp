// The shelf when the store misbehaves on the way a user takes, one fault at
// a time: the store down (unreachable, or answering 500) when the log-in
// runs by itself, a book file cut half way, an HTML page where the library
// list should be.  Each ends in the window's own message with the library,
// the book folder and the stored settings as they were, and once the store
// behaves again the same step completes with nothing lost or doubled.
#include <gtest/gtest.h>
#include <QTest>

#include <filesystem>
#include <set>
#include <tuple>

#include "db/sort_order.h"
#include "db/vantiro_registry.h"
#include "library_view.h"
#include "login_dlg.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "shelf/book_shelf.h"
#include "shelf/library_merge.h"
#include "shelf/store_login.h"
#include "shelf_fixture.h"
#include "shelfapp/text_fitting.h"
#include "testing/closed_port.h"
#include "testing/scratch.h"
#include "toast.h"
#include "ui/store_messages.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {
namespace {

void setXmlHost(const std::u16string& host) {
  writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost", RegistryValue::string(host));
}

// The default shelf's books by what identifies a stored file, read from the
// library itself, to tell a lost or a doubled row from an unchanged library.
using LibraryRows = std::multiset<std::tuple<std::u16string, std::u16string, std::u16string, std::u16string>>;
LibraryRows libraryRows(Shelvane& library) {
  const int32_t shelf = shelf::VantiroShelf::defaultBookshelfId;
  LibraryRows rows;
  const auto books = library.selectBookList(shelf, 0, true, sortOptionTable()[0], SortDirection(u"asc", 1), 0,
                                            library.getBookCount(shelf, true));
  if (books)
    for (const auto& book : *books)
      rows.emplace(book->getBookNum(), book->getSerialNum(), book->getSplitNum(), book->getFileType());
  return rows;
}

class StoreFaults : public ::testing::Test {
 protected:
  StoreFaults() { surroundings_.markMigrated(); }

  // A window over the member's merged library, as after an earlier start.
  void openWindowOverTheLibrary() {
    openWindow();
    auto user = shelf::requestLogin(u"reader", u"reader-pass");
    ASSERT_TRUE(user);
    shelf::BookShelf merge(window_->getShelf()->getLibraryRef(), shelf::fetchSeriesBookList);
    ASSERT_TRUE(shelf::mergeMemberLibrary(merge, *user, u"all", shelf::VantiroShelf::defaultBookshelfId));
    view().resetView(1);
  }
  void openWindow() {
    window_ = std::make_unique<CMainDlg>();
    window_->onInitDialog(false, false);
    window_->setMinimumSize(0, 0);
    window_->resize(1022, 753);
    window_->show();
  }
  CSub1Dlg& view() { return *window_->libraryView(); }
  Shelvane& library() { return *window_->getShelf()->getLibrary(); }
  std::vector<std::u16string> viewToast() {
    return view().toast() && view().toast()->isVisible() ? view().toast()->lines() : std::vector<std::u16string>{};
  }
  // The shown list may fill in page by page: waits for the book's entry.
  // Its place in the list, or -1 when it never came.
  int shownIndexOf(std::u16string_view bookNum) {
    int index = -1;
    testing::waitUntil([&] {
      for (size_t i = 0; i < view().items().size(); ++i)
        if (view().items()[i] && view().items()[i]->getBookNum() == bookNum) index = static_cast<int>(i);
      return index >= 0;
    });
    return index;
  }
  std::filesystem::path bookFolder() { return toNativePath(window_->getShelf()->getRegistry()->getBookFolder()); }
  bool partFilesLeft() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bookFolder(), error))
      if (entry.path().extension() == ".part") return true;
    return false;
  }

  testing::ShelfSurroundings surroundings_;
  std::unique_ptr<CMainDlg> window_;
};

// The order-list tab asks for a log-in; the dialog submits the stored id
// and password by itself, the store fails it, the user closes the dialog.
// The toast tells the cause: a store never reached is not a refused log-in.
TEST_F(StoreFaults, StoreDownAtLogInKeepsTheLibraryAndThePasswordForTheNextStart) {
  struct Case {
    const char* what;
    bool unreachable;
    std::vector<std::u16string> toast;
  };
  const Case cases[] = {
      {"unreachable", true, splitToastLines(ui::StoreUnreachableText().toStdU16String())},
      {"status_500", false, {u"로그인 실패 하였습니다."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VantiroRegistry::create()->saveAutoLogin(true, u"reader", u"reader-pass");
    openWindowOverTheLibrary();
    const auto before = libraryRows(library());
    ASSERT_FALSE(before.empty());
    window_->getShelf()->setUser({});
    const size_t loginsBefore = surroundings_.simulator().requestsOf("shelf.login").size();
    const lumeno::testing::ClosedPort closed;
    if (c.unreachable) {
      setXmlHost(utf8ToUtf16(closed.hostAndPort()));
    } else {
      ASSERT_TRUE(surroundings_.simulator().setFault("status_500", "shelf.login"));
    }

    std::vector<std::u16string> shown;
    int result = -1;
    window_->setLoginRunner([&](CLoginDlg& dialog) {
      testing::whenShown<CLoginDlg>(
          [](CLoginDlg& open) { return open.toast() && open.loginButton()->isEnabled() && open.toast()->isVisible(); },
          [&](CLoginDlg& open) {
            shown = open.toast()->lines();
            testing::saveScreenshot(open, QStringLiteral("fault-login-%1").arg(QLatin1String(c.what)));
            open.done(2);
          });
      result = dialog.exec();
      return result;
    });
    QTest::mouseClick(window_->tabButton(kOrderView), Qt::LeftButton);
    EXPECT_EQ(shown, c.toast);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(window_->currentView(), kLibraryView);
    EXPECT_TRUE(view().isVisible());
    EXPECT_FALSE(window_->getShelf()->getUser());
    EXPECT_EQ(libraryRows(library()), before);
    EXPECT_EQ(surroundings_.simulator().requestsOf("shelf.login").size(), loginsBefore + (c.unreachable ? 0 : 1));
    const FW::RefPtr<VantiroRegistry> stored = VantiroRegistry::create();
    EXPECT_TRUE(stored->isAutoLogin());
    EXPECT_EQ(stored->getId(), u"reader");
    EXPECT_EQ(stored->getPassword(), u"reader-pass") << "the next start logs in by itself";

    // The store is back; the next start logs in by itself from the tab.
    setXmlHost(utf8ToUtf16(surroundings_.simulator().host()));
    ASSERT_TRUE(surroundings_.simulator().clearFaults());
    window_.reset();
    openWindow();
    QTest::mouseClick(window_->tabButton(kOrderView), Qt::LeftButton);
    EXPECT_EQ(window_->currentView(), kOrderView);
    ASSERT_TRUE(window_->getShelf()->getUser());
    EXPECT_EQ(window_->getShelf()->getUser()->getMemberNum(), u"1000001");
    EXPECT_EQ(VantiroRegistry::create()->getPassword(), u"reader-pass");
    window_->tabButton(kLibraryView)->click();
    EXPECT_EQ(libraryRows(library()), before);
    window_.reset();
  }
}

// A book cut half way: the library view reports it after the queue, the
// book stays not downloaded with no file and no part file; a second
// double-click fetches the whole file, recorded on the same row.
TEST_F(StoreFaults, ACutBookDownloadIsReportedAndTheRetryCompletesIt) {
  openWindowOverTheLibrary();
  if (!view().adultView()) view().onAdultSwitch();
  const auto before = libraryRows(library());
  const int32_t booksBefore = library().getAllBookCount();
  const int index = shownIndexOf(u"100000001");
  ASSERT_GE(index, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[index];
  ASSERT_EQ(entry->getDownloadTime(), 0);
  const std::u16string title = entry->getTitle();
  const std::filesystem::path finished = bookFolder() / "10000000101.qzb";

  ASSERT_TRUE(surroundings_.simulator().setFault("cut", "shelf.book_file", 0, 1));
  view().onEntryDoubleClicked(index);
  EXPECT_EQ(entry->getDownloadState(), 1);
  ASSERT_TRUE(testing::waitUntil([&] { return !viewToast().empty(); }));
  EXPECT_EQ(viewToast(), (std::vector<std::u16string>{title + u" 오류가 발생 하였습니다.\n",
                                                      u"오류코드:12030 스토어에 연결하지 못하였습니다.\n",
                                                      u"네트워크 연결을 확인한 뒤 다시 시도해 주세요."}));
  EXPECT_EQ(view().toast()->duration(), 5000);
  testing::saveScreenshot(*view().toast(), QStringLiteral("fault-cut-download"));
  EXPECT_EQ(entry->getDownloadState(), 0);
  EXPECT_FALSE(std::filesystem::exists(finished));
  EXPECT_FALSE(partFilesLeft());
  auto stored = library().selectBookByBookFile(u"100000001", u"01", u"0");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getDownloadTime(), 0);
  EXPECT_EQ(stored->getFileName(), u"");
  EXPECT_EQ(library().getAllBookCount(), booksBefore);

  view().onEntryDoubleClicked(index);
  ASSERT_TRUE(testing::waitUntil([&] { return entry->getDownloadState() == 2; }));
  // Done means the file is in place under its own name, not still a part.
  EXPECT_TRUE(std::filesystem::is_regular_file(finished));
  EXPECT_EQ(lumeno::testing::readFile(finished),
            lumeno::testing::readFile(surroundings_.simulator().fixtures() / "books" / "10000000101.qzb"));
  EXPECT_FALSE(partFilesLeft());
  stored = library().selectBookByBookFile(u"100000001", u"01", u"0");
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->getDownloadTime(), 0);
  EXPECT_EQ(toNativePath(stored->getFileName()), finished);
  EXPECT_EQ(stored->getDownloadId(), entry->getDownloadId()) << "the same row, not a second one";
  EXPECT_EQ(library().getAllBookCount(), booksBefore);
  EXPECT_EQ(libraryRows(library()), before);
  EXPECT_EQ(surroundings_.simulator().requestsOf("shelf.book_file").size(), 2u);
}

// A book the books folder cannot take is told with the cause after its
// code, as a file that cannot take its name is: where the part file would
// go stands a folder, which the system refuses as it refuses a read-only
// folder (root, who runs the tests, may write any folder).  Nothing is
// left and the book stays to be fetched again.
TEST_F(StoreFaults, ADownloadTheBooksFolderRefusesIsToldByItsCause) {
  openWindowOverTheLibrary();
  if (!view().adultView()) view().onAdultSwitch();
  const int index = shownIndexOf(u"100000001");
  ASSERT_GE(index, 0);
  const FW::RefPtr<BookDTO> entry = view().items()[index];
  const std::filesystem::path finished = bookFolder() / "10000000101.qzb";
  const std::filesystem::path partPlace = bookFolder() / "10000000101.qzb.unlisted.part";
  std::filesystem::create_directories(partPlace);

  view().onEntryDoubleClicked(index);
  ASSERT_TRUE(testing::waitUntil([&] { return !viewToast().empty(); }));
  EXPECT_EQ(viewToast(), (std::vector<std::u16string>{entry->getTitle() + u" 오류가 발생 하였습니다.\n",
                                                      u"오류코드:5 책 폴더에 쓸 수 없습니다.\n",
                                                      u"읽기 전용 디스크인지, 쓰기 권한을 확인해 주세요."}));
  testing::saveScreenshot(*view().toast(), QStringLiteral("fault-books-folder-refused"));
  EXPECT_EQ(entry->getDownloadState(), 0);
  EXPECT_FALSE(std::filesystem::exists(finished));
  auto stored = library().selectBookByBookFile(u"100000001", u"01", u"0");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->getFileName(), u"");
}

// A store link whose list comes back as an HTML page: only the window's
// "downloading" notice, and the library as it was (a book of the user's
// own included).  The same link once the store answers merges the list;
// a third time adds nothing.
TEST_F(StoreFaults, AnHtmlPageForTheListChangesNothingAndTheNextMergeAddsEachBookOnce) {
  openWindow();
  auto own = OrderDTO::create();
  own->setUserNum(u"1000001");
  own->setBookNum(u"900000001");
  own->setSplitNum(u"01");
  own->setFileType(u"0");
  own->setTitle(u"내 책");
  own->setServiceType(u"buy");
  shelf::BookShelf merge(window_->getShelf()->getLibraryRef());
  ASSERT_EQ(merge.addBook(u"1000001", *own, shelf::VantiroShelf::defaultBookshelfId).size(), 1u);
  const auto before = libraryRows(library());
  ASSERT_EQ(before.size(), 1u);

  const std::u16string link = u"/vantiroshelf /url:http://" + utf8ToUtf16(surroundings_.simulator().host()) +
                              u"/xml/shelvane_list.asp?member_num=1000001";
  ASSERT_TRUE(surroundings_.simulator().setFault("html_page", "shelf.list", 0, 1));
  window_->onCopyData(link);
  ASSERT_TRUE(window_->toast());
  EXPECT_EQ(window_->toast()->lines(), std::vector<std::u16string>{u"책파일 다운로드 중입니다."});
  EXPECT_EQ(window_->toast()->duration(), 2500);
  window_->waitForListDownloads();
  QApplication::processEvents();
  EXPECT_EQ(surroundings_.simulator().requestsOf("shelf.list").size(), 1u);
  EXPECT_EQ(libraryRows(library()), before);
  EXPECT_EQ(window_->pendingDownloadCount(), 0u);

  window_->onCopyData(link);
  window_->waitForListDownloads();
  ASSERT_TRUE(testing::waitUntil([&] { return libraryRows(library()).size() > 1; }));
  const auto merged = libraryRows(library());
  EXPECT_EQ(merged.count(*before.begin()), 1u) << "the user's own book stays";
  EXPECT_EQ(std::set(merged.begin(), merged.end()).size(), merged.size()) << "no row twice";
  const int32_t books = library().getAllBookCount();

  window_->onCopyData(link);
  window_->waitForListDownloads();
  QApplication::processEvents();
  EXPECT_EQ(libraryRows(library()), merged);
  EXPECT_EQ(library().getAllBookCount(), books);
  EXPECT_EQ(surroundings_.simulator().requestsOf("shelf.list").size(), 3u);
}

}  // namespace
}  // namespace lumeno::shelfapp
