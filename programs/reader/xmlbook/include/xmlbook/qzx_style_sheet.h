// The style sheet of a book in the store's own XML format: a small subset of
// CSS ("selector{name:value;...}", no comments, at-rules or selector lists)
// held as text with a read cursor.  The book model builds its styles from it
// (qzx_book.h, BuildStyles); nothing else reads it.
//
// The rules are located once, when the text is set, so looking a selector up
// costs a map probe however many rules the sheet holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Qorin {

class QzxStyleSheet {
 public:
  // Stores the text when none is held yet; false when one is held already.
  bool SetText(std::u16string text);
  const std::u16string& Text() const { return text_; }

  // The number of "{" after the first character; 0 for a text shorter than
  // 10 characters.
  int32_t RuleCount() const;
  // The selector of the first rule; the cursor moves to its "{".  Empty when
  // the text is shorter than 10 characters or holds no "{".
  std::u16string FirstSelector();
  // The selector of the rule after the cursor (between the "}" that follows
  // the cursor and the next "{"); the cursor moves to that "{".  Empty when
  // there is none.
  std::u16string NextSelector();
  // The value of `name` in the block of the first rule whose selector equals
  // `selector` exactly: the text between the ":" after the name and the next
  // ";", trimmed.  A name is only found where a declaration starts (after the
  // "{" or a ";"), so "color" is never read out of "background-color".
  // Empty when the rule, the name or the ";" is missing.  Moves the cursor to
  // the rule's "{".
  std::u16string GetProperty(std::u16string_view selector, std::u16string_view name);

  size_t cursor() const { return cursor_; }

 private:
  struct Rule {
    std::u16string selector;
    size_t open;  // position of the rule's "{"
  };
  void LocateRules();

  std::u16string text_;
  bool hasText_ = false;
  size_t cursor_ = 0;
  int32_t ruleCount_ = 0;
  std::vector<Rule> rules_;  // in the order FirstSelector/NextSelector visit them
  size_t currentRule_ = kNoRule;  // the rule at the cursor
  static constexpr size_t kNoRule = size_t(-1);
  std::unordered_map<std::u16string, size_t> firstRuleOf_;
};

}  // namespace Qorin
