// Buying the next volume from the main window, end to end against the store
// simulator: a store volume opens, the window learns a next volume can be
// had, Right at the last page offers it, the payment dialog pays, the file
// is downloaded and registered, and the next volume opens in the window.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <filesystem>

#include "platform/registry.h"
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

  lumeno::testing::ScratchFolder scratch;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> simulator;
  std::u16string bookFolder;
  PurchasingDialogs purchasing;
};

TEST_F(PurchaseFlowWindow, RightAtTheLastPageBuysDownloadsAndOpensTheNextVolume) {
  config->fileArg = RegisterSeriesVolume(bookFolder, u"100000011", u"01", kFirstVolumeFile, 1);
  NextNumberedPlayer().pages = 5;
  window = std::make_unique<CLumenoDlg>(*host, purchasing);
  window->OnInitDialog();
  window->show();
  FinishOpen();
  ASSERT_TRUE(WaitUntil([&] { return purchasing.Has("CheckNextVolume"); }));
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

}  // namespace
}  // namespace Qorin::testing
