// The classes a rule store's keys name, as a table of bits.
#include "corvel/key_classes.h"

#include <bit>
#include <functional>

namespace Qorin {
namespace {

// Keeps a bit table of hashed key endings, so that mayName can rule a name out without comparing
// keys. False means no filed ending equals the name; true may come from two hashes sharing a bit.
constexpr std::u16string_view kPseudoElements[] = {u"::before", u"::after"};

size_t hashOf(std::u16string_view name) { return std::hash<std::u16string_view>()(name); }

}  // namespace

void KeyClasses::file(std::u16string_view key) {
  std::u16string_view forms[2] = {key, key};
  for (std::u16string_view pseudo : kPseudoElements)
    if (key.ends_with(pseudo)) forms[1] = key.substr(0, key.size() - pseudo.size());
  for (std::u16string_view form : forms)
    for (size_t dot = form.find(u'.'); dot != std::u16string_view::npos; dot = form.find(u'.', dot + 1)) {
      // The hash covers everything after the dot: `p.a.b` files `a.b` and `b`.
      hashes_.push_back(hashOf(form.substr(dot + 1)));
      if (16 * hashes_.size() > 64 * bits_.size()) {
        // A fifth hash outgrows 64 bits (80 > 64) and brings four words; the mask in set needs a
        // power of two.
        bits_.assign(std::bit_ceil((32 * hashes_.size() + 63) / 64), 0);
        for (size_t hash : hashes_) set(hash);
      } else {
        set(hashes_.back());
      }
    }
}

void KeyClasses::set(size_t hash) {
  const size_t bit = hash & (64 * bits_.size() - 1);
  bits_[bit / 64] |= uint64_t(1) << (bit % 64);
}

bool KeyClasses::mayName(std::u16string_view name) const {
  if (bits_.empty()) return false;
  const size_t bit = hashOf(name) & (64 * bits_.size() - 1);
  return (bits_[bit / 64] >> (bit % 64)) & 1;
}

}  // namespace Qorin
