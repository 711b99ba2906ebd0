// Filing rules by key, merging stores and applying them to elements.
#include "corvel/rule_store.h"

#include <algorithm>

namespace Qorin {

void splitPath(const std::u16string& path, std::u16string& folder, std::u16string& fileName) {
  size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) {
    folder.clear();
    fileName = path;
  } else {
    folder = path.substr(0, slash + 1);
    fileName = path.substr(slash + 1);
  }
}

RuleStore::RuleStore(std::u16string path, const uint8_t* bytes, size_t byteCount)
    : path_(std::move(path)), bytes_(bytes), byteCount_(byteCount) {
  splitPath(path_, folder_, fileName_);
}

RuleStore::RuleStore(std::u16string path, const char16_t* text, size_t textLength)
    : path_(std::move(path)), fromText_(true), text_(text), textLength_(textLength) {
  splitPath(path_, folder_, fileName_);
}

void RuleStore::forgetSource() {
  bytes_ = nullptr;
  byteCount_ = 0;
  text_ = nullptr;
  textLength_ = 0;
}

size_t RuleStore::HashKeyAndSelector::operator()(const KeyAndSelector& k) const {
  const std::hash<std::u16string> hash;
  return hash(k.key) * 31 + hash(k.selector);
}

void RuleStore::addRule(const std::u16string& key, Record record) {
  std::vector<Record>& list = rules_[key];
  auto [existing, added] = bySelector_.try_emplace(KeyAndSelector{key, record->selectorText}, list.size());
  if (added) {
    list.push_back(std::move(record));
    return;
  }
  Record& target = list[existing->second];
  if (target.use_count() > 1) target = std::make_shared<RuleRecord>(*target);
  target->merge(*record);
}

bool RuleStore::importStore(const RuleStore& sheet) {
  if (&sheet == this || !imported_.insert(&sheet).second) return false;
  appendStore(sheet);
  return true;
}

namespace {

// The keys of a store in a fixed order, so that appending gives the same
// store whatever the hash order.
template <typename Rules>
std::vector<const std::u16string*> sortedKeys(const Rules& rules) {
  std::vector<const std::u16string*> keys;
  for (const auto& [key, list] : rules) keys.push_back(&key);
  std::sort(keys.begin(), keys.end(), [](const auto* a, const auto* b) { return *a < *b; });
  return keys;
}

}  // namespace

void RuleStore::appendStore(const RuleStore& other) {
  for (const std::u16string* key : sortedKeys(other.rules_))
    for (const Record& record : other.rules_.at(*key)) {
      addRule(*key, record);
      ++recordsTaken_;
    }
}

void RuleStore::appendStore(RuleStore&& other) {
  for (const std::u16string* key : sortedKeys(other.rules_))
    for (Record& record : other.rules_.at(*key)) {
      addRule(*key, std::move(record));
      ++recordsTaken_;
    }
  other.rules_.clear();
  other.bySelector_.clear();
}

void RuleStore::applyKey(const std::u16string& key, CPellin& element) const {
  auto found = rules_.find(key);
  if (found == rules_.end()) return;
  for (const Record& record : found->second) applyRuleIfMatches(element, *record);
}

// There is no specificity: the keys are looked up in a fixed order
// (universal, type, id, type with id, then for each class in the
// attribute's order the class and type with class) and each matching rule
// overwrites what an earlier one set, member by member.  So a class rule
// wins over an id rule, and rules filed under a key never asked for (two
// classes, pseudo-classes) never apply; attribute selectors are left out
// of the key and tested when the rule is applied.
void RuleStore::applyToElement(CPellin& element) const {
  if (!element.style || rules_.empty()) return;
  applyKey(u"*", element);
  applyKey(element.name, element);
  if (!element.id.empty()) {
    applyKey(u"#" + element.id, element);
    applyKey(element.name + u"#" + element.id, element);
  }
  const std::u16string& classes = element.className;
  size_t i = 0;
  auto separator = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\f' || c == u'\n'; };
  while (i < classes.size()) {
    while (i < classes.size() && separator(classes[i])) ++i;
    size_t start = i;
    while (i < classes.size() && !separator(classes[i])) ++i;
    if (i == start) continue;
    std::u16string className = classes.substr(start, i - start);
    applyKey(u"." + className, element);
    applyKey(element.name + u"." + className, element);
  }
}

namespace {

// The element just before `element` among its parent's children; text
// between them does not count.
const CPellin* previousElementSibling(const CPellin& element) {
  if (!element.parent) return nullptr;
  const CPellin* previous = nullptr;
  for (const IPellin* child = element.parent->firstChild; child && child != &element; child = child->nextSibling)
    if (const CPellin* sibling = asElement(child)) previous = sibling;
  return previous;
}

// The nearest element before `element` among its parent's children that
// matches `part`; null when none.
const CPellin* earlierMatchingSibling(const CPellin& element, const SelectorPart& part) {
  if (!element.parent) return nullptr;
  const CPellin* found = nullptr;
  for (const IPellin* child = element.parent->firstChild; child && child != &element; child = child->nextSibling)
    if (const CPellin* sibling = asElement(child); sibling && matchesSelectorPart(*sibling, part)) found = sibling;
  return found;
}

// The nearest of `element` and its ancestors that matches `part`.
const CPellin* matchingAncestor(const CPellin* element, const SelectorPart& part) {
  while (element && !matchesSelectorPart(*element, part)) element = element->parent;
  return element;
}

}  // namespace

// The key lookup stood for the last compound but for its attribute
// selectors, tested here.  Each earlier compound must match an ancestor,
// searched from the parent of the element the later compound matched,
// nearest first; or, joined by ">", its parent; or, joined by "+", the
// element just before it; or, joined by "~", the nearest earlier sibling
// that matches.  The first match is
// taken, with no second try further on; a class is compared as the whole
// attribute text.
void applyRuleIfMatches(CPellin& element, const RuleRecord& record) {
  if (record.parts.empty() || !matchesAttributeTests(element, record.parts.back())) return;
  const CPellin* current = &element;
  for (size_t i = record.parts.size() - 1; i-- > 0 && current;) {
    const SelectorPart& part = record.parts[i];
    switch (record.parts[i + 1].joint) {
      case SelectorJoint::kAdjacentSibling: {
        const CPellin* sibling = previousElementSibling(*current);
        current = sibling && matchesSelectorPart(*sibling, part) ? sibling : nullptr;
        break;
      }
      case SelectorJoint::kLaterSibling:
        current = earlierMatchingSibling(*current, part);
        break;
      case SelectorJoint::kDescendant:
        current = matchingAncestor(current->parent, part);
        break;
      case SelectorJoint::kChild:
        current = current->parent && matchesSelectorPart(*current->parent, part) ? current->parent : nullptr;
        break;
    }
  }
  if (current) applyRuleRecord(*element.style, record.style());
}

}  // namespace Qorin
