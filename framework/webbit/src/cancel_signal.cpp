// Raising the cancel signal; see cancel_signal.h.
#include "webbit/cancel_signal.h"

#include "curl_functions.h"

namespace lumeno::webbit {

void CancelSignal::raise() {
  raised_.store(true, std::memory_order_release);
  std::lock_guard hold(lock_);
  if (multi_) curlFunctions()->multi_wakeup(multi_);
}

}  // namespace lumeno::webbit
