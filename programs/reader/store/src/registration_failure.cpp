// The words for a bought volume the library did not take; see
// registration_failure.h.
#include "store/registration_failure.h"

#include "store/order_without_payment.h"

namespace Qorin {

// WriteLibraryRow supplies the cause and RegisterPurchasedBook shows the text, after the unlisted
// file has been settled.
std::u16string RegistrationFailureText(SaveFailure cause) {
  const std::u16string notRegistered = u"받은 책을 내서재에 등록하지 못했습니다.\n";
  switch (cause) {
    case SaveFailure::Busy:
      return notRegistered + u"다른 프로그램이 내서재 목록 파일을 쓰고 있습니다. 잠시 뒤 다시 시도해 주세요.";
    case SaveFailure::FullDisk:
      return notRegistered + u"디스크의 남은 공간을 확인해 주세요.";
    case SaveFailure::NotWritable:
      return notRegistered +
             u"내서재 목록 파일에 쓸 수 없습니다. 읽기 전용 디스크인지, 폴더에 쓰기 권한이 있는지 확인해 주세요.";
    case SaveFailure::Other:
      return notRegistered + u"내서재 목록 파일에 쓰는 중 오류가 났습니다. 잠시 뒤 다시 시도해 주세요.";
    default:
      // Unknown lands here, as when the offer has no member id or there is no library, and gets
      // the download words without the opening sentence.
      return kBookFileDownloadFailed;
  }
}

}  // namespace Qorin
