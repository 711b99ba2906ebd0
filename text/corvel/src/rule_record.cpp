// Rule records: their style built from the declarations when first needed.
#include "corvel/rule_record.h"

#include <atomic>

namespace Qorin {
namespace {

StyleRecord styleOf(const RuleRecord::Declarations& declarations) {
  StyleRecord style;
  for (const auto& [name, value] : declarations) style.applyProperty(name, value);
  return style;
}

// Each record takes one number more than it has parts: one with three parts that gets 0 holds 0 to
// 3, and the next starts at 4. So chainNumber plus a part's index never means a compound of
// another selector.
std::atomic<uint64_t> chainNumbers{0};

}  // namespace

const StyleRecord& RuleRecord::DeclaredStyle::style() const {
  if (!style_) style_ = std::make_unique<const StyleRecord>(styleOf(declarations_));
  return *style_;
}

// needs and chainNumber read the member through this->, as the parameter of the same name has been
// moved from by then.
RuleRecord::RuleRecord(std::u16string selectorText, std::vector<SelectorPart> parts,
                       std::shared_ptr<const DeclaredStyle> declared)
    : selectorText(std::move(selectorText)),
      parts(std::move(parts)),
      needs(selectorNeeds(this->parts)),
      chainNumber(chainNumbers.fetch_add(this->parts.size() + 1)),
      declared_(std::move(declared)) {
  for (const auto& [name, value] : declared_->declarations())
    if (name == u"content") content = value;
}

// A copy shares the declared style but gets a merged style of its own, so merging into it leaves
// the original alone. The chain number stays, as the selector is the same.
RuleRecord::RuleRecord(const RuleRecord& other)
    : selectorText(other.selectorText),
      parts(other.parts),
      needs(other.needs),
      chainNumber(other.chainNumber),
      content(other.content),
      declared_(other.declared_),
      merged_(other.merged_ ? std::make_unique<StyleRecord>(*other.merged_) : nullptr) {}

StyleRecord RuleRecord::DeclaredStyle::copy() const { return style_ ? *style_ : styleOf(declarations_); }

void RuleRecord::merge(const RuleRecord& later) {
  if (!later.content.empty()) content = later.content;
  // The first merge starts from a copy, since other records may share declared_.
  if (!merged_) merged_ = std::make_unique<StyleRecord>(declared_->copy());
  // A merged style already includes the declarations it started from.
  applyRuleRecord(*merged_, later.merged_ ? *later.merged_ : later.declared_->copy());
}

void applyRuleRecord(StyleRecord& target, const StyleRecord& source) {
  mergeFontStyle(target.font, source.font);
  // A rule's own relative size is meant for the element it matches, so it
  // is taken here although the group merge leaves relative sizes out.
  if (!source.font.size.empty()) target.font.size = source.font.size;
  mergeTextStyle(target.text, source.text);
  mergeBoxStyle(target.box, source.box);
  mergeBackgroundStyle(target.background, source.background);
  mergePageBreakStyle(target.pageBreak, source.pageBreak);
  mergeListStyle(target.list, source.list);
}

}  // namespace Qorin
