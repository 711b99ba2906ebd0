// The main window: what handed-over command lines do (the home page, store
// lists merged into the library, web log-in results with and without this
// shelf's token), the tabs, menus, log-out and layout, and its screenshots
// logged out and in, with an empty and a full library.
#include <gtest/gtest.h>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

#include "book_file_down_dlg.h"
#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "library_view.h"
#include "login_dlg.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sample_books/sample_epub.h"
#include "shelf_fixture.h"
#include "shelfapp/text_fitting.h"
#include "testing/held_sqlite_file.h"
#include "testing/scoped_environment.h"
#include "toast.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {
namespace {

class MainDlgTest : public ::testing::Test {
 protected:
  MainDlgTest() {
    surroundings_.markMigrated();
    window_ = std::make_unique<CMainDlg>();
    window_->onInitDialog(false, false);
    window_->show();
  }

  std::u16string hostAddress(std::string_view pathAndQuery) {
    return u"http://" + utf8ToUtf16(surroundings_.simulator().host()) + utf8ToUtf16(pathAndQuery);
  }
  void handOver(const std::u16string& arguments) { window_->onCopyData(u"/vantiroshelf " + arguments); }
  size_t listRequests() { return surroundings_.simulator().requestsOf("shelf.list").size(); }

  testing::ShelfSurroundings surroundings_;
  std::unique_ptr<CMainDlg> window_;
};

TEST_F(MainDlgTest, HomePageDoesNothingAndAForeignListIsRefusedAloud) {
  handOver(u"/url:" + hostAddress("/mRoute.asp?site=vantiro&os=pc&login=N"));
  handOver(u"/parvo:needAfterService");
  window_->waitForListDownloads();
  EXPECT_EQ(listRequests(), 0u);
  EXPECT_FALSE(window_->toast());
  testing::saveScreenshot(*window_, QStringLiteral("main-logged-out-empty"));

  handOver(u"/url:https://evil.example/xml/shelvane_list.asp?member_num=1000001");
  window_->waitForListDownloads();
  EXPECT_EQ(listRequests(), 0u);
  ASSERT_TRUE(window_->toast());
  EXPECT_EQ(window_->toast()->lines(), (std::vector<std::u16string>{u"스토어의 주소가 아니어서 책을 받지 않았습니다.\n",
                                                                    u"구매목록에서 책을 받아 주세요."}));
}

TEST_F(MainDlgTest, AListAddressMergesItsRowsIntoTheLibrary) {
  EXPECT_EQ(window_->libraryView()->items().size(), 0u);
  handOver(u"/url:" + hostAddress("/xml/shelvane_list.asp?member_num=1000001"));
  ASSERT_TRUE(window_->toast());
  EXPECT_EQ(window_->toast()->lines(), std::vector<std::u16string>{u"책파일 다운로드 중입니다."});
  EXPECT_EQ(window_->toast()->duration(), 2500);
  window_->waitForListDownloads();
  ASSERT_TRUE(testing::waitUntil([&] { return window_->libraryView()->items().size() > 0; }));
  EXPECT_EQ(listRequests(), 1u);
  EXPECT_EQ(window_->pendingDownloadCount(), 0u) << "the window took the new rows";
  // The linked books are queued on the download strip and fetched.
  CSub1Dlg& library = *window_->libraryView();
  ASSERT_TRUE(library.downloadDialog());
  EXPECT_GT(library.downloadDialog()->state().jobCount, 0u);
  ASSERT_TRUE(testing::waitUntil([&] {
    const auto book = window_->getShelf()->getLibrary()->selectBookByBookFile(u"100000005", u"01", u"A");
    return book && book->getDownloadTime() != 0;
  }));
  // A later line without `url` does not fetch the list again.
  handOver(u"/parvo:x");
  window_->waitForListDownloads();
  EXPECT_EQ(listRequests(), 1u);
  testing::saveScreenshot(*window_, QStringLiteral("main-logged-out-full"));
}

TEST_F(MainDlgTest, PreviewsOnNoStoreHostAreRefusedAloudAndTheOtherRowsStillMerge) {
  // The store's list names a host that is no store's as the preview of its
  // first two rows: neither opens, and the person hears of both.
  ASSERT_TRUE(surroundings_.simulator().setFault("foreign_preview", "shelf.list", 2, 1));
  handOver(u"/url:" + hostAddress("/xml/shelvane_list.asp?member_num=1000001"));
  window_->waitForListDownloads();
  const std::vector<std::u16string> refused{u"스토어의 주소가 아니어서\n", u"미리보기 2권을 열지 않았습니다.\n",
                                            u"스토어의 책 화면에서 미리보기를 열어 주세요."};
  ASSERT_TRUE(testing::waitUntil([&] { return window_->toast()->lines() == refused; }))
      << QString::fromStdU16String(window_->toast()->lines().front()).toStdString();
  EXPECT_EQ(window_->toast()->duration(), 4000);
  ASSERT_TRUE(testing::waitUntil([&] { return window_->libraryView()->items().size() > 0; }));
  testing::saveScreenshot(*window_, QStringLiteral("main-refused-previews"));
}

TEST_F(MainDlgTest, ClosingEndsAListDownloadInFlight) {
  // The store holds its reply for ten minutes and the client would wait as
  // long: only the close's cancel lets the window go.
  lumeno::testing::ScopedEnvironment patient("LUMENO_HTTP_STALL_MS", "600000");
  ASSERT_TRUE(surroundings_.simulator().setFault("delay", "shelf.list", 600000, 1));
  handOver(u"/url:" + hostAddress("/xml/shelvane_list.asp?member_num=1000001"));
  window_.reset();
  auto library = shelf::VantiroShelf::create();
  EXPECT_EQ(library->getLibrary()->getAllBookCount(), 0);
}

// A close that comes while the settings or the log-in is open (the window's
// close box, the window manager's, another program's) ends the dialog and
// then the window, as it does without one.
TEST_F(MainDlgTest, AWindowCloseEndsAnOpenDialogAndThenTheWindow) {
  const struct Case {
    const char* what;
    std::function<void(CMainDlg&)> openDialog;
  } cases[] = {
      {"기본설정", [](CMainDlg& window) { window.onConfigCommand(kCmdSettings); }},
      {"로그인", [](CMainDlg& window) { window.onConfigCommand(kCmdLogin); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window_ = std::make_unique<CMainDlg>();
    window_->onInitDialog(false, false);
    window_->show();
    bool dialogShown = false, dialogOutlivedTheClose = false;
    testing::whenShownImpl([&](QWidget& shown) {
      auto* dialog = qobject_cast<QDialog*>(&shown);
      if (!dialog) return false;
      dialogShown = true;
      window_->close();
      // Ended here only when the close left it open.
      QTimer::singleShot(2000, dialog, [&, dialog] {
        dialogOutlivedTheClose = true;
        dialog->reject();
      });
      return true;
    });
    c.openDialog(*window_);
    EXPECT_TRUE(dialogShown);
    EXPECT_FALSE(dialogOutlivedTheClose);
    ASSERT_TRUE(testing::waitUntil([&] { return !window_->isVisible(); })) << "the window stayed open";
  }
}

TEST_F(MainDlgTest, AWebLogInCountsOnlyWithThisShelfsToken) {
  const std::u16string result = u"vantiroshelf://vantiroshelf/orderlist?member_num=123&adult_yn=true";
  handOver(u"/url:" + result);
  handOver(u"/url:vantiroshelf://vantiroshelf/orderlist?login_token=0123&member_num=123&adult_yn=true");
  EXPECT_FALSE(window_->getShelf()->getUser());
  EXPECT_EQ(window_->currentView(), kLibraryView);

  const std::u16string issued = window_->loginTokens().issue(kOrderListCommandAddress);
  handOver(u"/url:" + issued + u"&member_num=123&adult_yn=true");
  ASSERT_TRUE(window_->getShelf()->getUser());
  EXPECT_EQ(window_->getShelf()->getUser()->getMemberNum(), u"123");
  EXPECT_TRUE(window_->getShelf()->getUser()->isAdult());
  EXPECT_EQ(window_->currentView(), kOrderView);
  EXPECT_EQ(window_->tabButton(kOrderView)->shownImage(), 1);
  // The token is spent: the same result again changes nothing.
  window_->getShelf()->setUser({});
  handOver(u"/url:" + issued + u"&member_num=124&adult_yn=true");
  EXPECT_FALSE(window_->getShelf()->getUser());
}

TEST_F(MainDlgTest, AWebLogInEndsTheRunningLogInDialog) {
  int result = -1;
  window_->setLoginRunner([&](CLoginDlg& dialog) {
    testing::whenShown<CLoginDlg>([](CLoginDlg&) { return true; },
                                  [&](CLoginDlg& shown) {
                                    EXPECT_EQ(shown.callbackUrl().rfind(kOrderListCommandAddress, 0), 0u);
                                    handOver(u"/url:" + shown.callbackUrl() + u"&member_num=77&adult_yn=Y");
                                  });
    result = dialog.exec();
    return result;
  });
  QTest::mouseClick(window_->tabButton(kOrderView), Qt::LeftButton);
  EXPECT_EQ(result, kLoginByWeb);
  ASSERT_TRUE(window_->getShelf()->getUser());
  EXPECT_EQ(window_->getShelf()->getUser()->getMemberNum(), u"77");
  EXPECT_FALSE(window_->getShelf()->getUser()->isAdult()) << "only \"True\" means adult";
  EXPECT_EQ(window_->currentView(), kOrderView);
  testing::saveScreenshot(*window_, QStringLiteral("main-logged-in"));
}

TEST_F(MainDlgTest, OrderTabWithoutAUserAsksForALogIn) {
  int asked = 0;
  window_->setLoginRunner([&](CLoginDlg&) {
    ++asked;
    return 2;  // closed
  });
  QTest::mouseClick(window_->tabButton(kOrderView), Qt::LeftButton);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window_->currentView(), kLibraryView);
  EXPECT_EQ(window_->tabButton(kLibraryView)->shownImage(), 1);
}

TEST_F(MainDlgTest, MenusFollowTheUserAndLogOutKeepsTheId) {
  const auto has = [](const std::vector<int>& commands, int command) {
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  };
  EXPECT_TRUE(has(window_->menuCommands(1), kCmdLogin));
  EXPECT_FALSE(has(window_->menuCommands(1), kCmdLogout));
  EXPECT_EQ(window_->menuCommands(2), (std::vector<int>{kCmdStore, kCmdWebNovel, kCmdWebtoon, kCmdLibrary}));

  VantiroRegistry* registry = window_->getShelf()->getRegistry();
  registry->saveAutoLogin(true, u"reader", u"reader-pass");
  auto user = shelf::User::create();
  user->setMemberNum(u"1000001");
  window_->getShelf()->setUser(user);
  window_->switchView(kOrderView, -1);
  EXPECT_TRUE(has(window_->menuCommands(1), kCmdLogout));
  EXPECT_FALSE(has(window_->menuCommands(1), kCmdLogin));

  window_->onConfigCommand(kCmdLogout);
  EXPECT_FALSE(window_->getShelf()->getUser());
  EXPECT_EQ(window_->currentView(), kLibraryView);
  const FW::RefPtr<VantiroRegistry> stored = VantiroRegistry::create();
  EXPECT_TRUE(stored->isAutoLogin());
  EXPECT_EQ(stored->getId(), u"reader");
  EXPECT_EQ(stored->getPassword(), u"");
}

TEST_F(MainDlgTest, OpeningALocalEpubAddsItOnce) {
  const auto book = surroundings_.home() / "견본.EPUB";
  lumeno::testing::writeFile(book, samples::makeSampleEpub());
  const auto pdf = surroundings_.home() / "문서.pdf";
  lumeno::testing::writeFile(pdf, samples::makeSampleEpub());
  const auto open = [&](const std::filesystem::path& file) {
    window_->importLocalFile(fromNativePath(file));
    EXPECT_TRUE(testing::waitUntil([&] { return !window_->libraryView()->libraryWriting(); }));
  };
  open(pdf);
  EXPECT_EQ(window_->libraryView()->items().size(), 0u) << "only EPUB files are added";
  open(book);
  open(book);
  ASSERT_EQ(window_->libraryView()->items().size(), 1u);
  EXPECT_TRUE(QString::fromStdU16String(window_->libraryView()->items()[0]->getTitle())
                  .startsWith(QStringLiteral("루메노 견본책")));
}

// An EPUB opened while another program holds the library's list is added
// off the window's thread: under a hold that outlasts the wait every
// writer makes the person is told it was not added, and nothing of it is
// kept; under one that ends meanwhile it is added once it ends.
TEST_F(MainDlgTest, ALocalEpubOpenedUnderAnotherProgramsHoldIsAddedOnceItEndsOrTheFailureIsTold) {
  const auto book = surroundings_.home() / "견본.EPUB";
  lumeno::testing::writeFile(book, samples::makeSampleEpub());
  const std::filesystem::path list = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  CSub1Dlg& view = *window_->libraryView();
  for (const bool outlasting : {true, false}) {
    SCOPED_TRACE(outlasting ? "a hold outlasting the wait" : "a hold that ends meanwhile");
    {
      lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      window_->importLocalFile(fromNativePath(book));
      EXPECT_TRUE(view.libraryWriting()) << "added on the window's thread";
      if (outlasting) {
        ASSERT_TRUE(testing::waitUntil([&] { return !view.libraryWriting(); }));
        ASSERT_TRUE(view.toast());
        EXPECT_EQ(view.toast()->lines(),
                  splitToastLines(u"'견본.EPUB' 파일을 서재에 추가하지 못하였습니다.\n"
                                  u"다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요."));
        testing::saveScreenshot(*window_, QStringLiteral("main-local-epub-refused"));
      }
    }
    ASSERT_TRUE(testing::waitUntil([&] { return !view.libraryWriting() && !view.listLoading(); }));
    EXPECT_EQ(view.items().size(), outlasting ? 0u : 1u);
  }
}

// The store's list and the free books are written on threads of their own,
// in one batch each.  Under another program's hold that outlasts the wait
// every writer of the library makes, the person is told with its cause and
// none of the books is listed or stored.
TEST_F(MainDlgTest, BooksFromTheStoreNotWrittenUnderAnotherProgramsHoldAreToldAndNoneIsKept) {
  const std::filesystem::path list = toNativePath(library_files::libraryFile(library_files::kDownloadFile));
  const std::u16string held = u"\n다른 프로그램이 서재 파일을 쓰고 있습니다.\n잠시 뒤 다시 시도해 주세요.";
  const struct {
    const char* name;
    std::function<void()> ask;
    std::u16string told;
  } cases[] = {
      {"the store's list", [&] { handOver(u"/url:" + hostAddress("/xml/shelvane_list.asp?member_num=1000001")); },
       u"스토어 목록의 책을 서재에 추가하지 못하였습니다." + held + u"\n추가하지 못한 책: "},
      {"the free books", [&] { window_->onConfigCommand(kCmdFreeBooks); },
       u"무료 도서를 서재에 추가하지 못하였습니다." + held},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      lumeno::testing::HeldSqliteFile holder(list, lumeno::testing::HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      c.ask();
      const auto shown = [&] {
        std::u16string text;
        if (window_->toast())
          for (const auto& line : window_->toast()->lines()) text += line;
        return text;
      };
      ASSERT_TRUE(testing::waitUntil([&] { return shown().starts_with(c.told); }))
          << QString::fromStdU16String(shown()).toStdString();
      testing::saveScreenshot(*window_, QStringLiteral("main-store-books-refused-%1").arg(&c - cases));
    }
    window_->waitForListDownloads();
    CSub1Dlg& view = *window_->libraryView();
    ASSERT_TRUE(testing::waitUntil([&] { return !view.listLoading(); }));
    EXPECT_EQ(view.items().size(), 0u);
    EXPECT_EQ(window_->getShelf()->getLibrary()->getAllBookCount(), 0);
    EXPECT_EQ(window_->pendingDownloadCount(), 0u);
  }
}

TEST_F(MainDlgTest, ResizingKeepsTheButtonsInPlace) {
  for (const QSize size : {QSize(1022, 753), QSize(1400, 900), QSize(800, 600)}) {
    window_->resize(size);
    QApplication::processEvents();
    EXPECT_EQ(window_->tabButton(kLibraryView)->geometry(), QRect(20, 46, 90, 40));
    EXPECT_EQ(window_->tabButton(kOrderView)->geometry(), QRect(110, 46, 90, 40));
    EXPECT_EQ(window_->width() - window_->settingsButton()->geometry().left(), 202);
    EXPECT_EQ(window_->width() - window_->portalButton()->geometry().left(), 115);
    EXPECT_EQ(window_->libraryView()->parentWidget()->geometry(), QRect(0, 87, size.width(), size.height() - 87));
  }
}

}  // namespace
}  // namespace lumeno::shelfapp
