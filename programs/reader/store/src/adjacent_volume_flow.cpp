// The adjacent-volume flow and the next-volume check: see
// adjacent_volume_flow.h.
#include "store/adjacent_volume_flow.h"

#include <optional>

#include "platform/text.h"
#include "store/order_without_payment.h"
#include "store/store_offer.h"
#include "store/store_order_protocol.h"

namespace Qorin {
namespace {

// The words of the flow's messages, decided when it starts.
struct FlowWords {
  std::u16string direction;  // "이전" / "다음"
  std::u16string volume;     // "회차가" / "권이"
  std::u16string refusalVerb;
  std::u16string refusalNoun;
  std::u16string continueQuestion;
};

FlowWords wordsFor(const ShelvaneBookInfo& record, int32_t direction) {
  const bool serial = !RecordText(record.serial_num).empty();
  FlowWords words;
  words.direction = direction == 0 ? u"이전" : u"다음";
  words.volume = serial ? u"회차가" : u"권이";
  words.refusalVerb = record.service_type == 2 || record.service_type == 4 ? u"대여" : u"구매";
  words.refusalNoun = serial ? u"회차" : u"권";
  words.continueQuestion = lumeno::u16format(u"이어지는 %s 있습니다. \n계속해서 보시겠습니까?", words.volume.c_str());
  return words;
}

bool isFree(const StoreBookInfo& sale) { return sale.sell_able_yn == u"Y" && sale.price == 0; }

// Pays for, downloads and opens an orderable volume once the member is
// known.  The service-choice dialog already placed the order for a free
// ticket or a free offer, so the cart is asked only before a payment.
void BuyAdjacentVolume(COstra& player, AdjacentVolumeUi& ui, const StoreBookInfo& sale, int32_t direction) {
  int32_t offers = 0;
  bool matches = false;
  if (sale.free_ticket_use_yn == u"Y" && sale.use_able_free_ticket_count > 0) ++offers;
  const struct {
    const std::u16string& flag;
    const char16_t* name;
  } services[] = {{sale.own_able_yn, u"buy"}, {sale.rental_able_yn, u"rental"}, {sale.long_term_rental_able_yn, u"rental_10"}};
  for (const auto& service : services) {
    if (service.flag != u"Y") continue;
    ++offers;
    if (sale.service_type == service.name) matches = true;
  }
  std::u16string service;
  bool orderPlaced = false;
  if (offers == 1 && matches) {
    service = sale.service_type;
    if (!ui.RunStoreWork([&] { return player.AddToCart(service); })) {
      if (!ui.StoreWorkCancelled()) ui.ShowMessage(kPaymentFailed);
      return;
    }
  } else {
    int32_t price = 0;
    if (!ui.ChooseService(sale, direction, service, price)) return;
    orderPlaced = service == u"freeticket" || price == 0;
    if (!orderPlaced && !ui.RunStoreWork([&] { return player.AddToCart(service); })) return;
  }
  if (!orderPlaced && !ui.Pay(sale, service, direction)) return;
  std::u16string path;
  // A failed download or registration was told by the store context, each
  // by its own words.
  const bool done = ui.RunStoreWork([&] {
    if (!player.DownloadAndRegister(service)) return false;
    path = player.GetDownloadedFilePath();
    return true;
  });
  if (done && !path.empty()) ui.OpenVolume(path);
}

}  // namespace

void OpenAdjacentVolume(COstra* player, AdjacentVolumeUi& ui, int32_t direction) {
  if (!player || !player->IsStorePurchase()) return;
  const std::u16string local = player->GetNextBookInfo(direction);
  player->LoadBookRecord();
  const FlowWords words = wordsFor(player->GetBookRecord(), direction);
  if (!local.empty()) {
    if (ui.AskYesNo(words.continueQuestion)) ui.OpenVolume(local);
    return;
  }
  if (!ui.RunStoreWork([&] { return player->QueryAdjacentOrder(direction); })) {
    // Only the store's own answer says there is no such volume; a failed
    // question is told by its cause, and the next turn asks again.
    const std::optional<std::u16string> failure = player->QuestionFailure();
    if (ui.StoreWorkCancelled()) return;
    if (!failure)
      ui.ShowAlert(lumeno::u16format(u"%s %s 없습니다.", words.direction.c_str(), words.volume.c_str()));
    else if (!failure->empty())
      ui.ShowAlert(*failure);
    return;
  }
  const StoreBookInfo sale = player->GetStoreBookInfo();
  if (sale.sell_yn == u"Y" || isFree(sale)) {
    if (!ui.AskYesNo(words.continueQuestion)) return;
    std::u16string path;
    const bool got = ui.RunStoreWork([&] {
      if (!player->OrderWithoutPayment(sale.service_type)) return false;
      path = player->GetDownloadedFilePath();
      return true;
    });
    if (got && !path.empty()) ui.OpenVolume(path);
    return;
  }
  if (sale.sell_yn == u"N" && IsOrderable(sale)) {
    if (sale.id.empty()) {
      const char16_t* webVolume = sale.serial_num.empty() ? u"권은" : u"회차는";
      ui.ShowAlert(lumeno::u16format(u"%s %s 웹에서 구매 후 이용 가능합니다.", words.direction.c_str(), webVolume));
      return;
    }
    BuyAdjacentVolume(*player, ui, sale, direction);
    return;
  }
  if (sale.sell_able_yn == u"N" && sale.free_ticket_use_yn == u"N" && sale.own_able_yn == u"N" &&
      sale.rental_able_yn == u"N" && sale.long_term_rental_able_yn == u"N") {
    ui.ShowAlert(
        lumeno::u16format(u"%s 불가능한 %s입니다.", words.refusalVerb.c_str(), words.refusalNoun.c_str()));
  }
}

bool CheckNextVolume(COstra& player, AdjacentVolumeUi& ui, bool& loggedIn) {
  if (!player.GetNextBookInfo(1).empty()) return true;
  // A question that failed or was cancelled keeps the end-of-book hint:
  // the store never said there is none, and the turn past the end asks it.
  if (!ui.RunStoreWork([&] { return player.QueryAdjacentOrder(1); }))
    return player.QuestionFailure().has_value() || ui.StoreWorkCancelled();
  const StoreBookInfo sale = player.GetStoreBookInfo();
  if (sale.id.empty()) loggedIn = false;
  return sale.sell_yn == u"Y" || isFree(sale) || IsOrderable(sale);
}

}  // namespace Qorin
