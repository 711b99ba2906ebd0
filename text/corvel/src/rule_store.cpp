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

namespace {

constexpr std::u16string_view kPseudoElements[] = {u"::before", u"::after"};

// The names a key is made of ("p", "#id", "p#id", ".c", "p.c"), in the
// element-name, id and class kinds; none for "" and "*".
NameSet namesOfKey(std::u16string_view key) {
  NameSet names;
  if (key.empty() || key == u"*") return names;
  const size_t mark = std::min(key.find(u'#'), key.find(u'.'));
  if (mark > 0) names.add(NameSet::kTag, key.substr(0, mark));
  if (mark < key.size()) names.add(key[mark] == u'#' ? NameSet::kId : NameSet::kClass, key.substr(mark + 1));
  return names;
}

// The names of an element's keys: its name, its id and each of its classes.
NameSet keyNamesOf(const CPellin& element) {
  NameSet names;
  names.add(NameSet::kTag, element.name);
  if (!element.id.empty()) names.add(NameSet::kId, element.id);
  for (std::u16string_view name : element.classes.inOrder()) names.add(NameSet::kClass, name);
  return names;
}

}  // namespace

void RuleStore::addRule(const std::u16string& key, Record record) {
  ++changes_;
  // CSS 2 wrote pseudo-elements with one colon: both spellings are filed
  // under two colons, so that applying looks up one.
  std::u16string twoColons;
  for (std::u16string_view pseudo : kPseudoElements) {
    if (!key.ends_with(pseudo.substr(1))) continue;
    const size_t written = key.ends_with(pseudo) ? pseudo.size() : pseudo.size() - 1;
    const std::u16string_view base = std::u16string_view(key).substr(0, key.size() - written);
    if (pseudoElementBases_.emplace(base).second) pseudoElementKeyNames_.push_back(namesOfKey(base));
    twoColons.assign(base).append(pseudo);
  }
  const std::u16string& filed = twoColons.empty() ? key : twoColons;
  auto [filedList, newKey] = rules_.try_emplace(filed);
  if (newKey) keyClasses_.file(filed);
  std::vector<Record>& list = filedList->second;
  auto [existing, added] = bySelector_.try_emplace(KeyAndSelector{filed, record->selectorText}, list.size());
  if (added) {
    needs_[filed].push_back(record->needs);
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
  ++other.changes_;
  other.needs_.clear();
  other.bySelector_.clear();
}

// There is no specificity: the keys are looked up in a fixed order
// (universal, type, id, type with id, then for each class in the
// attribute's order, once however often it is written, the class and type with class) and each matching rule
// overwrites what an earlier one set, member by member.  So a class rule
// wins over an id rule, and rules filed under a key never asked for
// (pseudo-classes) never apply; a compound's further classes, its id beside
// a class and its attribute selectors are left out of the key and tested
// when the rule is applied.  A pseudo-element's
// rules are filed under the same keys followed by its two-colon name.
template <typename Take>
void RuleStore::forEachMatchingRule(const CPellin& element, std::u16string_view pseudo, Take take) const {
  std::u16string withPseudo;  // reused: one buffer for the element's keys
  auto apply = [&](const std::u16string& base) {
    const std::u16string* key = &base;
    if (!pseudo.empty()) {
      if (!pseudoElementBases_.contains(base)) return;
      withPseudo.assign(base).append(pseudo);
      key = &withPseudo;
    }
    auto found = rules_.find(*key);
    if (found == rules_.end()) return;
    // The names test first, over the key's needs side by side: a sheet may
    // file a thousand sibling rules under one key that no element's
    // neighbours can match, and reading each record costs a cache miss.
    const std::vector<SelectorNeeds>& needs = needs_.find(*key)->second;
    rulesTried_ += needs.size();
    for (size_t i = 0; i < needs.size(); ++i)
      if (memo_.mayMatch(element, needs[i]) && selectorMatches(element, *found->second[i], memo_))
        take(*found->second[i]);
  };
  // "::before" alone: a compound of attribute selectors before it.
  if (!pseudo.empty()) apply(std::u16string());
  apply(u"*");
  apply(element.name);
  if (!element.id.empty()) {
    apply(u"#" + element.id.str());
    apply(element.name.str() + u"#" + element.id.str());
  }
  // One buffer for every class key: an element may have thousands.
  std::u16string classKey;
  for (std::u16string_view name : element.classes.inOrder()) {
    if (!keyClasses_.mayName(name)) continue;
    apply(classKey.assign(u".").append(name));
    apply(classKey.assign(element.name).append(u".").append(name));
  }
}

void RuleStore::matchingRules(const CPellin& element, std::vector<const RuleRecord*>& matched) const {
  matched.clear();
  if (rules_.empty()) return;
  forEachMatchingRule(element, {}, [&](const RuleRecord& record) { matched.push_back(&record); });
}

void RuleStore::stylingEnded() const {
  memo_.release();
  keyNamesTold_ = nullptr;
}

std::vector<const RuleRecord*> RuleStore::pseudoElementRules(const CPellin& element, std::u16string_view pseudo) const {
  std::vector<const RuleRecord*> matched;
  // Most elements are named by no key of a pseudo-element rule: a few
  // hashes of their names tell, before any key is built, once for both
  // pseudo-elements.
  if (keyNamesTold_ != &element) {
    keyNamesTold_ = &element;
    const NameSet names = keyNamesOf(element);
    namedByPseudoElementKey_ =
        std::ranges::any_of(pseudoElementKeyNames_, [&](const NameSet& key) { return names.holdsAll(key); });
  }
  if (namedByPseudoElementKey_)
    forEachMatchingRule(element, pseudo, [&](const RuleRecord& record) { matched.push_back(&record); });
  return matched;
}

}  // namespace Qorin
