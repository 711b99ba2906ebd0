// Matching whole selectors with second tries, in time linear in the document.
#include "corvel/selector_chains.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "corvel/pellin.h"
#include "corvel/rule_record.h"

namespace Qorin {
namespace {

// The element just before `node` among its parent's children; text
// between them does not count.
const CPellin* previousElementSibling(const IPellin& node) {
  for (const IPellin* at = node.previousSibling; at; at = at->previousSibling)
    if (const CPellin* element = asElement(at)) return element;
  return nullptr;
}

// Answers kept at most, some 40 MB: far above what the depth of a book
// times its compounds asks for (tens of thousands).  Past it walks still
// answer right, without keeping what they found.
constexpr size_t kMaxAnswers = size_t(1) << 19;

bool isSiblingJoint(SelectorJoint joint) {
  return joint == SelectorJoint::kAdjacentSibling || joint == SelectorJoint::kLaterSibling;
}

}  // namespace

void NameSet::add(Kind kind, std::u16string_view name) {
  uint64_t hash = std::hash<std::u16string_view>()(name) ^ (kind * 0x9E3779B97F4A7C15u);
  hash ^= hash >> 29;
  bits[(hash >> 6) & 3] |= uint64_t(1) << (hash & 63);
}

void NameSet::add(const CPellin& element) {
  add(kTag, element.name);
  if (!element.id.empty()) add(kId, element.id);
  for (std::u16string_view name : element.classes.inOrder()) add(kClass, name);
}

// What matchesSelectorPart compares: a name other than "*", the id, each
// class.
void NameSet::addPart(const SelectorPart& part) {
  if (!part.tag.empty() && part.tag != u"*") add(kTag, part.tag);
  if (!part.id.empty()) add(kId, part.id);
  for (const std::u16string& name : part.classes) add(kClass, name);
}

// Leftward from the last compound: a compound joined as an ancestor of the
// element or of one of its earlier siblings is an ancestor of the element;
// one joined as an earlier sibling of the element or of an earlier sibling
// is an earlier sibling.  Past an earlier sibling of an ancestor nothing is
// known about where a compound stands.
SelectorNeeds selectorNeeds(const std::vector<SelectorPart>& parts) {
  SelectorNeeds needs;
  bool amongSiblings = true;  // the compound at hand is the element or an earlier sibling
  for (size_t part = parts.size(); part-- > 1;) {
    const bool sibling = isSiblingJoint(parts[part].joint);
    if (sibling && !amongSiblings) break;
    if (!sibling) amongSiblings = false;
    (amongSiblings ? needs.siblings : needs.ancestors).addPart(parts[part - 1]);
  }
  return needs;
}

size_t SelectorMemo::HashKey::operator()(const Key& key) const {
  return std::hash<uint64_t>()(key.part * 0x9E3779B97F4A7C15u + uint64_t(key.depth) * 2 + uint64_t(key.walk));
}

const SelectorMemo::Answer* SelectorMemo::find(const CPellin& element, uint64_t part, Walk walk) const {
  auto found = answers_.find(Key{part, element.depth, walk});
  return found != answers_.end() && found->second.element == &element ? &found->second : nullptr;
}

void SelectorMemo::keep(const CPellin& element, uint64_t part, Walk walk, Children children, bool found) {
  const Key key{part, element.depth, walk};
  if (answers_.size() >= kMaxAnswers && !answers_.contains(key)) return;
  answers_.insert_or_assign(key, Answer{&element, children, found});
}

int SelectorMemo::ancestorsAnswer(const CPellin& element, uint64_t part) const {
  const Answer* answer = find(element, part, Walk::kAncestors);
  return answer ? answer->found : -1;
}

void SelectorMemo::keepAncestorsAnswer(const CPellin& element, uint64_t part, bool found) {
  keep(element, part, Walk::kAncestors, {}, found);
}

SelectorMemo::Children SelectorMemo::childrenAnswer(const CPellin& parent, uint64_t part) const {
  const Answer* answer = find(parent, part, Walk::kChildren);
  return answer ? answer->children : Children{};
}

void SelectorMemo::keepChildrenAnswer(const CPellin& parent, uint64_t part, Children answer) {
  keep(parent, part, Walk::kChildren, answer, false);
}

size_t SelectorMemo::levelOf(const CPellin& element) {
  const size_t depth = size_t(std::max<int32_t>(element.depth, 0));
  if (depth < levels_.size() && levels_[depth].element == &element) return depth;
  NameSet names = element.parent ? levels_[levelOf(*element.parent)].withAncestors : NameSet{};
  names.add(element);
  if (levels_.size() <= depth) levels_.resize(depth + 1);
  levels_[depth] = Level{&element, names, {}, -1};
  return depth;
}

const NameSet& SelectorMemo::siblingsBefore(const CPellin& element) {
  static const NameSet kNone;
  const CPellin* previous = previousElementSibling(element);
  if (!previous || !element.parent) return kNone;
  Level& level = levels_[levelOf(*element.parent)];
  // Children looked through already stand in the set: an element styled
  // again, out of order, is tried against a set that holds more, never less.
  if (previous->ordinal > level.childrenUpTo) {
    for (const CPellin* at = previous; at && at->ordinal > level.childrenUpTo; at = previousElementSibling(*at))
      level.children.add(*at);
    level.childrenUpTo = previous->ordinal;
  }
  return level.children;
}

void SelectorMemo::gatherNames(const CPellin& element) {
  named_ = &element;
  ancestorNames_ = element.parent ? levels_[levelOf(*element.parent)].withAncestors : NameSet{};
  siblingNames_ = siblingsBefore(element);
}

void SelectorMemo::release() {
  answers_ = {};
  levels_ = {};
  named_ = nullptr;
}

namespace {

class ChainMatch {
 public:
  ChainMatch(const RuleRecord& record, SelectorMemo& memo) : record_(record), memo_(memo) {}

  // Whether `element` matches compound `part` and the compounds before it
  // are found from it.
  bool matches(const CPellin& element, uint32_t part) {
    const bool own = matchesSelectorPart(element, record_.parts[part]);
    if (part + 1 < record_.parts.size()) memo_.countTry();
    return own && (part == 0 || joined(element, part));
  }

 private:
  uint64_t chainPart(uint32_t part) const { return record_.chainNumber + part; }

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
        return ancestorsReach(element.parent, part - 1);
      case SelectorJoint::kLaterSibling:
        return siblingsReach(previousElementSibling(element), part - 1);
    }
    return false;
  }

  // Whether `from` or an ancestor matches `part`.  The walk stops at the
  // first match or at an element whose answer is kept; that answer holds
  // for every element passed on the way, and is kept for each of them.
  bool ancestorsReach(const CPellin* from, uint32_t part) {
    std::vector<const CPellin*> passed;
    bool found = false;
    for (const CPellin* at = from; at; at = at->parent) {
      if (const int kept = memo_.ancestorsAnswer(*at, chainPart(part)); kept >= 0) {
        found = kept == 1;
        break;
      }
      if (matches(*at, part)) {
        found = true;
        break;
      }
      passed.push_back(at);
    }
    for (const CPellin* at : passed) memo_.keepAncestorsAnswer(*at, chainPart(part), found);
    return found;
  }

  // Whether `from` or an earlier sibling matches `part`.  Once one child
  // matches, every later one has a match before it; below the children
  // looked through none does: the walk goes back only over children not
  // looked through yet, so each child is tried once per compound.  The
  // answer is read again before it is kept, as the tries keep answers too.
  bool siblingsReach(const CPellin* from, uint32_t part) {
    if (!from) return false;
    const CPellin* parent = from->parent;
    const SelectorMemo::Children known =
        parent ? memo_.childrenAnswer(*parent, chainPart(part)) : SelectorMemo::Children{};
    if (from->ordinal >= known.firstMatch) return true;
    if (from->ordinal <= known.checkedUpTo) return false;
    for (const CPellin* at = from; at && at->ordinal > known.checkedUpTo; at = previousElementSibling(*at)) {
      if (!matches(*at, part)) continue;
      if (parent) {
        SelectorMemo::Children now = memo_.childrenAnswer(*parent, chainPart(part));
        now.firstMatch = std::min(now.firstMatch, at->ordinal);
        memo_.keepChildrenAnswer(*parent, chainPart(part), now);
      }
      return true;
    }
    if (parent) {
      SelectorMemo::Children now = memo_.childrenAnswer(*parent, chainPart(part));
      now.checkedUpTo = std::max(now.checkedUpTo, from->ordinal);
      memo_.keepChildrenAnswer(*parent, chainPart(part), now);
    }
    return false;
  }

  const RuleRecord& record_;
  SelectorMemo& memo_;
};

}  // namespace

bool selectorMatches(const CPellin& element, const RuleRecord& record, SelectorMemo& memo) {
  if (record.parts.empty() || !memo.mayMatch(element, record.needs)) return false;
  return ChainMatch(record, memo).matches(element, uint32_t(record.parts.size() - 1));
}

}  // namespace Qorin
