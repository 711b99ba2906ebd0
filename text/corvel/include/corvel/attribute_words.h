// The words of attribute values, the runs between ASCII white space, and
// an element's classes read once from its class attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>

namespace Qorin {

// Calls `take(word)` for each word of an attribute value, the runs between
// ASCII white space: the classes of a class attribute, the words ~= looks
// through.
template <typename Take>
void forEachWord(std::u16string_view value, Take take) {
  const auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; };
  for (size_t i = 0; i < value.size();) {
    while (i < value.size() && isSpace(value[i])) ++i;
    const size_t start = i;
    while (i < value.size() && !isSpace(value[i])) ++i;
    if (i > start) take(value.substr(start, i - start));
  }
}

class ClassTokens;

// Walks an element's classes in the order first written, each as a view
// into the class attribute.
class ClassWordIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = std::u16string_view;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::u16string_view;
  ClassWordIterator() = default;
  ClassWordIterator(const ClassTokens* tokens, size_t index) : tokens_(tokens), index_(index) {}
  std::u16string_view operator*() const;
  ClassWordIterator& operator++() {
    ++index_;
    return *this;
  }
  ClassWordIterator operator++(int) {
    ClassWordIterator was = *this;
    ++index_;
    return was;
  }
  bool operator==(const ClassWordIterator&) const = default;

 private:
  const ClassTokens* tokens_ = nullptr;
  size_t index_ = 0;
};

// The classes of a class attribute, read when the attribute is set, each
// once however often it is written: every rule and every selector test
// then looks a class up instead of reading the attribute again, so matching
// costs what the rules and the elements cost, not their product with the
// attribute's length.  The words are views into the attribute's text,
// which must stay as it was read.
class ClassTokens {
 public:
  void read(std::u16string_view attribute);
  // The attribute the classes were read from.
  std::u16string_view attribute() const { return attribute_; }
  // Each class once, in the order first written: the order its rules are
  // looked up in.
  struct Words {
    ClassWordIterator first, last;
    ClassWordIterator begin() const { return first; }
    ClassWordIterator end() const { return last; }
  };
  Words inOrder() const { return {ClassWordIterator(this, 0), ClassWordIterator(this, count_)}; }
  bool holds(std::u16string_view name) const;

 private:
  // A class as its place in the attribute: half the room of a view, as an
  // element may hold hundreds of thousands of classes.
  struct Word {
    uint32_t at, size;
  };
  friend class ClassWordIterator;
  std::u16string_view wordAt(size_t index) const { return attribute_.substr(words_[index].at, words_[index].size); }
  // The slot of the table holding `name`'s place, or the empty slot where
  // it would go.
  size_t slotOf(std::u16string_view name) const;
  void indexWords(size_t size);

  std::u16string_view attribute_;
  // The classes, count_ of them, in room taken once for every word of the
  // attribute: an element holds no spare room a growing list would keep.
  std::unique_ptr<Word[]> words_;
  // Past a few classes, which a look through words_ finds as soon: a table
  // of slotCount_ slots holding their places in words_ plus one (0 for an
  // empty slot), open addressed, its size a power of two, from twice to
  // four times theirs (while the attribute is read, up to four times its
  // words).  Bounded by the attribute, as words_ is; no allocation per class.
  std::unique_ptr<uint32_t[]> slots_;
  uint32_t count_ = 0;
  uint32_t slotCount_ = 0;
};

inline std::u16string_view ClassWordIterator::operator*() const { return tokens_->wordAt(index_); }

}  // namespace Qorin
