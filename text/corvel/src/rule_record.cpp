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

std::atomic<uint64_t> chainNumbers{0};

}  // namespace

RuleRecord::RuleRecord(std::u16string selectorText, std::vector<SelectorPart> parts,
                       std::shared_ptr<const Declarations> declarations)
    : selectorText(std::move(selectorText)),
      parts(std::move(parts)),
      needs(selectorNeeds(this->parts)),
      chainNumber(chainNumbers.fetch_add(this->parts.size() + 1)),
      declarations_(std::move(declarations)) {
  for (const auto& [name, value] : *declarations_)
    if (name == u"content") content = value;
}

RuleRecord::RuleRecord(const RuleRecord& other)
    : selectorText(other.selectorText),
      parts(other.parts),
      needs(other.needs),
      chainNumber(other.chainNumber),
      content(other.content),
      declarations_(other.declarations_),
      style_(other.style_ ? std::make_unique<StyleRecord>(*other.style_) : nullptr) {}

StyleRecord& RuleRecord::builtStyle() const {
  if (!style_) style_ = std::make_unique<StyleRecord>(styleOf(*declarations_));
  return *style_;
}

const StyleRecord& RuleRecord::style() const { return builtStyle(); }

void RuleRecord::merge(const RuleRecord& later) {
  if (!later.content.empty()) content = later.content;
  StyleRecord& own = builtStyle();
  // A later rule not built yet is built only for the merge: it may be a
  // linked sheet's, kept by the sheet long after.
  applyRuleRecord(own, later.style_ ? *later.style_ : styleOf(*later.declarations_));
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
