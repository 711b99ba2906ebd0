// The main window's side of the purchase flow; see purchase_window.h.
#include "reader_app/purchase_window.h"

#include "reader_app/lumeno_dlg.h"
#include "reader_app/reader_dialogs.h"
#include "reader_app/store_work_progress.h"
#include "runenv/store_host_settings.h"
#include "store/adjacent_volume_flow.h"
#include "store/book_store_context.h"
#include "store/store_order_protocol.h"
#include "store_dialogs/free_ticket_dlg.h"
#include "store_dialogs/password_dlg.h"
#include "store_dialogs/pay_dlg.h"

namespace Qorin {
namespace {

// One run of the check or the flow over the window's current player.
class PurchaseWindow : public AdjacentVolumeUi, public PurchaseDialogHost {
 public:
  // Holds two references and owns nothing, so an object must not outlive the window or the dialogs
  // passed in; the two functions at the end each make one on the stack for a single call. The
  // store dialogs opened below get this same object as their PurchaseDialogHost.
  PurchaseWindow(CLumenoDlg& window, ReaderDialogs& dialogs) : window_(window), dialogs_(dialogs) {}

  // Looked up at each call rather than kept in a field, because OpenVolume can change the current
  // player. May be null.
  COstra* Player() const { return window_.Host().CurrentPlayer(); }

  // AdjacentVolumeUi
  bool AskYesNo(std::u16string_view text) override { return dialogs_.AskYesNo(std::u16string(text)); }
  void ShowAlert(std::u16string_view text) override { window_.ShowAlert(std::u16string(text)); }
  void ShowMessage(std::u16string_view text) override { dialogs_.ShowMessageBox(std::u16string(text)); }

  // Blocks the caller until the worker has returned, while a progress dialog keeps the window
  // alive. The work runs on another thread, so it must not touch widgets. The result is the work's
  // own, even after a cancel; StoreWorkCancelled tells the two apart.
  bool RunStoreWork(const std::function<bool()>& work) override {
    StoreActivity& activity = *window_.Host().Services().storeActivity;
    const bool result = RunStoreWorkWithProgress(window_, activity, work);
    // Messages raised during the work are only queued in the activity, and message boxes belong on
    // the window's thread. They are shown here, after the worker has been joined and the progress
    // dialog reset.
    for (const std::u16string& message : activity.TakeMessages()) ShowMessage(message);
    return result;
  }
  bool StoreWorkCancelled() const override { return window_.Host().Services().storeActivity->Cancelled(); }

  // The service and price are written only when the dialog is accepted; on false the caller's
  // values are left as they were.
  bool ChooseService(const StoreBookInfo& sale, int32_t direction, std::u16string& service,
                     int32_t& price) override {
    CFreeTicketDlg dialog(&window_, *this, direction);
    dialog.SetBookInfo(sale);
    if (dialog.exec() != QDialog::Accepted) return false;
    service = dialog.ChosenService();
    price = dialog.ChosenPrice();
    return true;
  }

  bool Pay(const StoreBookInfo& sale, std::u16string_view service, int32_t direction) override {
    CPayDlg dialog(&window_, *this, direction);
    dialog.SetServiceType(std::u16string(service));
    dialog.SetBookInfo(sale);
    return dialog.exec() == QDialog::Accepted;
  }

  void OpenVolume(std::u16string_view path) override {
    // Comes before the open, while the volume being left is still the current one.
    window_.SaveReadPosition();
    window_.OpenBook(std::u16string(path), OpenRequest::AtLastRead());
  }

  // PurchaseDialogHost: the store operations of the current player, each
  // off the window's thread.
  bool AddToCart(std::u16string_view service) override {
    return RunOnPlayer([&](COstra& player) { return player.AddToCart(service); });
  }
  bool PayOrder(int32_t price, std::u16string_view coupon, std::u16string_view flag, std::u16string_view password,
                std::u16string_view method, std::u16string_view service) override {
    return RunOnPlayer(
        [&](COstra& player) { return player.PayOrder(price, coupon, flag, password, method, service); });
  }
  bool QueryCouponList(int32_t price, std::u16string_view service) override {
    return RunOnPlayer([&](COstra& player) { return player.QueryCouponList(price, service); });
  }
  // Reads the list directly, with no worker or progress dialog, unlike QueryCouponList. Without a
  // player the list is empty.
  std::vector<StoreCoupon> GetCouponList() override {
    COstra* player = Player();
    return player ? player->GetCouponList() : std::vector<StoreCoupon>();
  }
  bool ValidatePassword(std::u16string_view password, std::u16string_view flag) override {
    return RunOnPlayer([&](COstra& player) { return player.ValidatePassword(password, flag); });
  }
  void OpenDetailPage(const StoreBookInfo& sale) override {
    dialogs_.OpenWebLink(DetailPageAddress(lumeno::storeWebHost(), sale));
  }

 private:
  // Without a player this is false at once and no progress dialog appears. The lambdas may capture
  // locals and arguments by reference because RunStoreWork returns only after the worker has
  // finished with them.
  bool RunOnPlayer(const std::function<bool(COstra&)>& operation) {
    COstra* player = Player();
    return player && RunStoreWork([&] { return operation(*player); });
  }

  CLumenoDlg& window_;
  ReaderDialogs& dialogs_;
};

}  // namespace

void RegisterPurchaseContexts(ReaderServices& services) {
  // The activity pointer is copied here and again into each callback, so storeActivity must be set
  // before this function is called; replacing it in the services later would not reach this
  // factory.
  services.storeContext = [activity = services.storeActivity](std::u16string_view path, std::u16string_view member) {
    auto context = std::make_unique<BookStoreContext>(std::u16string(path), std::u16string(member));
    context->SetMessageSink([activity](std::u16string_view text) { activity->AddMessage(text); });
    context->SetTransferObserver(
        [activity](int32_t received, int32_t total) { return activity->Transfer(received, total); });
    // Passed as a function, not as a token taken now, since the activity is begun anew for each
    // piece of store work.
    context->SetWorkStop([activity] { return activity->StopToken(); });
    return context;
  };
}

void RunNextVolumeCheck(CLumenoDlg& window, ReaderDialogs& dialogs) {
  PurchaseWindow purchase(window, dialogs);
  COstra* player = purchase.Player();
  // Cleared first, so an early return leaves the next volume marked unavailable and an earlier
  // book's answer does not stand while the check runs.
  window.SetNextVolumeAvailable(false);
  if (!player || !player->IsStorePurchase()) return;
  bool loggedIn = window.IsLoggedIn();
  window.SetNextVolumeAvailable(CheckNextVolume(*player, purchase, loggedIn));
  // The flag goes into the check with the window's login state and is read back afterwards; if it
  // is false by then, the window's login is cleared too.
  if (!loggedIn) window.ClearLoggedIn();
}

void RunAdjacentVolumeFlow(CLumenoDlg& window, ReaderDialogs& dialogs, int32_t direction) {
  PurchaseWindow purchase(window, dialogs);
  OpenAdjacentVolume(purchase.Player(), purchase, direction);
}

}  // namespace Qorin
