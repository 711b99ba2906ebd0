// Buying the next volume from the main window, end to end against the store
// simulator: a store volume opens, the window learns a next volume can be
// had, Right at the last page offers it, the payment dialog pays, the file
// is downloaded and registered, and the next volume opens in the window.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "platform/registry.h"
#include "reader_app/alert_dlg.h"
#include "reader_app/purchase_window.h"
#include "reader/reader_host.h"
#include "runenv/program_folder.h"
#include "store_dialogs/pay_dlg.h"
#include "store_testing/series_on_sale.h"
#include "testing/store_simulator.h"
#include "ui/widget_png.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The window's dialogs, with the real next-volume check and flow.
class PurchasingDialogs : public RecordingDialogs {
 public:
  void CheckNextVolume(CLumenoDlg& window) override {
    RecordingDialogs::CheckNextVolume(window);
    RunNextVolumeCheck(window, *this);
  }
  void OpenAdjacentVolume(CLumenoDlg& window, int32_t direction) override {
    RecordingDialogs::OpenAdjacentVolume(window, direction);
    RunAdjacentVolumeFlow(window, *this, direction);
  }
};

// Volume 2 is for sale to own only, at 2,500 won, without a password.
void ForSaleToOwn(Json& sale) {
  sale["own_able_yn"] = "Y";
  sale["own_price"] = "2500";
  sale["password_view_yn"] = sale["password_input_yn"] = "N";
}

class PurchaseFlowWindow : public WindowTest {
 protected:
  explicit PurchaseFlowWindow(const std::function<void(Json&)>& sale = ForSaleToOwn,
                              SecondVolume owned = SecondVolume::NotOwned) {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    options.fixtures = FixturesWithSecondVolume(scratch.path() / "fixtures", sale, owned);
    simulator = std::make_unique<lumeno::testing::StoreSimulatorProcess>(options);
    setenv("LUMENO_CA_FILE", simulator->certificateFile().c_str(), 1);
    lumeno::writeRegistryValue(lumeno::RegistryRoot::CurrentUser, u"Software\\Lumeno\\Store", u"XmlHost",
                               lumeno::RegistryValue::string(lumeno::utf8ToUtf16(simulator->host())));
    bookFolder = lumeno::ProgramFolder().GetBookFolder();
    fs::create_directories(fs::path(bookFolder));
    RegisterPurchaseContexts(services);
  }
  ~PurchaseFlowWindow() override {
    window.reset();
    unsetenv("LUMENO_CA_FILE");
  }

  // Volume 1, five pages long, shown in the window once the check after
  // its open is done.
  void OpenTheFirstVolume() {
    config->fileArg = RegisterSeriesVolume(bookFolder, u"100000011", u"01", kFirstVolumeFile, 1);
    NextNumberedPlayer().pages = 5;
    window = std::make_unique<CLumenoDlg>(*host, purchasing);
    window->OnInitDialog();
    window->show();
    FinishOpen();
    ASSERT_TRUE(WaitUntil([&] { return purchasing.Has("CheckNextVolume"); }));
  }

  lumeno::testing::ScratchFolder scratch;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> simulator;
  std::u16string bookFolder;
  PurchasingDialogs purchasing;
};

TEST_F(PurchaseFlowWindow, RightAtTheLastPageBuysDownloadsAndOpensTheNextVolume) {
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstVolume());
  EXPECT_EQ(simulator->requestsOf("order.next").size(), 1u);

  // The payment dialog, when it comes up, is pictured and pays.
  bool paid = false;
  int couponItems = 0;
  QTimer payer;
  QObject::connect(&payer, &QTimer::timeout, [&] {
    auto* pay = dynamic_cast<CPayDlg*>(QApplication::activeModalWidget());
    if (!pay || paid) return;
    paid = true;
    couponItems = pay->Coupons()->count();
    QDir().mkpath(LUMENO_SHOT_DIR);
    lumeno::ui::SaveWidgetPng(*pay, QString(LUMENO_SHOT_DIR "/purchase_pay_dialog.png"));
    pay->OnPay();
  });
  payer.start(20);

  window->LastPage();
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  window->HandleReaderKey(&right);
  const std::u16string next = bookFolder + u"/" + kSecondVolumeFile;
  ASSERT_TRUE(WaitUntil([&] {
    return !host->IsOpening() && host->CurrentPlayer() && host->CurrentPlayer()->BookPath() == next;
  }));
  EXPECT_TRUE(paid);
  EXPECT_EQ(couponItems, 3);  // "선택하지 않음" and the member's two coupons
  EXPECT_TRUE(fs::exists(fs::path(next)));
  EXPECT_EQ(simulator->requestsOf("order.cart").size(), 1u);
  EXPECT_EQ(simulator->requestsOf("order.process").size(), 1u);
  // The new volume is a store purchase too, registered in the library.
  EXPECT_TRUE(host->CurrentPlayer()->IsStorePurchase());
  for (const std::string& call : purchasing.calls) EXPECT_EQ(call.rfind("Box ", 0), std::string::npos) << call;
}

// A key pressed every 40 ms, as a held key's repeat sends it, from
// whatever event loop runs when the press is due (each press is a timer of
// its own, so a loop nested inside one press still gets the next); then
// `afterwards`.  Records the deepest event loop a press met.  By default
// PageDown, each press sent to the window whatever is over it; with
// `ToFocus`, each press and its release go where the keyboard goes, as the
// display sends them: the focused widget of a modal box over the window,
// else the window, the first press not marked as a repeat.
class HeldKey {
 public:
  enum Target { ToWindow, ToFocus };
  HeldKey(QWidget& window, int presses, std::function<void()> afterwards = {}, Qt::Key key = Qt::Key_PageDown,
          Target target = ToWindow)
      : window_(&window), left_(presses), afterwards_(std::move(afterwards)), key_(key), target_(target) {
    QTimer::singleShot(0, &context_, [this] { Press(); });
  }
  bool Done() const { return left_ == 0 && !pressing_; }
  int DeepestLoop() const { return deepestLoop_; }

 private:
  QWidget* Receiver() const {
    if (target_ == ToWindow) return window_;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return window_;
    QWidget* focus = modal->focusWidget();
    return focus ? focus : modal;
  }

  void Press() {
    if (!window_) return;
    const bool repeat = target_ == ToWindow || pressed_ > 0;
    ++pressed_;
    // The last press, not the first one returning last from its nested loop.
    const bool last = --left_ == 0;
    if (!last) QTimer::singleShot(40, &context_, [this] { Press(); });
    deepestLoop_ = std::max(deepestLoop_, QThread::currentThread()->loopLevel());
    pressing_ = true;
    QPointer<QWidget> receiver = Receiver();
    QKeyEvent press(QEvent::KeyPress, key_, Qt::NoModifier, {}, repeat);
    QApplication::sendEvent(receiver, &press);
    if (target_ == ToFocus && receiver) {
      QKeyEvent release(QEvent::KeyRelease, key_, Qt::NoModifier, {}, repeat);
      QApplication::sendEvent(receiver, &release);
    }
    pressing_ = false;
    if (last && afterwards_) afterwards_();
  }

  QObject context_;
  QPointer<QWidget> window_;
  int left_;
  std::function<void()> afterwards_;
  Qt::Key key_;
  Target target_;
  int pressed_ = 0;
  bool pressing_ = false;
  int deepestLoop_ = 0;
};

// The store tells of no volume after the open one (its question refused).
class LastVolumeWindow : public PurchaseFlowWindow {
 protected:
  void OpenAtTheLastPage() {
    ASSERT_NO_FATAL_FAILURE(OpenTheFirstVolume());
    ASSERT_TRUE(simulator->setFault("error_row", "order.next"));
    window->LastPage();
    ASSERT_TRUE(WaitUntil([&] { return player->GetCurrentPage() == 4; }));
    questionsBefore = simulator->requestsOf("order.next").size();
  }
  size_t Questions() const { return simulator->requestsOf("order.next").size() - questionsBefore; }

  size_t questionsBefore = 0;
};

// A held key at the end asks the store one question at a time and never
// inside the wait for the last one: the loops under a press do not deepen
// with the presses, and the window says the store has nothing.
TEST_F(LastVolumeWindow, AKeyHeldAtTheEndAsksTheStoreOneQuestionAtATime) {
  ASSERT_NO_FATAL_FAILURE(OpenAtTheLastPage());
  const int baseLoop = QThread::currentThread()->loopLevel();
  constexpr int kPresses = 60;
  HeldKey key(*window, kPresses);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && !QApplication::activeModalWidget(); }));
  // At most the wait for one question's answer lies under a press.
  EXPECT_LE(key.DeepestLoop(), baseLoop + 1);
  EXPECT_GE(Questions(), 1u);
  EXPECT_LE(Questions(), size_t(kPresses));
  EXPECT_TRUE(window->Alert()->isVisible());
  EXPECT_EQ(window->Alert()->Text(), QStringLiteral("다음 권이 없습니다."));
  // The window still closes at once.
  window->close();
  EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }));
}

// While the store holds the question's answer, presses are dropped (no
// second question), and the window's close drops the question in flight
// and closes without its answer.
TEST_F(LastVolumeWindow, PressesWhileTheStoreHoldsItsAnswerAreDroppedAndTheCloseEndsTheQuestion) {
  ASSERT_NO_FATAL_FAILURE(OpenAtTheLastPage());
  simulator->clearFaults();
  lumeno::testing::HeldTransfer held(*simulator, "order.next", -1);
  ASSERT_TRUE(held.held());
  const int baseLoop = QThread::currentThread()->loopLevel();
  bool closeAsked = false;
  HeldKey key(*window, 30, [&] {
    // Only once the question is under way: the presses met it.
    WaitUntil([&] { return Questions() >= 1; });
    closeAsked = true;
    window->close();
  });
  // A close that waits for the answer is seen here, not hung on: past the
  // limit the simulator stops, which ends the answer.
  QElapsedTimer sinceStart;
  sinceStart.start();
  QTimer limit;
  QObject::connect(&limit, &QTimer::timeout, [&] {
    if (sinceStart.elapsed() > std::chrono::milliseconds(lumeno::testing::kStateWaitLimit).count()) simulator.reset();
  });
  limit.start(20);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && closeAsked && !window->isVisible(); }));
  ASSERT_TRUE(simulator) << "the close waited for the store's answer";
  EXPECT_LE(key.DeepestLoop(), baseLoop + 1);
  EXPECT_EQ(Questions(), 1u);
}

// A question the person cancels while the store holds its answer ends with
// nothing told: the store never said there is no next volume.
TEST_F(LastVolumeWindow, ACancelledQuestionIsNotToldAsNoNextVolume) {
  ASSERT_NO_FATAL_FAILURE(OpenAtTheLastPage());
  simulator->clearFaults();
  lumeno::testing::HeldTransfer held(*simulator, "order.next", -1);
  ASSERT_TRUE(held.held());
  // The person presses 취소 on the progress shown while the question waits.
  bool cancelled = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (cancelled || !progress || Questions() < 1) return;
    cancelled = true;
    progress->findChild<QAbstractButton*>()->click();
  });
  watcher.start(10);
  HeldKey key(*window, 1);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && cancelled && !QApplication::activeModalWidget(); }));
  watcher.stop();
  EXPECT_NE(window->Alert()->Text(), QStringLiteral("다음 권이 없습니다."));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Questions(), 1u);
}

// Return held at the end while the store holds its answer: its repeats go
// to the progress box over the window and press nothing there, so the
// question is neither cancelled nor followed by another; a click on 취소
// then ends it and the box goes.
TEST_F(LastVolumeWindow, AHeldReturnNeitherCancelsTheQuestionNorStartsAnother) {
  ASSERT_NO_FATAL_FAILURE(OpenAtTheLastPage());
  simulator->clearFaults();
  lumeno::testing::HeldTransfer held(*simulator, "order.next", -1);
  ASSERT_TRUE(held.held());
  bool stillAsking = false, clicked = false;
  HeldKey key(
      *window, 20,
      [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        stillAsking = progress && progress->labelText() == QStringLiteral("스토어와 통신하고 있습니다…");
        if (progress) {
          clicked = true;
          progress->findChild<QAbstractButton*>()->click();
        }
      },
      Qt::Key_Return, HeldKey::ToFocus);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && !QApplication::activeModalWidget(); }));
  EXPECT_TRUE(stillAsking) << "a repeat of the key cancelled the question";
  EXPECT_TRUE(clicked);
  EXPECT_EQ(Questions(), 1u);
  EXPECT_NE(window->Alert()->Text(), QStringLiteral("다음 권이 없습니다."));
}

// A question the store did not answer, by the simulator's switch on it
// (none: the store stopped), and the words the window tells.
struct UnansweredQuestion {
  const char* name;
  const char* fault;
  const char16_t* told;
};
void PrintTo(const UnansweredQuestion& question, std::ostream* out) { *out << question.name; }
class UnansweredQuestionWindow : public PurchaseFlowWindow,
                                 public ::testing::WithParamInterface<UnansweredQuestion> {};

// The check after the open learnt nothing, so the end-of-book hint stays;
// each turn past the end asks the store again and tells why it got no
// answer, never that there is no next volume.
TEST_P(UnansweredQuestionWindow, IsToldByItsCauseTheHintStaysAndEachTurnAsksAgain) {
  const UnansweredQuestion& question = GetParam();
  const bool storeStopped = *question.fault == '\0';
  if (storeStopped) {
    simulator.reset();
  } else {
    ASSERT_TRUE(simulator->setFault(question.fault, "order.next"));
  }
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstVolume());
  window->LastPage();
  ASSERT_TRUE(WaitUntil([&] { return player->GetCurrentPage() == 4; }));
  EXPECT_TRUE(window->Alert()->isVisible());
  EXPECT_EQ(window->Alert()->Text(), QStringLiteral("다음페이지 클릭 시 이어보기가 가능합니다."));
  for (size_t turn = 1; turn <= 2; ++turn) {
    HeldKey key(*window, 1);
    ASSERT_TRUE(WaitUntil([&] { return key.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(window->Alert()->isVisible());
    EXPECT_EQ(window->Alert()->Text().toStdU16String(), question.told) << "turn " << turn;
    if (!storeStopped) EXPECT_EQ(simulator->requestsOf("order.next").size(), 1 + turn);
    if (turn == 1) {
      QDir().mkpath(LUMENO_SHOT_DIR);
      lumeno::ui::SaveWidgetPng(*window, QString(LUMENO_SHOT_DIR "/next_volume_unanswered_%1.png").arg(question.name));
    }
  }
  for (const std::string& call : purchasing.calls) EXPECT_EQ(call.rfind("Box ", 0), std::string::npos) << call;
}

INSTANTIATE_TEST_SUITE_P(
    LastVolumeWindow, UnansweredQuestionWindow,
    ::testing::Values(
        UnansweredQuestion{"ServerError", "status_500", u"스토어 서버에 오류가 있습니다.\n잠시 후 다시 시도해 주세요."},
        UnansweredQuestion{"Busy", "status_429", u"스토어가 혼잡합니다.\n잠시 후 다시 시도해 주세요."},
        UnansweredQuestion{"CutReply", "cut",
                           u"스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요."},
        UnansweredQuestion{"HtmlPage", "html_page", u"스토어 서버에 오류가 있습니다.\n잠시 후 다시 시도해 주세요."},
        UnansweredQuestion{"StoreStopped", "",
                           u"스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요."}),
    [](const ::testing::TestParamInfo<UnansweredQuestion>& info) { return info.param.name; });

// Volume 2 is the member's and free: taking it orders nothing unless its
// download fails, when the free order is tried.
class OwnedNextVolumeWindow : public PurchaseFlowWindow {
 protected:
  OwnedNextVolumeWindow()
      : PurchaseFlowWindow(
            [](Json& sale) {
              sale["sell_yn"] = "Y";
              sale["sell_able_yn"] = "Y";
              sale["price"] = "0";
              sale["password_input_yn"] = "N";
            },
            SecondVolume::Owned) {}
};

// 취소 pressed while the volume's file comes ends the work at once: the
// box goes, no order or download follows the cancel, and nothing is told.
TEST_F(OwnedNextVolumeWindow, ACancelledDownloadEndsAtOnceAndAsksTheStoreNothingMore) {
  ASSERT_NO_FATAL_FAILURE(OpenTheFirstVolume());
  window->LastPage();
  ASSERT_TRUE(WaitUntil([&] { return player->GetCurrentPage() == 4; }));
  lumeno::testing::HeldTransfer held(*simulator, "shelf.book_file", -1);
  ASSERT_TRUE(held.held());
  bool cancelled = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    if (cancelled || !progress || simulator->requestsOf("shelf.book_file").empty()) return;
    cancelled = true;
    progress->findChild<QAbstractButton*>()->click();
  });
  watcher.start(10);
  // A cancel that does not end the work is seen here, not hung on: past
  // the limit the simulator stops, which ends the transfer.
  QElapsedTimer sinceStart;
  sinceStart.start();
  QTimer limit;
  QObject::connect(&limit, &QTimer::timeout, [&] {
    if (sinceStart.elapsed() > std::chrono::milliseconds(lumeno::testing::kStateWaitLimit).count()) simulator.reset();
  });
  limit.start(20);
  HeldKey key(*window, 1);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && cancelled && !QApplication::activeModalWidget(); }));
  watcher.stop();
  limit.stop();
  ASSERT_TRUE(simulator) << "the cancel did not end the download";
  EXPECT_EQ(simulator->requestsOf("shelf.book_file").size(), 1u);
  EXPECT_EQ(simulator->requestsOf("order.cart").size(), 0u);
  EXPECT_EQ(simulator->requestsOf("order.process").size(), 0u);
  EXPECT_EQ(simulator->requestsOf("order.freeticket").size(), 0u);
  for (const std::string& call : purchasing.calls) EXPECT_EQ(call.rfind("Box ", 0), std::string::npos) << call;
  EXPECT_EQ(host->CurrentPlayer()->BookPath(), config->fileArg);
}

}  // namespace
}  // namespace Qorin::testing
