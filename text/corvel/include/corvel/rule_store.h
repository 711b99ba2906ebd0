// The rule store: the rules of one style sheet, or of every style sheet of a
// document, as style records filed under the text of their selector's last
// compound.  Applying a store to an element looks up a fixed sequence of keys
// from the element's name, id and classes, checks the ancestors and siblings
// the selector's other compounds ask for (selector_chains.h) and merges every
// match into the element's style.  There
// is no specificity and no !important priority: the key order and, within a
// key, the order of addition decide.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "corvel/key_classes.h"
#include "corvel/pellin.h"
#include "corvel/rule_record.h"
#include "corvel/selector_chains.h"

namespace Qorin {

class RuleStore {
 public:
  // A style sheet read from a file.
  RuleStore(std::u16string path, const uint8_t* bytes, size_t byteCount);
  // The text of a style element of a document.
  RuleStore(std::u16string path, const char16_t* text, size_t textLength);

  // Records are shared between the stores that hold them (a sheet linked by
  // every chapter and each chapter's document store), since a hostile sheet
  // of tens of thousands of rules would otherwise be held once per store.  A
  // shared record is never changed: a store merging into one takes its own
  // copy first.
  using Record = std::shared_ptr<RuleRecord>;

  // Takes the record; a record with the same selector text under the same
  // key is merged into the one already there instead.  Constant time: the
  // records are indexed by key and selector text.
  void addRule(const std::u16string& key, Record record);
  // Takes the other store's rules in, merging by selector text as addRule.
  void appendStore(const RuleStore& other);
  // The same, taking the records of a store about to go; it is left empty.
  void appendStore(RuleStore&& other);
  // A complete sheet (a link or an @import) taken in: appended the first
  // time, a no-op afterwards, since merging the same rules again changes
  // nothing but costs the whole sheet each time.  True when it was taken in
  // now.
  bool importStore(const RuleStore& sheet);
  // The rules whose selectors match the element, in the order they apply,
  // into `matched` (emptied first).
  void matchingRules(const CPellin& element, std::vector<const RuleRecord*>& matched) const;
  // Rules filed, merged or let go so far: when it moved, rules matched
  // before may have been replaced.
  size_t changes() const { return changes_; }
  // Whether a rule for ::before or ::after (or :before, :after) was added.
  bool hasPseudoElementRules() const { return !pseudoElementBases_.empty(); }
  // The rules of the element's pseudo-element `pseudo` ("::before" or
  // "::after") whose selectors match it, in the order they apply; none when
  // the store holds no such rule.  Records, not a merged style, so that a
  // caller builds a style only for a pseudo-element that generates text.
  std::vector<const RuleRecord*> pseudoElementRules(const CPellin& element, std::u16string_view pseudo) const;

  // The document's elements are all styled: what matching kept is let go.
  void stylingEnded() const;
  // Elements tried against a selector's earlier compounds so far, and the
  // answers about them held now: the work and memory of matching.
  size_t compoundsTried() const { return memo_.tried(); }
  size_t matchingAnswersHeld() const { return memo_.answersHeld(); }
  // Rules tried so far, once for each key of an element that files them.
  size_t rulesTried() const { return rulesTried_; }

  // The sheet's source is read only while it is parsed; afterwards these
  // are cleared, since the host frees the bytes after the call that gave them.
  void forgetSource();

  // Records handed over by appendStore so far, copied or merged: the work
  // that taking in other sheets has cost this store.
  size_t recordsTaken() const { return recordsTaken_; }

  const std::u16string& path() const { return path_; }
  const std::u16string& folder() const { return folder_; }
  const std::u16string& fileName() const { return fileName_; }
  const uint8_t* bytes() const { return bytes_; }
  size_t byteCount() const { return byteCount_; }
  bool fromText() const { return fromText_; }
  const char16_t* text() const { return text_; }
  size_t textLength() const { return textLength_; }
  const std::unordered_map<std::u16string, std::vector<Record>>& rules() const { return rules_; }

 private:
  // Calls `take` with each rule whose key is one the element asks for,
  // followed by `pseudo` (empty for the element's own rules), and whose
  // whole selector matches, in the order they apply.
  template <typename Take>
  void forEachMatchingRule(const CPellin& element, std::u16string_view pseudo, Take take) const;

  std::u16string path_, folder_, fileName_;
  const uint8_t* bytes_ = nullptr;
  size_t byteCount_ = 0;
  bool fromText_ = false;
  const char16_t* text_ = nullptr;
  size_t textLength_ = 0;
  std::unordered_map<std::u16string, std::vector<Record>> rules_;
  // What the keys of rules_ may name as a class: an element's class named
  // by none costs no key lookups.
  KeyClasses keyClasses_;
  // For each key, its records' selector needs in the same order.
  std::unordered_map<std::u16string, std::vector<SelectorNeeds>> needs_;
  // Key and selector text to the index in rules_[key] of the record holding
  // them: one map for the store, not one per key, as a sheet may have as
  // many keys as rules.
  struct KeyAndSelector {
    std::u16string key, selector;
    bool operator==(const KeyAndSelector&) const = default;
  };
  struct HashKeyAndSelector {
    size_t operator()(const KeyAndSelector& k) const;
  };
  std::unordered_map<KeyAndSelector, size_t, HashKeyAndSelector> bySelector_;
  // Sheets taken in by importStore; they are kept by the engine's sheet
  // cache, which outlives every document's store.
  std::unordered_set<const RuleStore*> imported_;
  size_t recordsTaken_ = 0;
  size_t changes_ = 0;
  // The keys, less their ::before or ::after, that pseudo-element rules are
  // filed under: an element's pseudo-elements look up only these, so that
  // a sheet with a few such rules costs the other elements no key building.
  std::unordered_set<std::u16string> pseudoElementBases_;
  // The names each of those keys is made of, so that an element named by
  // none of them is passed over at the cost of hashing its names.
  std::vector<NameSet> pseudoElementKeyNames_;
  // The element last told, and whether a key of those may name it.
  mutable const CPellin* keyNamesTold_ = nullptr;
  mutable bool namedByPseudoElementKey_ = false;
  // What matching found out about the elements styled so far; filled
  // while a document's elements are styled, in document order, and kept
  // while rules are added (a <style> element in the body).
  mutable SelectorMemo memo_;
  mutable size_t rulesTried_ = 0;
};

// Splits a path at its last "/" into folder (with the "/") and file name.
void splitPath(const std::u16string& path, std::u16string& folder, std::u16string& fileName);

}  // namespace Qorin
