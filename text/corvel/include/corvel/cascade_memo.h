// The style records the cascade made while a document is read, by what it
// was given.  A chapter gives the cascade the same few inputs again and
// again (the rows of a table, the cells of a column, the paragraphs of a
// text): an element given what an element before it was takes that one's
// shared record, instead of being cascaded into an equal record that is
// then hashed and looked up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvel/pellin.h"
#include "corvel/rule_store.h"
#include "corvel/style_record.h"

namespace Qorin {

class CascadeMemo {
 public:
  // The record made for an element given what this one is: the same
  // parent's record, name, hidden and dir attributes, the same rules
  // `matched` of `rules` unchanged since, no style attribute, and the same
  // parent where its cascade reads further up; else null.
  std::shared_ptr<StyleRecord> find(const CPellin& element, const std::vector<const RuleRecord*>& matched,
                                    const RuleStore& rules);
  // Keeps the element's record, made by the cascade from these.
  void remember(const CPellin& element, const std::vector<const RuleRecord*>& matched, const RuleStore& rules);
  // Lets every record go, with the document they belong to.
  void clear() { made_ = {}; }

 private:
  struct Made {
    // Held, so that no other record takes its address while it is kept.
    std::shared_ptr<StyleRecord> parentStyle;
    const CPellin* parent = nullptr;  // only where the cascade reads past it
    SharedText name;
    bool hidden = false;
    uint8_t dir = 0;
    const RuleStore* rules = nullptr;
    size_t ruleChanges = 0;
    std::vector<const RuleRecord*> matched;
    std::shared_ptr<StyleRecord> style;
  };
  // A few kinds of element at once (a row's cells under records of their
  // own), each in the slot its inputs name; a later kind takes the slot.
  static size_t slotOf(const CPellin& element, const std::vector<const RuleRecord*>& matched);
  static bool holds(const Made& made, const CPellin& element, const std::vector<const RuleRecord*>& matched,
             const RuleStore& rules);
  std::array<Made, 64> made_;
};

}  // namespace Qorin
