// What the purchase dialogs ask of the reader (`PurchaseDialogHost`): the
// store operations of the open book's store context, which the main window
// runs off its thread, message boxes and the browser; and the skin bitmaps
// and message texts the three dialogs share.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/store_book_info.h"

namespace Qorin {

class PurchaseDialogHost {
 public:
  virtual ~PurchaseDialogHost() = default;
  virtual bool AddToCart(std::u16string_view service) = 0;
  virtual bool PayOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                        std::u16string_view password, std::u16string_view payMethod,
                        std::u16string_view service) = 0;
  virtual bool QueryCouponList(int32_t price, std::u16string_view service) = 0;
  virtual std::vector<StoreCoupon> GetCouponList() = 0;
  virtual bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) = 0;
  virtual void ShowMessage(std::u16string_view text) = 0;
  // Opens the store's page of the volume in the user's browser.
  virtual void OpenDetailPage(const StoreBookInfo& sale) = 0;
};

// The skin bitmaps of the purchase dialogs (made by the skin-art generator).
enum PurchaseSkinId : int {
  IDB_FREETICKET_BG = 4001,
  IDB_PAY_BG = 4002,
  IDB_PAY_PASSWORD_BG = 4003,
  IDB_PASSWORD_BG = 4004,
  IDB_PURCHASE_CLOSE = 4010,  // normal, pressed, hover: 4010-4012
  IDB_PURCHASE_OK = 4013,     // 확인 4013-4015
  IDB_PURCHASE_CANCEL = 4016, // 취소 4016-4018
  IDB_PURCHASE_PAY = 4019,    // 결제 4019-4021
  IDB_PURCHASE_DETAIL = 4022, // 상세페이지 4022-4024
};

// Purchase texts shown in message boxes.
inline constexpr char16_t kChooseServiceFirst[] = u"결제 하실 서비스 유형을 선택해 주십시오.";
inline constexpr char16_t kFreeOrderFailed[] = u"결제 시 오류가 발생하였습니다. 고객센터로 문의해 주십시오.";
inline constexpr char16_t kEnterPassword[] = u"비밀번호를 입력해주십시오.";
inline constexpr char16_t kWrongPassword[] = u"비밀번호가 일치하지 않습니다. 다시 입력해 주십시오.";
inline constexpr char16_t kPaidOrderFailed[] = u"시스템 오류가 발생하였습니다. 고객센터로 문의해 주십시오.";

}  // namespace Qorin
