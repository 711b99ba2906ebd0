// The markup dictionary, one per engine object and read-only once built:
// named character references, the elements that never have content, and
// the elements the layout treats as blocks when they carry no style.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Qorin {

class CHtmlDictionary {
 public:
  CHtmlDictionary();

  // `reference` includes "&" and ";".  Named references match exactly
  // (case counts); numeric ones ("&#65;", "&#x41;", already lower-cased by the
  // caller) give their character, a surrogate pair above U+FFFF, nothing for
  // zero.  False when the text does not resolve (no digits, beyond U+10FFFF).
  bool resolveCharacterReference(std::u16string_view reference, std::u16string& replacement) const;
  // `text` with each reference in it that resolves replaced by its
  // characters, those that do not left as written: an attribute value as
  // the document means it.
  std::u16string resolveCharacterReferences(std::u16string_view text) const;
  // Where the ";" that can end a reference opened by the "&" at `at` stands
  // in `text`, looking no further than the longest reference, so a text of
  // many "&" is read once; npos when there is none.
  static size_t referenceEnd(std::u16string_view text, size_t at);
  bool isEmptyElement(std::u16string_view name) const;
  bool isBlockElement(std::u16string_view name) const;
  size_t namedReferenceCount() const { return references_.size(); }

 private:
  std::unordered_map<std::u16string, std::u16string> references_;
  std::unordered_set<std::u16string> emptyElements_;
  std::unordered_set<std::u16string> blockElements_;
};

}  // namespace Qorin
