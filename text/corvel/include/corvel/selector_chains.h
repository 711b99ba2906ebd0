// Matching a rule's whole selector against an element, compound by
// compound leftward, with every second try a later compound may need:
// "h2 + p ~ span" passes over a nearer "p" that follows no "h2" to an
// earlier one that does.  The cost stays linear in the document: a walk
// over ancestors or earlier siblings stops at the first element that
// matches, and what a walk found out is kept, so no later walk passes the
// same elements again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Qorin {

class CPellin;
class RuleRecord;
struct SelectorPart;

// A Bloom set of element names, ids and classes: "not held" is sure,
// "held" may be wrong.  A rule's other compounds need some of them among an
// element's ancestors or earlier siblings; when one is missing the rule
// cannot match, and is passed over without walking or keeping anything.
struct NameSet {
  enum Kind : uint64_t { kTag = 1, kId = 2, kClass = 3 };
  std::array<uint64_t, 4> bits{};
  void add(Kind kind, std::u16string_view name);
  // The element's name, id and each of its classes.
  void add(const CPellin& element);
  void addPart(const SelectorPart& part);
  bool empty() const { return bits == std::array<uint64_t, 4>{}; }
  bool holdsAll(const NameSet& needed) const {
    for (size_t i = 0; i < bits.size(); ++i)
      if (needed.bits[i] & ~bits[i]) return false;
    return true;
  }
};

// What a selector's compounds before its last need around the element it
// is tried on: names among its ancestors, names among its earlier siblings.
struct SelectorNeeds {
  NameSet ancestors, siblings;
  bool empty() const { return ancestors.empty() && siblings.empty(); }
};
SelectorNeeds selectorNeeds(const std::vector<SelectorPart>& parts);

// What matching found out while a document is styled, kept per element of
// the open chain: for each compound a walk looked for, whether the element
// or an ancestor matches it, and how far the element's children were
// looked through for it and where the first of them matching it stands.
// Each answer depends only on elements at or before the one it is kept
// for, which never change once made, and on the compound, which no rule
// added later changes (a compound is named by its record's chain number,
// which a copy keeps and no other record takes); so a sheet met later in
// the document leaves every answer standing.
//
// Elements are styled in document order, so the walks ask only about the
// ancestors of the element being styled and about their children: answers
// are filed by the depth of the element they are about, each depth holding
// one element's, and an element left behind gives its place to the next
// at its depth.  What the memo holds is so bounded by the document's depth
// times the compounds tried, and a cap; it is released when the document's
// styling ends.
class SelectorMemo {
 public:
  enum class Walk : uint8_t { kAncestors, kChildren };
  // A part's answer about an element's children: those up to `checkedUpTo`
  // (by their place among them) were looked through, and the first that
  // matches is at `firstMatch`, when one was found.
  struct Children {
    int32_t firstMatch = INT32_MAX;
    int32_t checkedUpTo = -1;
  };

  // Whether the element may match the record: the names its other
  // compounds need are found among the element's ancestors and earlier
  // siblings.  False is sure.
  bool mayMatch(const CPellin& element, const SelectorNeeds& needs) {
    // A selector of one compound, most of a book's, or whose earlier ones
    // name nothing, needs no names: none are gathered for the element.
    if (needs.empty()) return true;
    if (named_ != &element) gatherNames(element);
    return ancestorNames_.holdsAll(needs.ancestors) && siblingNames_.holdsAll(needs.siblings);
  }
  // 0 no, 1 yes, -1 not known: whether the element or an ancestor matches
  // the record's compound `part` (and the compounds before it).
  int ancestorsAnswer(const CPellin& element, uint64_t part) const;
  void keepAncestorsAnswer(const CPellin& element, uint64_t part, bool found);
  Children childrenAnswer(const CPellin& parent, uint64_t part) const;
  void keepChildrenAnswer(const CPellin& parent, uint64_t part, Children answer);
  // Forgets everything and gives its memory back.
  void release();

  // The work matching has cost: elements tried against a compound before
  // the last, and the answers held now.
  void countTry() { ++tried_; }
  size_t tried() const { return tried_; }
  size_t answersHeld() const { return answers_.size(); }

 private:
  struct Key {
    uint64_t part;
    int32_t depth;
    Walk walk;
    bool operator==(const Key&) const = default;
  };
  struct HashKey {
    size_t operator()(const Key& key) const;
  };
  struct Answer {
    const CPellin* element;
    Children children;  // kChildren's answer
    bool found;         // kAncestors' answer
  };
  // The names of an element and its ancestors, and of its children up to
  // `childrenUpTo`, for the element at one depth of the open chain.
  struct Level {
    const CPellin* element = nullptr;
    NameSet withAncestors, children;
    int32_t childrenUpTo = -1;
  };
  const Answer* find(const CPellin& element, uint64_t part, Walk walk) const;
  void keep(const CPellin& element, uint64_t part, Walk walk, Children children, bool found);
  // The level of `element`, brought to it first when another's stands there.
  size_t levelOf(const CPellin& element);
  const NameSet& siblingsBefore(const CPellin& element);
  void gatherNames(const CPellin& element);

  std::unordered_map<Key, Answer, HashKey> answers_;
  std::vector<Level> levels_;
  // The element the names below were gathered for.
  const CPellin* named_ = nullptr;
  NameSet ancestorNames_, siblingNames_;
  size_t tried_ = 0;
};

// Whether `element` matches the record's selector, its last compound
// included: the rule store's key lookup stands for one of its classes or its
// id, not for the others.
bool selectorMatches(const CPellin& element, const RuleRecord& record, SelectorMemo& memo);

}  // namespace Qorin
