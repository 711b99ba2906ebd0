// Matching whole selectors with second tries, in time linear in the document.
#include "corvel/selector_chains.h"

#include <functional>
#include <vector>

#include "corvel/pellin.h"
#include "corvel/rule_record.h"

namespace Qorin {

size_t SelectorMemo::HashKey::operator()(const Key& key) const {
  const size_t element = std::hash<const void*>()(key.element);
  const size_t record = std::hash<const void*>()(key.record);
  return (element * 31 + record) * 67 + key.part * 2 + static_cast<size_t>(key.walk);
}

int SelectorMemo::find(const CPellin& element, const RuleRecord& record, uint32_t part, Walk walk) const {
  auto found = answers_.find(Key{&element, &record, part, walk});
  return found == answers_.end() ? -1 : found->second ? 1 : 0;
}

void SelectorMemo::keep(const CPellin& element, const RuleRecord& record, uint32_t part, Walk walk, bool found) {
  answers_.insert_or_assign(Key{&element, &record, part, walk}, found);
}

namespace {

// The element just before `node` among its parent's children; text
// between them does not count.
const CPellin* previousElementSibling(const IPellin& node) {
  for (const IPellin* at = node.previousSibling; at; at = at->previousSibling)
    if (const CPellin* element = asElement(at)) return element;
  return nullptr;
}

class ChainMatch {
 public:
  ChainMatch(const RuleRecord& record, SelectorMemo& memo) : record_(record), memo_(memo) {}

  // Whether `element` matches compound `part` and the compounds before it
  // are found from it.
  bool matches(const CPellin& element, uint32_t part) {
    const SelectorPart& compound = record_.parts[part];
    const bool own = part + 1 == record_.parts.size() ? matchesAttributeTests(element, compound)
                                                      : matchesSelectorPart(element, compound);
    return own && (part == 0 || joined(element, part));
  }

 private:
  // Whether compound `part - 1` and those before it are found from
  // `element` the way compound `part` is joined to it.
  bool joined(const CPellin& element, uint32_t part) {
    switch (record_.parts[part].joint) {
      case SelectorJoint::kChild:
        return element.parent && matches(*element.parent, part - 1);
      case SelectorJoint::kAdjacentSibling: {
        const CPellin* sibling = previousElementSibling(element);
        return sibling && matches(*sibling, part - 1);
      }
      case SelectorJoint::kDescendant:
        return reaches(element.parent, part - 1, SelectorMemo::Walk::kAncestors);
      case SelectorJoint::kLaterSibling:
        return reaches(previousElementSibling(element), part - 1, SelectorMemo::Walk::kEarlierSiblings);
    }
    return false;
  }

  // Whether `from`, or an element the walk goes on to from it, matches
  // `part`.  The walk stops at the first match or at an element whose
  // answer is kept; that answer holds for every element passed on the way,
  // and is kept for each of them.
  bool reaches(const CPellin* from, uint32_t part, SelectorMemo::Walk walk) {
    std::vector<const CPellin*> passed;
    bool found = false;
    for (const CPellin* at = from; at;
         at = walk == SelectorMemo::Walk::kAncestors ? at->parent : previousElementSibling(*at)) {
      if (const int kept = memo_.find(*at, record_, part, walk); kept >= 0) {
        found = kept == 1;
        break;
      }
      if (matches(*at, part)) {
        found = true;
        break;
      }
      passed.push_back(at);
    }
    for (const CPellin* at : passed) memo_.keep(*at, record_, part, walk, found);
    return found;
  }

  const RuleRecord& record_;
  SelectorMemo& memo_;
};

}  // namespace

bool selectorMatches(const CPellin& element, const RuleRecord& record, SelectorMemo& memo) {
  if (record.parts.empty()) return false;
  return ChainMatch(record, memo).matches(element, uint32_t(record.parts.size() - 1));
}

}  // namespace Qorin
