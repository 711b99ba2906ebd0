// A CSS rule as a rule store keeps it: its selector and its declarations as
// written.  The declarations become a style record only when the rule is
// first applied or merged, since a style record is some 2.5 KB and a hostile
// sheet may hold tens of thousands of rules of which few ever match.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "corvel/selector_chains.h"
#include "corvel/style_record.h"

namespace Qorin {

class RuleRecord {
 public:
  // Property name and value text, in the order written.
  using Declarations = std::vector<std::pair<std::u16string, std::u16string>>;

  RuleRecord(std::u16string selectorText, std::vector<SelectorPart> parts,
             std::shared_ptr<const Declarations> declarations);
  RuleRecord(const RuleRecord& other);
  RuleRecord& operator=(const RuleRecord&) = delete;

  // The selector's compounds run together (a rule with the same text in one
  // store is merged into the first), and one part per compound for the
  // ancestor tests of descendant selectors.
  std::u16string selectorText;
  std::vector<SelectorPart> parts;
  // The names the compounds before the last need around an element, and
  // the number of the first compound for the selector memo: the compounds
  // take the numbers from it on, which no other record's selector takes
  // (a copy keeps them, as it keeps the selector).
  SelectorNeeds needs;
  uint64_t chainNumber;
  // The last `content` declaration, for a ::before or ::after rule: the
  // style-sheet handler's writing of it, strings in double quotes.
  std::u16string content;

  // The declarations applied to an empty style record, built at the first
  // call and kept.
  const StyleRecord& style() const;
  // Takes a later rule of the same selector in: what it sets wins, member by
  // member.
  void merge(const RuleRecord& later);

 private:
  StyleRecord& builtStyle() const;

  std::shared_ptr<const Declarations> declarations_;
  mutable std::unique_ptr<StyleRecord> style_;
};

// Merges a rule's declarations over a style: font (relative sizes taken
// over here), text, box, background, page-break and list settings.
void applyRuleRecord(StyleRecord& target, const StyleRecord& source);

}  // namespace Qorin
