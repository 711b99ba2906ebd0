/*
 * Builds and releases the reference-counted block behind a shared text: an empty text gets no
 * block, and the holder that drops the last reference deletes it.
 */
#include "corvel/shared_text.h"

namespace Qorin {

SharedText::SharedText(std::u16string_view text) {
  if (!text.empty()) block_ = new Block{{1}, std::u16string(text)};
}

SharedText::SharedText(std::u16string&& text) {
  if (!text.empty()) block_ = new Block{{1}, std::move(text)};
}

const std::u16string& SharedText::emptyText() {
  static const std::u16string empty;
  return empty;
}

void SharedText::release() {
  if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
  block_ = nullptr;
}

}  // namespace Qorin
