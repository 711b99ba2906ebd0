/*
 * Reuses a computed style for a later element whose cascade inputs are the same. Both find and
 * remember hash the element into one slot of a fixed table; find returns the style there only if
 * holds confirms every recorded input, and remember overwrites the slot. The element's style must
 * therefore be set before remember is called.
 */
#include "corvel/cascade_memo.h"

#include "corvel/render_document.h"

namespace Qorin {

namespace {

const std::shared_ptr<StyleRecord>& parentStyleOf(const CPellin& element) {
  static const std::shared_ptr<StyleRecord> kNone;
  return element.parent ? element.parent->style : kNone;
}

// Null when the cascade reads no ancestors, so elements under different parents can share an entry
// if those parents share a style record.
const CPellin* parentRead(const CPellin& element) {
  return cascadeReadsAncestors(element) ? element.parent : nullptr;
}

}  // namespace

size_t CascadeMemo::slotOf(const CPellin& element, const std::vector<const RuleRecord*>& matched) {
  size_t hash = reinterpret_cast<uintptr_t>(parentStyleOf(element).get()) >> 4;
  for (const RuleRecord* rule : matched) hash = hash * 31 + (reinterpret_cast<uintptr_t>(rule) >> 4);
  // hidden and dir are left out of the hash, so elements differing only in these compete for one
  // slot, and holds tells them apart.
  hash = hash * 31 + element.name.size() * 131 + (element.name.empty() ? 0 : element.name.str().back());
  return (hash * 0x9e3779b97f4a7c15ULL >> 32) % std::tuple_size_v<decltype(made_)>;
}

bool CascadeMemo::holds(const Made& made, const CPellin& element, const std::vector<const RuleRecord*>& matched,
                        const RuleStore& rules) {
  // An unfilled slot has no style and fails first; a changed rules.changes() makes older entries
  // miss.
  return made.style && made.parentStyle == parentStyleOf(element) && made.parent == parentRead(element) &&
         made.hidden == element.hidden && made.dir == element.dir && made.rules == &rules &&
         made.ruleChanges == rules.changes() && made.name == element.name && made.matched == matched;
}

std::shared_ptr<StyleRecord> CascadeMemo::find(const CPellin& element, const std::vector<const RuleRecord*>& matched,
                                               const RuleStore& rules) {
  // Style text of the element's own is not among the compared inputs, so such elements bypass the
  // memo here and in remember.
  if (!element.rare().styleText.empty()) return nullptr;
  const Made& made = made_[slotOf(element, matched)];
  return holds(made, element, matched, rules) ? made.style : nullptr;
}

void CascadeMemo::remember(const CPellin& element, const std::vector<const RuleRecord*>& matched,
                           const RuleStore& rules) {
  if (!element.rare().styleText.empty()) return;
  Made& made = made_[slotOf(element, matched)];
  made.parentStyle = parentStyleOf(element);
  made.parent = parentRead(element);
  made.name = element.name;
  made.hidden = element.hidden;
  made.dir = element.dir;
  made.rules = &rules;
  made.ruleChanges = rules.changes();
  made.matched = matched;
  made.style = element.style;
}

}  // namespace Qorin
