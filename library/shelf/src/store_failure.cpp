// The causes of a store request's failure and their words: see
// store_failure.h.
#include "shelf/store_failure.h"

namespace shelf {

// Sorts a failed request by its cause and supplies the words for it. Cancellation is tested first
// because it too is a non-zero error code. The status matters only without such a code, and one
// other than 408 or 429 counts as a server failure.
StoreFailure failureOf(const TextReply& reply) {
  if (reply.errorCode == QUVOWEBBIT_ERROR_OPERATION_CANCELLED) return StoreFailure::Cancelled;
  if (reply.errorCode != 0) return StoreFailure::Unreached;
  if (reply.status == 408 || reply.status == 429) return StoreFailure::Busy;
  return StoreFailure::ServerFailed;
}

std::u16string_view storeFailureText(StoreFailure failure) {
  switch (failure) {
    case StoreFailure::Unreached:
      return u"스토어에 연결하지 못하였습니다.\n네트워크 연결을 확인한 뒤 다시 시도해 주세요.";
    case StoreFailure::Busy:
      return u"스토어가 혼잡합니다.\n잠시 후 다시 시도해 주세요.";
    case StoreFailure::ServerFailed:
      return u"스토어 서버에 오류가 있습니다.\n잠시 후 다시 시도해 주세요.";
    case StoreFailure::Cancelled:
      break;
  }
  // Cancelled ends here, without words to show.
  return {};
}

}  // namespace shelf
