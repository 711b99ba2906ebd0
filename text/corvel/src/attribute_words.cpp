// Reading an element's classes once, each once.
#include "corvel/attribute_words.h"

#include <algorithm>

namespace Qorin {

void ClassTokens::read(std::u16string_view attribute) {
  std::vector<std::u16string_view> written;
  forEachWord(attribute, [&](std::u16string_view word) { written.push_back(word); });
  std::vector<std::u16string_view> sorted = written;
  std::ranges::sort(sorted);
  sorted.erase(std::ranges::unique(sorted).begin(), sorted.end());
  words_.clear();
  words_.reserve(2 * sorted.size());
  if (sorted.size() == written.size()) {
    words_ = std::move(written);
  } else {
    std::vector<bool> taken(sorted.size());
    for (std::u16string_view word : written) {
      const size_t at = size_t(std::ranges::lower_bound(sorted, word) - sorted.begin());
      if (!taken[at]) words_.push_back(word);
      taken[at] = true;
    }
  }
  words_.insert(words_.end(), sorted.begin(), sorted.end());
}

bool ClassTokens::holds(std::u16string_view name) const {
  const auto sorted = std::span(words_).subspan(words_.size() / 2);
  return std::ranges::binary_search(sorted, name);
}

}  // namespace Qorin
