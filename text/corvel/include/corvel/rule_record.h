// A CSS rule as a rule store keeps it: its selector and its declarations as
// written.  The declarations become a style record only when the rule is
// first applied or merged, since a style record is some 2.5 KB and a hostile
// sheet may hold tens of thousands of rules of which few ever match; the
// rules of a sheet that declare the same share that record.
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

  // A block's declarations and the style they make, built at the first call
  // and kept: shared by every rule that declares the same.
  class DeclaredStyle {
   public:
    explicit DeclaredStyle(Declarations declarations) : declarations_(std::move(declarations)) {}
    const Declarations& declarations() const { return declarations_; }
    const StyleRecord& style() const;
    // A copy of the style, built for the copy alone when it was not yet:
    // a rule merged into another may be a linked sheet's, kept by the
    // sheet long after, and is built only when it applies.
    StyleRecord copy() const;

   private:
    Declarations declarations_;
    mutable std::unique_ptr<const StyleRecord> style_;
  };

  RuleRecord(std::u16string selectorText, std::vector<SelectorPart> parts,
             std::shared_ptr<const DeclaredStyle> declared);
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

  // The declarations applied to an empty style record, and then those of
  // every rule merged in.
  const StyleRecord& style() const { return merged_ ? *merged_ : declared_->style(); }
  // Takes a later rule of the same selector in: what it sets wins, member by
  // member.
  void merge(const RuleRecord& later);

 private:
  std::shared_ptr<const DeclaredStyle> declared_;
  // The record's own style once a rule was merged into it.
  std::unique_ptr<StyleRecord> merged_;
};

// Merges a rule's declarations over a style: font (relative sizes taken
// over here), text, box, background, page-break and list settings.
void applyRuleRecord(StyleRecord& target, const StyleRecord& source);

}  // namespace Qorin
