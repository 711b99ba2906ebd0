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

class PurchaseFlowWindow : public WindowTest {
 protected:
  PurchaseFlowWindow() {
    lumeno::testing::StoreSimulatorOptions options;
    options.tls = true;
    // Volume 2 is for sale to own only, at 2,500 won, without a password.
    options.fixtures = FixturesWithSecondVolume(scratch.path() / "fixtures", [](Json& sale) {
      sale["own_able_yn"] = "Y";
      sale["own_price"] = "2500";
      sale["password_view_yn"] = sale["password_input_yn"] = "N";
    });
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

// PageDown pressed at the window every 40 ms, as a held key's repeat sends
// it, from whatever event loop runs when the press is due (each press is a
// timer of its own, so a loop nested inside one press still gets the
// next); then `afterwards`.  Records the deepest event loop a press met.
class HeldPageDown {
 public:
  HeldPageDown(QWidget& window, int presses, std::function<void()> afterwards = {})
      : window_(&window), left_(presses), afterwards_(std::move(afterwards)) {
    QTimer::singleShot(0, &context_, [this] { Press(); });
  }
  bool Done() const { return left_ == 0 && !pressing_; }
  int DeepestLoop() const { return deepestLoop_; }

 private:
  void Press() {
    if (!window_) return;
    if (--left_ > 0) QTimer::singleShot(40, &context_, [this] { Press(); });
    deepestLoop_ = std::max(deepestLoop_, QThread::currentThread()->loopLevel());
    pressing_ = true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, {}, true);
    QApplication::sendEvent(window_, &press);
    pressing_ = false;
    if (left_ == 0 && afterwards_) afterwards_();
  }

  QObject context_;
  QPointer<QWidget> window_;
  int left_;
  std::function<void()> afterwards_;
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
  HeldPageDown key(*window, kPresses);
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
  HeldPageDown key(*window, 30, [&] {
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
  HeldPageDown key(*window, 1);
  ASSERT_TRUE(WaitUntil([&] { return key.Done() && cancelled && !QApplication::activeModalWidget(); }));
  watcher.stop();
  EXPECT_NE(window->Alert()->Text(), QStringLiteral("다음 권이 없습니다."));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Questions(), 1u);
}

}  // namespace
}  // namespace Qorin::testing
