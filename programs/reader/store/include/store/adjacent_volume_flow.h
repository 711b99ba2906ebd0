// Taking the reader from an open store book to the volume before or after
// it: open it when it is on disk, else ask the store, offer the ways of
// getting it, order, pay, download, register and open it.  Also the check,
// after a store book opened, whether a following volume can be read.
//
// The decisions live here, apart from any window, so they can be tested
// against the store simulator with a scripted user; the reader's main
// window supplies `AdjacentVolumeUi` (message boxes, the alert popup, the
// purchase dialogs, running store work off its thread with progress, and
// opening a book file).  Every failure leaves the open book open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "reader/costra.h"
#include "reader/store_book_info.h"

namespace Qorin {

class AdjacentVolumeUi {
 public:
  virtual ~AdjacentVolumeUi() = default;
  virtual bool AskYesNo(std::u16string_view text) = 0;
  virtual void ShowAlert(std::u16string_view text) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;
  // Runs `work` (store requests, downloads) off the window's thread while
  // the window shows progress and stays responsive; answers its result.
  virtual bool RunStoreWork(const std::function<bool()>& work) = 0;
  // Whether the person cancelled the last store work: its failure then has
  // nothing to tell.
  virtual bool StoreWorkCancelled() const { return false; }
  // The service-choice dialog; true on OK with the chosen service and its
  // price.  For a free ticket or a free offer the dialog placed the order.
  virtual bool ChooseService(const StoreBookInfo& sale, int32_t direction, std::u16string& service,
                             int32_t& price) = 0;
  // The purchase dialog; true when it placed the paid order.
  virtual bool Pay(const StoreBookInfo& sale, std::u16string_view service, int32_t direction) = 0;
  // Stores the open book's reading position and opens `path` in its place.
  virtual void OpenVolume(std::u16string_view path) = 0;
};

inline constexpr char16_t kPaymentFailed[] = u"도서 결제에 실패했습니다. (MID:4)";

// Direction 1 is the next volume, 0 the previous one.
void OpenAdjacentVolume(COstra* player, AdjacentVolumeUi& ui, int32_t direction);

// Whether the volume after the open store book can be read: already on
// disk, owned, free or orderable, or not known because the question failed
// (the turn past the end asks again).  A sale record without a member
// clears `loggedIn`.  Runs its requests through `ui.RunStoreWork`.
bool CheckNextVolume(COstra& player, AdjacentVolumeUi& ui, bool& loggedIn);

}  // namespace Qorin
