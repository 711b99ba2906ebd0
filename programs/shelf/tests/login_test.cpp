// The log-in window against the store simulator, and the settings window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QElapsedTimer>
#include <QTest>

#include "db/sort_order.h"
#include "db/vantiro_registry.h"
#include "login_dlg.h"
#include "option_dlg.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "shelf_fixture.h"
#include "shelf_skin.h"
#include "testing/scoped_environment.h"
#include "toast.h"
#include "ui/strip_button.h"

namespace lumeno::shelfapp {
namespace {

// Drives the real log-in and settings dialogs as a user would, then checks both what they show and
// what they leave behind. A log-in travels from the dialog's fields to the store simulator. Its
// outcome is read from the user on the shelf object, from the dialog's toast and button, and from
// registry objects created anew after the action. The dialog needs its shelf set before it is
// initialised or run. Tests that block in exec() register their on-screen actions beforehand,
// while the others submit directly and wait for the reply.
class LoginTest : public ::testing::Test {
 protected:
  // Runs after both members below are built, so shelf_ already exists when the surroundings are
  // marked.
  LoginTest() { surroundings_.markMigrated(); }

  // Types into the dialog's fields as a user would.
  static void typeLogin(CLoginDlg& dialog, const QString& id, const QString& password) {
    // Focus moves first and its events are run before the text goes in. With no stored password
    // the field holds the word "패스워드" as ordinary text, so the dialog's focus handling must be
    // finished before setText.
    dialog.idEdit()->setFocus();
    QApplication::processEvents();
    dialog.idEdit()->setText(id);
    dialog.passwordEdit()->setFocus();
    QApplication::processEvents();
    dialog.passwordEdit()->setText(password);
  }

  // Shows `dialog` over the test's shelf and submits this id and password
  // as a user would.
  void submitLogin(CLoginDlg& dialog, const QString& id, const QString& password) {
    dialog.setShelf(shelf_);
    // A failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop the test as well.
    ASSERT_TRUE(dialog.onInitDialog());
    dialog.show();
    typeLogin(dialog, id, password);
    // Does not wait for the store's answer; the caller has to run events until the reply has been
    // handled.
    dialog.submit();
  }

  // Every file of the registry stand-in is the user's alone.
  static void expectPrivateSettings() {
    // The iterator throws if the folder is missing, so call this only after something has been
    // stored.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(configFolder() / "Lumeno")) {
      if (!entry.is_regular_file()) continue;
      struct stat info {};
      ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
      // The mask drops the file type bits: a regular file with mode 0100644 becomes 0644 and
      // fails, while 0100600 becomes 0600 and passes.
      EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
    }
  }

  // Declared before shelf_ so that it is built first and destroyed last; the shelf is created and
  // released with the surroundings in place.
  testing::ShelfSurroundings surroundings_;
  FW::RefPtr<shelf::VantiroShelf> shelf_ = shelf::VantiroShelf::create();
};

TEST_F(LoginTest, EveryButtonShowsItsWholeImageInsideTheWindow) {
  CLoginDlg dialog(nullptr);
  const QRect window = dialog.rect();
  const QList<ui::StripButton*> buttons = dialog.findChildren<ui::StripButton*>();
  // Automatic log-in, log-in, then kakao, naver, facebook and payco.
  const int images[] = {229, 217, 338, 340, 339, 341};
  // Fatal because the loop indexes images by button position. The pairing relies on the order
  // findChildren returns, so a strip button added or moved in the dialog needs the same change in
  // the array.
  ASSERT_EQ(buttons.size(), int(std::size(images)));
  for (int i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(images[i]);
    EXPECT_TRUE(window.contains(buttons[i]->geometry())) << "cut by the window's edge";
    EXPECT_GE(buttons[i]->height(), ShelfBitmap(images[i]).height()) << "its image is cut";
  }
  EXPECT_EQ(dialog.loginButton()->width(), dialog.idEdit()->width());
  // The button's face reaches its right end, under the fields' right edge.
  const QImage face = dialog.loginButton()->grab().toImage();
  // Compares a pixel 8 in from the right edge at mid-height with one in the top left corner; equal
  // colours would mean the face stops short of the right end.
  EXPECT_NE(face.pixelColor(face.width() - 8, face.height() / 2), face.pixelColor(1, 1));
}

TEST_F(LoginTest, SignsInAndStoresThePasswordOnlyWithAutoLogin) {
  struct Case {
    bool autoLogin;
    const char16_t* storedPassword;
  };
  for (const Case c : {Case{false, u""}, Case{true, u"reader-pass"}}) {
    // Clears the user of the round before, which would otherwise satisfy the getUser() check
    // without a new log-in.
    shelf_->setUser({});
    // Sets the automatic log-in choice with no id or password, so a password found afterwards can
    // only come from this round's log-in.
    shelf_->getRegistry()->saveAutoLogin(c.autoLogin, u"", u"");
    CLoginDlg dialog(nullptr);
    dialog.setShelf(shelf_);
    // Registered before exec(), which blocks in its own event loop until the dialog ends; the
    // typing and the click happen inside that loop.
    testing::whenShown<CLoginDlg>([](CLoginDlg&) { return true; },
                                  [](CLoginDlg& shown) {
                                    typeLogin(shown, QStringLiteral("reader"), QStringLiteral("reader-pass"));
                                    QTest::mouseClick(shown.loginButton(), Qt::LeftButton);
                                  });
    EXPECT_EQ(dialog.exec(), 1);
    ASSERT_TRUE(shelf_->getUser());
    EXPECT_EQ(shelf_->getUser()->getMemberNum(), u"1000001");
    EXPECT_TRUE(shelf_->getUser()->isAdult());
    // Read through a new registry object instead of the one shelf_ holds, so the check covers what
    // was stored.
    const FW::RefPtr<VantiroRegistry> stored = VantiroRegistry::create();
    EXPECT_EQ(stored->isAutoLogin(), c.autoLogin);
    EXPECT_EQ(stored->getPassword(), c.storedPassword);
  }
  expectPrivateSettings();
}

TEST_F(LoginTest, AFailedLogInShowsTheToastAndStoresNoPassword) {
  // With automatic log-in on, a successful log-in would store the password, so the empty one
  // checked below is due to the refusal.
  shelf_->getRegistry()->saveAutoLogin(true, u"", u"");
  CLoginDlg dialog(nullptr);
  ASSERT_NO_FATAL_FAILURE(submitLogin(dialog, QStringLiteral("reader"), QStringLiteral("wrong")));
  EXPECT_FALSE(dialog.loginButton()->isEnabled());
  // The button is disabled while the request runs, so its return marks the reply as handled; the
  // toast and the user are checked only after that.
  ASSERT_TRUE(testing::waitUntil([&] { return dialog.loginButton()->isEnabled(); }));
  ASSERT_TRUE(dialog.toast());
  EXPECT_EQ(dialog.toast()->lines(), std::vector<std::u16string>{u"로그인 실패 하였습니다."});
  EXPECT_EQ(dialog.toast()->duration(), 2000);
  EXPECT_FALSE(shelf_->getUser());
  const FW::RefPtr<VantiroRegistry> stored = VantiroRegistry::create();
  EXPECT_EQ(stored->getId(), u"reader");
  EXPECT_EQ(stored->getPassword(), u"");
  testing::saveScreenshot(dialog, QStringLiteral("login-failed"));
}

// Notes, as the toast's own events arrive, when it first paints the
// refusal (its timer starts there) and when it hides: no poll's lateness
// enters the measure.
class ToastClock : public QObject {
 public:
  // The clock starts before the filter goes in, so the first event already has a valid time. The
  // toast is only referenced and must outlive the measuring.
  ToastClock(CToast& toast, std::vector<std::u16string> lines) : toast_(toast), lines_(std::move(lines)) {
    clock_.start();
    toast_.installEventFilter(this);
  }
  bool hidden() const { return hiddenAt_ >= 0; }
  // Milliseconds from the refusal's first paint to the hide, or -1.
  qint64 shownFor() const { return paintedAt_ >= 0 && hiddenAt_ >= 0 ? hiddenAt_ - paintedAt_ : -1; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Comparing the lines skips paints of the notice before, and the sign check keeps later
    // repaints from moving the start. The filter sees the event before the toast does, so the
    // noted time is not later than the start of the toast's timer.
    if (event->type() == QEvent::Paint && paintedAt_ < 0 && toast_.lines() == lines_) paintedAt_ = clock_.elapsed();
    // A hide counts only once the refusal has been painted, so one belonging to the earlier notice
    // is ignored.
    if (event->type() == QEvent::Hide && paintedAt_ >= 0 && hiddenAt_ < 0) hiddenAt_ = clock_.elapsed();
    // Returning true would keep the event from the toast, which then would neither paint nor
    // handle its hide.
    return false;
  }

 private:
  CToast& toast_;
  std::vector<std::u16string> lines_;
  QElapsedTimer clock_;
  qint64 paintedAt_ = -1, hiddenAt_ = -1;
};

// The refusal replaces the log-in notice while that one still shows: it
// stays its own two seconds from when it shows, not what the notice before
// it had left.
TEST_F(LoginTest, TheRefusalStaysItsFullTimeFromWhenItShows) {
  CLoginDlg dialog(nullptr);
  ASSERT_NO_FATAL_FAILURE(submitLogin(dialog, QStringLiteral("reader"), QStringLiteral("wrong")));
  ASSERT_TRUE(dialog.toast());
  // Installed right after the submit, before the test waits, so that the refusal's first paint is
  // not missed.
  ToastClock clock(*dialog.toast(), {u"로그인 실패 하였습니다."});
  ASSERT_TRUE(testing::waitUntil([&] { return clock.hidden(); }));
  // A precise timer may round its start to the millisecond before.
  EXPECT_GE(clock.shownFor(), 2000 - 2);
}

TEST_F(LoginTest, ClosingEndsALogInInFlight) {
  // The store holds its reply for ten minutes and the client would wait as
  // long: only the close's cancel lets the dialog go.
  lumeno::testing::ScopedEnvironment patient("LUMENO_HTTP_STALL_MS", "600000");
  ASSERT_TRUE(surroundings_.simulator().setFault("delay", "shelf.login", 600000, 1));
  {
    // The inner block destroys the dialog while its request is still waiting; that destruction is
    // the close being tested, and without a cancel the test would hang here.
    CLoginDlg dialog(nullptr);
    ASSERT_NO_FATAL_FAILURE(submitLogin(dialog, QStringLiteral("reader"), QStringLiteral("reader-pass")));
    EXPECT_FALSE(dialog.loginButton()->isEnabled());
  }
  EXPECT_FALSE(shelf_->getUser());
}

TEST_F(LoginTest, EmptyFieldsAreAskedForAndNothingIsSent) {
  struct Case {
    QString id, password;
    const char16_t* toast;
  };
  // Each case leaves one field empty and fills the other, so each toast is tied to its own field.
  // An id of spaces alone counts as empty.
  const Case cases[] = {{QStringLiteral("   "), QStringLiteral("x"), u"아이디를 입력해 주세요"},
                        {QStringLiteral("reader"), QString(), u"패스워드 입력해 주세요"}};
  for (const Case& c : cases) {
    CLoginDlg dialog(nullptr);
    ASSERT_NO_FATAL_FAILURE(submitLogin(dialog, c.id, c.password));
    ASSERT_TRUE(dialog.toast());
    EXPECT_EQ(dialog.toast()->lines(), std::vector<std::u16string>{c.toast});
    EXPECT_TRUE(dialog.loginButton()->isEnabled());
  }
  // Asked after both cases, so neither may have reached the store.
  EXPECT_TRUE(surroundings_.simulator().requestsOf("shelf.login").empty());
}

TEST_F(LoginTest, AutoLogInOnTheNextStart) {
  shelf_->getRegistry()->saveAutoLogin(true, u"reader", u"reader-pass");
  // A later start: a fresh data object reads the stored choice.
  FW::RefPtr<shelf::VantiroShelf> later = shelf::VantiroShelf::create();
  CLoginDlg dialog(nullptr);
  dialog.setShelf(later);
  // The callback only looks and neither types nor clicks, so the result of exec() below can come
  // only from the dialog's own submit.
  testing::whenShown<CLoginDlg>([](CLoginDlg&) { return true; },
                                [](CLoginDlg& shown) {
                                  EXPECT_EQ(shown.idEdit()->text(), QStringLiteral("reader"));
                                  EXPECT_EQ(shown.passwordEdit()->echoMode(), QLineEdit::Password);
                                  EXPECT_TRUE(shown.autoLoginButton()->isChecked());
                                  testing::saveScreenshot(shown, QStringLiteral("login"));
                                });
  EXPECT_EQ(dialog.exec(), 1) << "submits by itself";
  ASSERT_TRUE(later->getUser());
  EXPECT_EQ(later->getUser()->getName(), u"김독자");
}

TEST_F(LoginTest, AfterLogOutTheIdStaysAndNothingSubmits) {
  // An id with an empty password and automatic log-in still on is the state that logging out in
  // the main window leaves in the registry.
  shelf_->getRegistry()->saveAutoLogin(true, u"reader", u"");
  CLoginDlg dialog(nullptr);
  dialog.setShelf(shelf_);
  // Called directly instead of through exec(), so the prepared fields and the pending flag can be
  // read without an event loop running.
  ASSERT_TRUE(dialog.onInitDialog());
  EXPECT_EQ(dialog.idEdit()->text(), QStringLiteral("reader"));
  EXPECT_EQ(dialog.passwordEdit()->text(), QStringLiteral("패스워드"));
  EXPECT_TRUE(dialog.autoLoginButton()->isChecked());
  EXPECT_FALSE(dialog.autoSubmitPending());
  // Unticking the box erases the stored id and password at once.
  dialog.show();
  QTest::mouseClick(dialog.autoLoginButton(), Qt::LeftButton);
  const FW::RefPtr<VantiroRegistry> stored = VantiroRegistry::create();
  EXPECT_FALSE(stored->isAutoLogin());
  EXPECT_EQ(stored->getId(), u"");
}

TEST_F(LoginTest, SocialLogInAddressesCarryTheEncodedReturnAddress) {
  CLoginDlg dialog(nullptr);
  const std::u16string web = u"https://" + utf8ToUtf16(surroundings_.simulator().host());
  // With no return address set, the callback parameter is left out altogether.
  EXPECT_EQ(dialog.socialLoginAddress(u"kakao"), web + u"/mRoute.asp?page_type=lumenologin&login_type=kakao");
  dialog.setCallbackUrl(u"vantiroshelf://vantiroshelf/orderlist?login_token=ab");
  // The return address has its own "?" and "=", which must be encoded to stay inside the one
  // callback value: ":" becomes %3a, "/" %2f, "?" %3f and "=" %3d, with lower-case hex digits.
  EXPECT_EQ(dialog.socialLoginAddress(u"payco"),
            web +
                u"/mRoute.asp?page_type=lumenologin&login_type=payco&callback="
                u"vantiroshelf%3a%2f%2fvantiroshelf%2forderlist%3flogin_token%3dab");
}

TEST_F(LoginTest, OptionWindowWritesEachChangeAtOnce) {
  const std::filesystem::path chosen = surroundings_.home() / "책 폴더";
  std::filesystem::create_directories(chosen);
  {
    COptionDlg options(nullptr);
    options.setShelf(shelf_);
    options.setFolderChooser([&](QWidget*, const QString&) { return QString::fromStdString(chosen.string()); });
    int answer = 2;
    // The answer is captured by reference, so assigning it later changes the next reply: 2
    // declines the reset and 1 accepts it.
    options.setResetQuestion([&](QWidget*) { return answer; });
    options.show();
    // The starting state is read rather than assumed, so the check holds whichever way the setting
    // begins.
    const bool syncAtStart = options.syncButton()->isChecked();
    QTest::mouseClick(options.syncButton(), Qt::LeftButton);
    EXPECT_EQ(VantiroRegistry::create()->isUserInfoSync(), !syncAtStart);
    QTest::mouseClick(options.changeFolderButton(), Qt::LeftButton);
    EXPECT_EQ(options.folderEdit()->text(), QString::fromStdString(chosen.string()));
    EXPECT_EQ(VantiroRegistry::create()->getBookFolder(), fromNativePath(chosen));
    QTest::mouseClick(options.resetFolderButton(), Qt::LeftButton);  // answered "취소"
    // The declined reset must leave the chosen folder stored; the accepted one below replaces it
    // with a folder ending in "Vantiro내서재".
    EXPECT_EQ(VantiroRegistry::create()->getBookFolder(), fromNativePath(chosen));
    testing::saveScreenshot(options, QStringLiteral("options"));
    answer = 1;
    QTest::mouseClick(options.resetFolderButton(), Qt::LeftButton);
    EXPECT_NE(VantiroRegistry::create()->getBookFolder(), fromNativePath(chosen));
    EXPECT_TRUE(VantiroRegistry::create()->getBookFolder().ends_with(u"Vantiro내서재"));
  }
  // The view and sort choices of the library survive a restart.
  shelf_->getRegistry()->setThumbnailView(false);
  // Written through shelf_ and read back through a newly created shelf, which stands for the next
  // start; sort options are compared by their index.
  shelf_->getRegistry()->setListSort(sortOptionTable()[3]);
  const FW::RefPtr<shelf::VantiroShelf> restarted = shelf::VantiroShelf::create();
  EXPECT_FALSE(restarted->getRegistry()->isThumbnailView());
  EXPECT_EQ(restarted->getRegistry()->getListSort().getIndex(), sortOptionTable()[3].getIndex());
  expectPrivateSettings();
}

}  // namespace
}  // namespace lumeno::shelfapp
