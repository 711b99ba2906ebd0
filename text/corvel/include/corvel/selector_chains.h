// Matching a rule's whole selector against an element, compound by
// compound leftward, with every second try a later compound may need:
// "h2 + p ~ span" passes over a nearer "p" that follows no "h2" to an
// earlier one that does.  The cost stays linear in the document: a walk
// over ancestors or earlier siblings stops at the first element that
// matches, and what a walk found out is kept for the elements it passed,
// so no later walk passes them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace Qorin {

class CPellin;
class RuleRecord;

// Whether an element, or one of the elements a walk goes on to from it
// (its ancestors, or its earlier siblings), matches the compounds of a rule
// up to one of them.  An answer depends only on elements at or before the
// one it is kept for, which never change once made, so it holds while the
// rules it names are alive; the rule store that owns the memo clears it
// whenever its rules change.
class SelectorMemo {
 public:
  enum class Walk : uint8_t { kAncestors, kEarlierSiblings };
  // 0 no, 1 yes, -1 not known.
  int find(const CPellin& element, const RuleRecord& record, uint32_t part, Walk walk) const;
  void keep(const CPellin& element, const RuleRecord& record, uint32_t part, Walk walk, bool found);
  // Only a memo that holds answers is cleared: clearing costs its buckets
  // even when empty, and a sheet clears it once per rule added.
  void clear() {
    if (!answers_.empty()) answers_.clear();
  }

 private:
  struct Key {
    const CPellin* element;
    const RuleRecord* record;
    uint32_t part;
    Walk walk;
    bool operator==(const Key&) const = default;
  };
  struct HashKey {
    size_t operator()(const Key& key) const;
  };
  std::unordered_map<Key, bool, HashKey> answers_;
};

// Whether `element` matches the record's selector.  The last compound's
// name, id and class are not tested: the rule store's key lookup stood for
// them.
bool selectorMatches(const CPellin& element, const RuleRecord& record, SelectorMemo& memo);

}  // namespace Qorin
