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
  count_ = 0;
  slots_.reset();
  slotCount_ = 0;
  const size_t most = wordCount(attribute);
  words_ = most > 0 ? std::make_unique_for_overwrite<Word[]>(most) : nullptr;
  // The table is sized once, as if every word were a new class, rather
  // than made again each time it fills.
  if (most > kLookedThrough) indexWords(std::bit_ceil(2 * most));
  forEachWord(attribute, [&](std::u16string_view word) {
    const Word place{uint32_t(word.data() - attribute.data()), uint32_t(word.size())};
    if (!slots_) {
      for (size_t i = 0; i < count_; ++i)
        if (wordAt(i) == word) return;
      words_[count_++] = place;
      return;
    }
    const size_t slot = slotOf(word);
    if (slots_[slot] != 0) return;
    words_[count_++] = place;
    slots_[slot] = count_;
  });
  // Classes written over and over leave most of that room unused: it is
  // given back, and a few classes are looked through without a table.
  if (count_ < most) {
    auto kept = std::make_unique_for_overwrite<Word[]>(count_);
    std::copy_n(words_.get(), count_, kept.get());
    words_ = std::move(kept);
  }
  if (count_ <= kLookedThrough) {
    slots_.reset();
    slotCount_ = 0;
  } else if (slotCount_ > std::bit_ceil(2 * size_t(count_))) {
    indexWords(std::bit_ceil(2 * size_t(count_)));
  }
}

// The table made anew with `size` slots, each class filed in it: at most
// half of them are ever taken, so a look-up ends after a few.
void ClassTokens::indexWords(size_t size) {
  slots_ = std::make_unique<uint32_t[]>(size);
  slotCount_ = uint32_t(size);
  for (size_t i = 0; i < count_; ++i) slots_[slotOf(wordAt(i))] = uint32_t(i + 1);
}

size_t ClassTokens::slotOf(std::u16string_view name) const {
  const size_t mask = slotCount_ - 1;
  size_t at = std::hash<std::u16string_view>()(name) & mask;
  while (slots_[at] != 0 && wordAt(slots_[at] - 1) != name) at = (at + 1) & mask;
  return at;
}

bool ClassTokens::holds(std::u16string_view name) const {
  if (!slots_) {
    const Words words = inOrder();
    return std::find(words.begin(), words.end(), name) != words.end();
  }
  return slots_[slotOf(name)] != 0;
}

}  // namespace Qorin
