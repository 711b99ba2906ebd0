// Reading an element's classes once, each once.
#include "corvel/attribute_words.h"

#include <algorithm>
#include <unordered_set>

namespace Qorin {

void ClassTokens::read(std::u16string_view attribute) {
  words_.clear();
  // A class written again is told by a look through those taken while
  // they are few, past that by a set of them.
  constexpr size_t kLookedThrough = 8;
  std::unordered_set<std::u16string_view> taken;
  forEachWord(attribute, [&](std::u16string_view word) {
    if (words_.size() < kLookedThrough) {
      if (std::find(words_.begin(), words_.end(), word) == words_.end()) words_.push_back(word);
      return;
    }
    if (taken.empty()) taken.insert(words_.begin(), words_.end());
    if (taken.insert(word).second) words_.push_back(word);
  });
  const size_t count = words_.size();
  words_.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) words_.push_back(words_[i]);
  std::sort(words_.begin() + std::ptrdiff_t(count), words_.end());
}

bool ClassTokens::holds(std::u16string_view name) const {
  const auto sorted = std::span(words_).subspan(words_.size() / 2);
  return std::binary_search(sorted.begin(), sorted.end(), name);
}

}  // namespace Qorin
