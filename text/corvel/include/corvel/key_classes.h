// The classes a rule store's keys name, kept so that an element's class
// that no key names is passed over at the cost of one hash, instead of
// building and looking up its two keys: a book may give an element
// thousands of classes and its sheets rules for a few of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Qorin {

class KeyClasses {
 public:
  // Files what a key may name as a class: the text after each of its
  // dots, with and without a pseudo-element at its end, so that no class
  // a lookup builds this key from is missed, whatever dots the names hold.
  void file(std::u16string_view key);
  // False when no filed key names `name`; true may be a false alarm.
  bool mayName(std::u16string_view name) const;

 private:
  void set(size_t hash);

  // One hash for each name filed (bounded by the keys), and bits set by
  // them in a table at least sixteen times as large, made anew as it fills.
  std::vector<size_t> hashes_;
  std::vector<uint64_t> bits_;
};

}  // namespace Qorin
