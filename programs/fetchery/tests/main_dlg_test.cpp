// The bulk downloader's window offscreen against the store simulator: the
// log-in, the tab strip, the marks from a seeded book folder, a download
// run with its log, a copy to a device folder and the start of the
// audio-book player on a double-click.  With LUMENO_SCREENSHOT_DIR set, the
// views are also written there as PNGs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

#include "catalogue_fixture.h"
#include "fetchery/product_listing.h"
#include "fetchery_skin.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/running_player.h"
#include "main_dlg.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "testing/closed_port.h"
#include "testing/state_wait.h"
#include "ui/interface_font.h"
#include "ui/widget_png.h"

namespace lumeno::fetchery {
namespace {

using tests::CatalogueStore;

QApplication& application() {
  static int argc = 1;
  static char name[] = "fetchery_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* created = new QApplication(argc, argv);
    ui::UseInterfaceFont(*created);
    return created;
  }();
  return *app;
}

template <typename Ready>
bool waitUntil(Ready ready) {
  return lumeno::testing::waitForState(ready, [] { QTest::qWait(10); });
}

void screenshot(QWidget& window, const char* name) {
  if (const char* folder = std::getenv("LUMENO_SCREENSHOT_DIR"))
    ui::SaveWidgetPng(window, QString::fromUtf8(folder) + "/" + name + ".png");
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override { application(); }

  std::unique_ptr<CMainDlg> makeWindow() {
    PanelHost host{[this](const QString& caption, const QString& text) { messages.push_back(caption + ": " + text); },
                   [this](const QString& url) { opened.push_back(url); }};
    auto window = std::make_unique<CMainDlg>(host);
    window->show();
    return window;
  }
  void logIn(CMainDlg& window, const QString& id = "reader", const QString& password = "reader-pass") {
    QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();  // id, password
    ASSERT_GE(fields.size(), 2);
    fields[0]->setText(id);
    fields[1]->setText(password);
    window.panel().onAction();
    ASSERT_TRUE(waitUntil([&] { return !window.panel().busy(); }));
  }
  QTreeWidget& list(CMainDlg& window) { return *window.panel().productList(); }
  // title -> "Y"/"N"
  std::vector<std::pair<QString, QString>> marks(CMainDlg& window) {
    std::vector<std::pair<QString, QString>> result;
    for (int i = 0; i < list(window).topLevelItemCount(); ++i)
      result.emplace_back(list(window).topLevelItem(i)->text(1), list(window).topLevelItem(i)->text(kDoneColumn));
    return result;
  }
  void check(CMainDlg& window, const QStringList& titles) {
    for (int i = 0; i < list(window).topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = list(window).topLevelItem(i);
      item->setCheckState(0, titles.contains(item->text(1)) ? Qt::Checked : Qt::Unchecked);
    }
  }
  void waitForList(CMainDlg& window) {
    ASSERT_TRUE(waitUntil([&] { return !window.panel().busy() && window.panel().view() == PanelView::List; }));
  }

  std::vector<QString> messages;
  std::vector<QString> opened;
};

TEST_F(Window, LogInSavesTheIdAndShowsTheTabsWithDeviceTabsMerged) {
  CatalogueStore store;
  auto window = makeWindow();
  screenshot(*window, "login");
  logIn(*window, "reader", "");
  EXPECT_EQ(messages, std::vector<QString>{"로그인: 아이디 패스워드는 1자리 이상 입력해 주세요."});
  logIn(*window, " reader ", "wrong");
  EXPECT_EQ(messages.back(), "로그인: 로그인에 실패하였습니다.");
  EXPECT_TRUE(window->findChildren<QLineEdit*>()[1]->text().isEmpty());
  EXPECT_EQ(window->panel().view(), PanelView::Login);

  logIn(*window);
  waitForList(*window);
  EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, kSettingsKey, u"LastLoginId"), u"reader");
  EXPECT_EQ(readRegistryString(RegistryRoot::CurrentUser, kSettingsKey, u"UsedLastId"), u"YES");
  auto& access = window->panel().store();
  ASSERT_EQ(access.shownTabCount(), 4);
  EXPECT_EQ(access.tabName(1), u"W-618 전용");

  // The shown tab "연재" fetches the store's "연재", past the two device tabs.
  window->panel().selectTab(2);
  waitForList(*window);
  EXPECT_EQ(window->panel().currentTab(), 3);
  EXPECT_EQ(marks(*window), (std::vector<std::pair<QString, QString>>{{"연재 소설-1화", "N"}}));
  window->panel().selectTab(1);
  waitForList(*window);
  EXPECT_EQ(list(*window).topLevelItemCount(), 3);
  screenshot(*window, "device-tab");

  // A new window starts with the id remembered.
  auto again = makeWindow();
  EXPECT_EQ(again->findChildren<QLineEdit*>()[0]->text(), "reader");
  EXPECT_TRUE(again->findChildren<QCheckBox*>()[0]->isChecked());
}

// Whether the panel's corner, where the loading note is written, was last
// painted while the panel was busy.
class CornerPaints : public QObject {
 public:
  explicit CornerPaints(DownloaderPanel& panel) : panel_(panel) { panel.installEventFilter(this); }
  bool lastBusy = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &panel_ && event->type() == QEvent::Paint &&
        static_cast<QPaintEvent*>(event)->region().intersects(QRect(400, 4, 154, 18)))
      lastBusy = panel_.busy();
    return false;
  }

 private:
  DownloaderPanel& panel_;
};

// A store that did not answer is told apart from a refused password, and
// the loading note is gone from the panel before either is told.
TEST_F(Window, ALogInTheStoreNeverAnsweredIsNotToldAsARefusedPassword) {
  CatalogueStore store;
  struct Case {
    const char* what;
    bool reachable;
    QString password, message;
  };
  const Case cases[] = {
      {"a refused password", true, "wrong", "로그인: 로그인에 실패하였습니다."},
      {"a store not reached", false, "reader-pass",
       "로그인: 스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요."},
  };
  const lumeno::testing::ClosedPort closed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.reachable)
      writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                         RegistryValue::string(utf8ToUtf16(closed.hostAndPort())));
    std::vector<bool> busyWhenTold;
    std::unique_ptr<CornerPaints> paints;
    PanelHost host{[&](const QString& caption, const QString& text) {
                     messages.push_back(caption + ": " + text);
                     // As a message box's own event loop would.
                     QTest::qWait(20);
                     busyWhenTold.push_back(paints->lastBusy);
                   },
                   [](const QString&) {}};
    CMainDlg window(host);
    window.show();
    paints = std::make_unique<CornerPaints>(window.panel());
    logIn(window, "reader", c.password);
    EXPECT_EQ(messages.back(), c.message);
    EXPECT_EQ(busyWhenTold, std::vector<bool>{false});
    EXPECT_EQ(window.panel().view(), PanelView::Login);
  }
}

TEST_F(Window, TheTitleStripTheTabsTheButtonsAndTheIconsComeFromTheSkin) {
  const QImage skin = FetcherySkin().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(skin.size(), QSize(564, 86)) << "the skin was not drawn";
  CatalogueStore store;
  auto window = makeWindow();
  EXPECT_TRUE(window->windowIcon().availableSizes() == (QList<QSize>{{32, 32}, {16, 16}}));
  logIn(*window);
  waitForList(*window);
  const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Inside the one-pixel frame.
  EXPECT_TRUE(shot.copy(1, 1, 562, 25) == skin.copy(kSkinTitleStrip.adjusted(1, 1, -1, 0)));
  // The tabs' left edges (their names are written over the middle); the
  // first tab is the current one.
  const QRect edge(0, 0, 4, 23);
  EXPECT_TRUE(shot.copy(edge.translated(9, 51)) == skin.copy(edge.translated(kSkinCurrentTab.topLeft())));
  EXPECT_TRUE(shot.copy(edge.translated(9 + 87, 51)) == skin.copy(edge.translated(kSkinTab.topLeft())));
  // Each push button's four corners are the skin face's, whatever its size;
  // a disabled one shows the disabled face.
  const QRect corner(0, 0, kSkinButtonCorner, kSkinButtonCorner);
  auto cornersOf = [&](QAbstractButton& button, QRect face) {
    const QImage drawn = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint far(button.width() - kSkinButtonCorner, button.height() - kSkinButtonCorner);
    const QPoint skinFar(face.width() - kSkinButtonCorner, face.height() - kSkinButtonCorner);
    return drawn.copy(corner) == skin.copy(corner.translated(face.topLeft())) &&
           drawn.copy(corner.translated(far)) == skin.copy(corner.translated(face.topLeft() + skinFar));
  };
  const QList<QAbstractButton*> buttons =
      window->panel().findChildren<QAbstractButton*>(QStringLiteral("downloadButton"));
  ASSERT_EQ(buttons.size(), 1);
  QAbstractButton& download = *buttons[0];
  EXPECT_TRUE(cornersOf(download, kSkinButton));
  download.setEnabled(false);
  EXPECT_TRUE(cornersOf(download, kSkinButtonDisabled));
  download.setEnabled(true);
  screenshot(*window, "skin-buttons");
}

TEST_F(Window, MarksComeFromTheBookFolderAndADownloadRunLogsEachBook) {
  CatalogueStore store;
  const auto root = store.documents() / "Book";
  testing::writeFile(root / "기본책꽂이" / "10000000401.kpub", "old");
  testing::writeFile(root / "1000000050.bpub", "a 10-character stem");
  testing::writeFile(root / "10000000501.BPUB", "upper-case extension");
  auto window = makeWindow();
  logIn(*window);
  waitForList(*window);
  EXPECT_EQ(marks(*window), (std::vector<std::pair<QString, QString>>{
                                {"바람의 노래", "N"}, {"별빛 항해", "Y"}, {"겨울 숲", "N"}, {"소리 이야기-1권", "N"}}));
  screenshot(*window, "product-list");

  window->panel().startDownload();
  EXPECT_EQ(messages, std::vector<QString>{"선택: 선택된 책이 없습니다."});
  window->panel().selectUnfinished();
  check(*window, {"바람의 노래", "겨울 숲", "소리 이야기-1권"});
  window->panel().onAction();
  EXPECT_EQ(window->panel().view(), PanelView::Downloading);
  auto* stop = window->findChild<QAbstractButton*>(QStringLiteral("stopButton"));
  auto* back = window->findChild<QAbstractButton*>(QStringLiteral("backButton"));
  ASSERT_TRUE(stop && back);
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_FALSE(back->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return window->panel().logText().contains("겨울 숲"); }));
  screenshot(*window, "download-log");
  ASSERT_TRUE(waitUntil([&] { return window->panel().view() == PanelView::Finished; }));
  EXPECT_EQ(window->panel().logText(), "바람의 노래 완료.\n겨울 숲 완료.\n소리 이야기-1권 완료.\n완료 되었습니다.\n");
  // Finished: nothing left to stop, the way back to the list open.
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(back->isEnabled());
  screenshot(*window, "download-finished");
  window->panel().onAction();  // 목록으로
  waitForList(*window);
  EXPECT_EQ(marks(*window), (std::vector<std::pair<QString, QString>>{
                                {"바람의 노래", "Y"}, {"별빛 항해", "Y"}, {"겨울 숲", "Y"}, {"소리 이야기-1권", "Y"}}));
}

// The store goes away after the list came: every book fails, and the
// finished view says how many and why, with the overall bar counting none
// as done, instead of telling the run complete.
TEST_F(Window, ARunInWhichEveryBookFailedSaysHowManyAndWhy) {
  CatalogueStore store;
  auto window = makeWindow();
  logIn(*window);
  waitForList(*window);
  check(*window, {"바람의 노래", "별빛 항해", "겨울 숲", "소리 이야기-1권"});
  ASSERT_TRUE(store.simulator().setFault("cut", "catalogue.product_list"));
  window->panel().onAction();
  ASSERT_TRUE(waitUntil([&] { return window->panel().view() == PanelView::Finished; }));
  EXPECT_EQ(window->panel().logText(),
            "바람의 노래 (스토어연결 오류) 실패.\n별빛 항해 (스토어연결 오류) 실패.\n겨울 숲 (스토어연결 오류) 실패.\n"
            "소리 이야기-1권 (스토어연결 오류) 실패.\n4권 중 4권 실패 하였습니다. (스토어연결 오류 4권)\n");
  auto* overall = window->findChild<QProgressBar*>(QStringLiteral("overallBar"));
  ASSERT_TRUE(overall);
  EXPECT_EQ(overall->value(), 0);
  EXPECT_EQ(overall->maximum(), 4);
  screenshot(*window, "download-all-failed");
}

TEST_F(Window, CopiesDownloadedBooksToTheDeviceAndRefusesWithoutOne) {
  CatalogueStore store;
  testing::ScratchFolder device;
  const auto root = store.documents() / "Book";
  testing::writeFile(root / "연재" / "se0001001.qzb", "episode one");
  auto window = makeWindow();
  logIn(*window);
  waitForList(*window);
  window->panel().selectTab(1);  // W-618 전용: 바람의 노래, 연재 소설 1화 and 2화
  waitForList(*window);
  window->panel().selectAll();
  window->panel().startCopy();
  EXPECT_EQ(messages, std::vector<QString>{"W618: W618 단말기와 PC가 연결되지 않았습니다."});
  EXPECT_EQ(window->panel().view(), PanelView::List);

  tests::connectDevice(device.path());
  window->panel().startCopy();
  ASSERT_TRUE(waitUntil([&] { return window->panel().view() == PanelView::Finished; }));
  EXPECT_EQ(window->panel().logText(), "연재 소설-1화 완료.\n완료 되었습니다.\n");
  EXPECT_EQ(testing::readFile(device.path() / "se0001001.qzb"), "episode one");
}

// The running player is asked to close and lets go of its lock; the new one
// starts on the double-clicked book only then.
TEST_F(Window, ADoubleClickedAudioBookOpensInANewPlayer) {
  CatalogueStore store;  // started from the build's program folder
  launcher::testing::LauncherFolder programs;
  programs.addFakeTargets();
  store.applySettings();
  testing::writeFile(store.documents() / "Book" / "오디오북" / "10000000801.baud", "audio");
  launcher::testing::RunningPlayer player;
  ASSERT_TRUE(player.running());

  auto window = makeWindow();
  logIn(*window);
  waitForList(*window);
  window->panel().onListDoubleClick(list(*window).topLevelItem(0));  // "N": nothing
  window->panel().onListDoubleClick(list(*window).topLevelItem(3));
  auto started = programs.started("Sonaro");
  player.stop();
  ASSERT_TRUE(started);
  EXPECT_EQ(player.closeRequests(), 1);
  EXPECT_TRUE(started->instanceFree);
  const std::string path = (store.documents() / "Book" / "오디오북" / "10000000801.baud").string();
  EXPECT_EQ(started->arguments, std::vector<std::string>{"/file:\"" + path + "\""});
  EXPECT_EQ(programs.startedNames(), std::vector<std::string>{"Sonaro"});
}

// Logs in and waits for the list view, whose first list may still load.
void startLogIn(CMainDlg& window) {
  QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
  fields[0]->setText("reader");
  fields[1]->setText("reader-pass");
  window.panel().onAction();
}

// Each hostile list ends in its message; the window answers throughout.
TEST_F(Window, AHostileListEndsInItsMessage) {
  const struct {
    const char* fault;
    const char* setting;  // the client's limit lowered for the case
    const char* limit;
    const char* message;
    int lines;
  } cases[] = {
      {"endless:catalogue.product_list*1", "LUMENO_HTTP_DEADLINE_MS", "5000",
       "목록: 목록을 받는 시간이 초과되었습니다. 잠시 후 다시 시도해 주세요.", 0},
      {"many_rows:catalogue.product_list=2000*1", "LUMENO_HTTP_TEXT_LIMIT", "100000",
       "목록: 목록이 너무 커서 받지 못하였습니다.", 0},
      {"many_rows:catalogue.product_list=10005*1", nullptr, nullptr, nullptr, kMostShownProducts},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    messages.clear();
    CatalogueStore store({c.fault});
    if (c.setting) setenv(c.setting, c.limit, 1);
    auto window = makeWindow();
    startLogIn(*window);
    ASSERT_TRUE(waitUntil([&] { return window->panel().view() == PanelView::List && !window->panel().busy(); }));
    if (c.setting) unsetenv(c.setting);
    EXPECT_EQ(messages, c.message ? std::vector<QString>{QString::fromUtf8(c.message)} : std::vector<QString>{});
    EXPECT_EQ(list(*window).topLevelItemCount(), c.lines);
    screenshot(*window, c.message ? "hostile-list-message" : "hostile-list-capped");
  }
}

// A store that asks for a later try (429, 408) is asked again, twice at
// most, after the pause it names; one that stays busy, names a pause longer
// than a person would wait, or fails on its server (500, asked once) is
// told so at the log-in as at the list, never as a refused password or as
// nothing.
TEST_F(Window, ABusyStoreIsAskedAgainAndToldWhenItStaysBusy) {
  const QString busy = "스토어가 혼잡합니다.\n잠시 후 다시 시도해 주세요.";
  const QString failed = "스토어 서버에 오류가 있습니다.\n잠시 후 다시 시도해 주세요.";
  const struct {
    std::vector<std::string> faults;
    const char* route;  // whose requests are counted
    size_t requests;
    PanelView view;
    QString message;  // empty: none, and the list came
  } cases[] = {
      {{"status_429:catalogue.login*2"}, "catalogue.login", 3, PanelView::List, {}},
      {{"status_408:catalogue.tab_list*1"}, "catalogue.tab_list", 2, PanelView::List, {}},
      {{"status_429:catalogue.product_list*2"}, "catalogue.product_list", 3, PanelView::List, {}},
      {{"status_429:catalogue.login"}, "catalogue.login", 3, PanelView::Login, "로그인: " + busy},
      {{"status_408:catalogue.login"}, "catalogue.login", 3, PanelView::Login, "로그인: " + busy},
      {{"status_429:catalogue.tab_list"}, "catalogue.tab_list", 3, PanelView::Login, "로그인: " + busy},
      {{"status_500:catalogue.login"}, "catalogue.login", 1, PanelView::Login, "로그인: " + failed},
      {{"status_429:catalogue.product_list"}, "catalogue.product_list", 3, PanelView::List, "목록: " + busy},
      {{"status_408:catalogue.product_list"}, "catalogue.product_list", 3, PanelView::List, "목록: " + busy},
      {{"status_500:catalogue.product_list"}, "catalogue.product_list", 1, PanelView::List, "목록: " + failed},
      {{"status_429:catalogue.product_list*1", "retry_after:catalogue.product_list=3600*1"},
       "catalogue.product_list",
       1,
       PanelView::List,
       "목록: " + busy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faults.front());
    messages.clear();
    std::vector<std::string> faults = c.faults;
    // No pause, so the table runs quickly; the last case names its own.
    if (c.faults.size() == 1) faults.push_back("retry_after=0");
    CatalogueStore store(faults);
    auto window = makeWindow();
    startLogIn(*window);
    ASSERT_TRUE(waitUntil([&] {
      return !window->panel().busy() && window->panel().view() == c.view &&
             (c.view == PanelView::Login || !messages.empty() || list(*window).topLevelItemCount() > 0);
    }));
    EXPECT_EQ(messages, c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
    EXPECT_EQ(store.simulator().requestsOf(c.route).size(), c.requests);
    if (c.message.isEmpty()) {
      EXPECT_GT(list(*window).topLevelItemCount(), 0);
    }
  }
}

// A busy reply that names no pause is asked again after a pause of the
// client's own.
TEST_F(Window, ABusyReplyWithoutAPauseIsStillAskedAgain) {
  messages.clear();
  CatalogueStore store({"status_429:catalogue.product_list*1"});
  auto window = makeWindow();
  startLogIn(*window);
  ASSERT_TRUE(waitUntil([&] { return !window->panel().busy() && list(*window).topLevelItemCount() > 0; }));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(store.simulator().requestsOf("catalogue.product_list").size(), 2u);
}

// While the store keeps a request waiting (a busy reply naming 30 s), the
// window says so where the log-in or the list would be, counting down; a
// close, or another tab chosen, ends the wait at once: the request waiting
// is never sent again, also not while the window goes.
TEST_F(Window, AWaitTheStoreAskedForIsShownAndEndsAtACloseOrANewChoice) {
  const struct {
    const char* route;
    PanelView view;
    bool newChoice;  // another tab chosen before the close
    size_t requests;  // of the route, once the window is gone
  } cases[] = {
      {"catalogue.login", PanelView::Login, false, 1},
      {"catalogue.product_list", PanelView::List, false, 1},
      // The tab chosen asks once more, and the waiting list never again.
      {"catalogue.product_list", PanelView::List, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + (c.newChoice ? " new choice" : " close"));
    messages.clear();
    CatalogueStore store(
        {std::string("status_429:") + c.route + "*1", std::string("retry_after:") + c.route + "=30*1"});
    auto window = makeWindow();
    startLogIn(*window);
    QLabel* note = window->panel().waitNote();
    ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
    EXPECT_EQ(window->panel().view(), c.view);
    EXPECT_TRUE(window->panel().busy());
    const QString text = note->text();
    EXPECT_TRUE(text.startsWith("스토어가 혼잡합니다. ") && text.endsWith("초 뒤 다시 시도합니다.")) << text.toStdString();
    const int seconds = text.section(QLatin1Char(' '), 2, 2).chopped(1).toInt();
    EXPECT_TRUE(seconds >= 1 && seconds <= 30) << seconds;
    EXPECT_TRUE(window->panel().rect().contains(note->geometry()));
    screenshot(*window, c.view == PanelView::Login ? "login-store-wait" : "list-store-wait");
    if (c.newChoice) {
      window->panel().selectTab(2);
      waitForList(*window);
      EXPECT_FALSE(note->isVisible());
      EXPECT_EQ(list(*window).topLevelItemCount(), 1);
    }
    window.reset();
    EXPECT_EQ(store.simulator().requestsOf(c.route).size(), c.requests);
    EXPECT_TRUE(messages.empty());
  }
}

// While the log-in reads a tab list that never ends, the log-in view says
// that it loads; the client's deadline is past any wait.
TEST_F(Window, TheLogInViewSaysItLoadsWhileTheTabsAreRead) {
  CatalogueStore store({"endless:catalogue.tab_list*1"});
  setenv("LUMENO_HTTP_DEADLINE_MS", "3600000", 1);
  auto window = makeWindow();
  const QRect corner(8, 4, 546, 18);
  const QImage idle = window->panel().grab(corner).toImage();
  startLogIn(*window);
  ASSERT_TRUE(waitUntil([&] { return !store.simulator().requestsOf("catalogue.tab_list").empty(); }));
  unsetenv("LUMENO_HTTP_DEADLINE_MS");
  ASSERT_TRUE(window->panel().busy());
  EXPECT_EQ(window->panel().view(), PanelView::Login);
  EXPECT_NE(window->panel().grab(corner).toImage(), idle);
  screenshot(*window, "login-loading");
}

// A tab chosen while a list never ends replaces that list at once: the
// client's deadline is set past any wait, so only the cancel can end it.
TEST_F(Window, AnotherTabReplacesAListThatNeverEnds) {
  CatalogueStore store({"endless:catalogue.product_list*1"});
  setenv("LUMENO_HTTP_DEADLINE_MS", "3600000", 1);
  auto window = makeWindow();
  startLogIn(*window);
  ASSERT_TRUE(waitUntil([&] { return !store.simulator().requestsOf("catalogue.product_list").empty(); }));
  ASSERT_TRUE(window->panel().busy());
  window->panel().selectTab(2);
  waitForList(*window);
  unsetenv("LUMENO_HTTP_DEADLINE_MS");
  EXPECT_EQ(window->panel().currentTab(), 3);
  EXPECT_EQ(marks(*window), (std::vector<std::pair<QString, QString>>{{"연재 소설-1화", "N"}}));
  EXPECT_TRUE(messages.empty());
}

// A close that comes while a message box is open (the drawn close box, the
// window manager's, the shelf's) ends the box and then the window, as it
// does without one.
TEST_F(Window, ACloseEndsAnOpenMessageBoxAndThenTheWindow) {
  CMainDlg window;  // the program's own message boxes
  window.show();
  bool boxShown = false, boxOutlivedTheClose = false;
  QTimer::singleShot(0, &window, [&] {
    ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    boxShown = true;
    QWidget* box = QApplication::activeModalWidget();
    window.close();
    // Ended here only when the close left it open.
    QTimer::singleShot(2000, box, [&, box] {
      boxOutlivedTheClose = true;
      box->close();
    });
  });
  DefaultPanelHost(&window).showError(QStringLiteral("오류"), QStringLiteral("서버에 연결할 수 없습니다."));
  EXPECT_TRUE(boxShown);
  EXPECT_FALSE(boxOutlivedTheClose);
  EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); })) << "the window stayed open";
}

}  // namespace
}  // namespace lumeno::fetchery
