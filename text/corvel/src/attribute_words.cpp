// Reading an element's classes once, each once.
#include "corvel/attribute_words.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace Qorin {
namespace {

// Up to this many classes a look through them is as quick as the table.
constexpr size_t kLookedThrough = 8;

size_t wordCount(std::u16string_view value) {
  size_t count = 0;
  forEachWord(value, [&](std::u16string_view) { ++count; });
  return count;
}

}  // namespace

void ClassTokens::read(std::u16string_view attribute) {
  attribute_ = attribute;
  words_.clear();
  slots_.clear();
  forEachWord(attribute, [&](std::u16string_view word) {
    const Word place{uint32_t(word.data() - attribute.data()), uint32_t(word.size())};
    if (slots_.empty()) {
      for (size_t i = 0; i < words_.size(); ++i)
        if (wordAt(i) == word) return;
      words_.push_back(place);
      // The room is taken once, as if every word still to come were a new
      // class, rather than taken again each time it fills.
      if (words_.size() > kLookedThrough) {
        const size_t most = words_.size() + wordCount(attribute.substr(place.at + place.size));
        words_.reserve(most);
        indexWords(std::bit_ceil(2 * most));
      }
      return;
    }
    const size_t slot = slotOf(word);
    if (slots_[slot] != 0) return;
    words_.push_back(place);
    slots_[slot] = uint32_t(words_.size());
  });
  // Classes written over and over leave most of that room unused: it is
  // given back.
  if (!slots_.empty() && slots_.size() > std::bit_ceil(2 * words_.size())) {
    words_.shrink_to_fit();
    slots_ = {};
    indexWords(std::bit_ceil(2 * words_.size()));
  }
}

// The table made anew with `size` slots, each class filed in it: at most
// half of them are ever taken, so a look-up ends after a few.
void ClassTokens::indexWords(size_t size) {
  slots_.assign(size, 0);
  for (size_t i = 0; i < words_.size(); ++i) slots_[slotOf(wordAt(i))] = uint32_t(i + 1);
}

size_t ClassTokens::slotOf(std::u16string_view name) const {
  const size_t mask = slots_.size() - 1;
  size_t at = std::hash<std::u16string_view>()(name) & mask;
  while (slots_[at] != 0 && wordAt(slots_[at] - 1) != name) at = (at + 1) & mask;
  return at;
}

bool ClassTokens::holds(std::u16string_view name) const {
  if (slots_.empty()) {
    const Words words = inOrder();
    return std::find(words.begin(), words.end(), name) != words.end();
  }
  return slots_[slotOf(name)] != 0;
}

}  // namespace Qorin
