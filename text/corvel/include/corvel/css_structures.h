// What the CSS parser hands its handler: property entries, lexical units
// (the terms of a value), media lists and selectors, and the handler
// interface itself.  Every object passed to a handler is owned by the parser
// and deleted after the call; a handler copies what it keeps.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Qorin {

struct CssPropertyEntry {
  std::u16string name;  // lower case
  int id = 0;           // 1 to 189
};

// Ids the style-sheet handler looks at inside @font-face.
constexpr int kCssPropertyFontFamily = 5;
constexpr int kCssPropertySrc = 114;

// The entry for a property name (compared after lower-casing), or null.
const CssPropertyEntry* findCssProperty(std::u16string_view name);
// Every entry, in id order (index = id - 1).
const std::vector<CssPropertyEntry>& cssPropertyTable();

enum CssOperatorKind : int { kCssOperatorSlash = 37, kCssOperatorComma = 38 };

// One term of a value.  A value is handed over as its last unit; the
// predecessors lead back to the first.
class ICssLexicalUnit {
 public:
  ICssLexicalUnit(int kind, std::u16string text, std::unique_ptr<ICssLexicalUnit> predecessor)
      : kind(kind), predecessor(std::move(predecessor)), text_(std::move(text)) {}
  // Frees the whole chain without recursion: values of hostile style sheets
  // can hold any number of terms.
  virtual ~ICssLexicalUnit();
  virtual const std::u16string& text() const { return text_; }

  int kind;
  std::unique_ptr<ICssLexicalUnit> predecessor;

 private:
  std::u16string text_;
};

class CIdentLexcialUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class CStringLexcialUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class CPercentageLexicalUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class CDimensionLexicalUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class CIntLexicalUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class CFloatLexicalUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};
class COperatorLexicalUnit : public ICssLexicalUnit {
  using ICssLexicalUnit::ICssLexicalUnit;
};

// The value as one text: the unit texts from first to last separated by one
// space, then " !important" when the declaration was marked so.
std::u16string cssValueText(const ICssLexicalUnit* last, bool important);

class ICssMediaList {
 public:
  virtual ~ICssMediaList() = default;
  virtual void add(std::u16string name) = 0;
  virtual size_t count() const = 0;
  // Throws std::invalid_argument for an index at or beyond the count.
  virtual const std::u16string& item(size_t index) const = 0;
};

class CCssMediaList : public ICssMediaList {
 public:
  void add(std::u16string name) override { names_.push_back(std::move(name)); }
  size_t count() const override { return names_.size(); }
  const std::u16string& item(size_t index) const override;

 private:
  std::vector<std::u16string> names_;
};

enum CssSelectorKind : int {
  kSelectorType = 0,
  kSelectorUniversal = 1,
  kSelectorClass = 2,
  kSelectorId = 3,
  kSelectorAttribute = 4,
  kSelectorPseudoClass = 6,
};

class ICssSimpleSelector {
 public:
  explicit ICssSimpleSelector(int kind) : kind(kind) {}
  virtual ~ICssSimpleSelector();  // frees the chain without recursion

  int kind;
  std::unique_ptr<ICssSimpleSelector> next;
};

class CCssTypeSelector : public ICssSimpleSelector {
 public:
  explicit CCssTypeSelector(std::u16string name) : ICssSimpleSelector(kSelectorType), name(std::move(name)) {}
  std::u16string namespacePrefix;
  std::u16string name;  // as written, or "*"
};

class CCssUniversalSelector : public ICssSimpleSelector {
 public:
  CCssUniversalSelector() : ICssSimpleSelector(kSelectorUniversal) {}
  std::u16string namespacePrefix;
};

class CCssClassSelector : public ICssSimpleSelector {
 public:
  explicit CCssClassSelector(std::u16string name) : ICssSimpleSelector(kSelectorClass), name(std::move(name)) {}
  std::u16string name;
};

class CCssIdSelector : public ICssSimpleSelector {
 public:
  explicit CCssIdSelector(std::u16string id) : ICssSimpleSelector(kSelectorId), id(std::move(id)) {}
  std::u16string id;
};

class CCssAttributeSelector : public ICssSimpleSelector {
 public:
  CCssAttributeSelector(int op, std::u16string name, std::u16string value)
      : ICssSimpleSelector(kSelectorAttribute), op(op), name(std::move(name)), value(std::move(value)) {}
  int op;  // 0 present, 1 "=", 2 "~=", 3 "|=", 4 "^=", 5 "$=", 6 "*="
  // As written before "|": empty for an attribute in no namespace, "*" for
  // one in any; a prefix is bound to namespaceUri by the sheet's @namespace.
  std::u16string namespacePrefix;
  std::u16string namespaceUri;
  std::u16string name;
  std::u16string value;
};

class CPseudoClassSelector : public ICssSimpleSelector {
 public:
  explicit CPseudoClassSelector(std::u16string text)
      : ICssSimpleSelector(kSelectorPseudoClass), text(std::move(text)) {}
  std::u16string text;  // with its colon or colons
};

// How a compound follows the one before: as a descendant, as the element
// just after it ("+"), as any later sibling ("~"), or as a child (">").
enum CssCombinatorKind : int {
  kCombinatorFirst = 0,
  kCombinatorDescendant = 1,
  kCombinatorAdjacent = 2,
  kCombinatorSibling = 3,
  kCombinatorChild = 4
};

struct CCssCombinator {
  int kind = kCombinatorFirst;
  std::unique_ptr<ICssSimpleSelector> first;
};

struct CCssSelector {
  std::vector<CCssCombinator> compounds;  // first compound first
};

class ICssSelectorList {
 public:
  virtual ~ICssSelectorList() = default;
  virtual void add(std::unique_ptr<CCssSelector> selector) = 0;  // a null selector is ignored
  virtual size_t count() const = 0;
  // Throws std::invalid_argument for an index at or beyond the count.
  virtual const CCssSelector& item(size_t index) const = 0;
};

class CCssSelectorList : public ICssSelectorList {
 public:
  void add(std::unique_ptr<CCssSelector> selector) override;
  size_t count() const override { return selectors_.size(); }
  const CCssSelector& item(size_t index) const override;

 private:
  std::vector<std::unique_ptr<CCssSelector>> selectors_;
};

// Receives the events of one parse.  Every operation does nothing unless a
// handler overrides it.
class IDocumentHandler {
 public:
  virtual ~IDocumentHandler() = default;
  virtual void startDocument() {}
  virtual void endDocument() {}
  virtual void startMedia(const ICssMediaList&) {}
  virtual void endMedia(const ICssMediaList&) {}
  virtual void startPage(const std::u16string& /*name*/, const std::u16string& /*pseudoPage*/) {}
  virtual void endPage(const std::u16string& /*name*/, const std::u16string& /*pseudoPage*/) {}
  virtual void startFontFace() {}
  virtual void endFontFace() {}
  virtual void importStyle(const std::u16string& /*address*/, const ICssMediaList&,
                           const std::u16string& /*defaultNamespace*/) {}
  virtual void startSelector(const ICssSelectorList&) {}
  virtual void endSelector(const ICssSelectorList&) {}
  virtual void property(const CssPropertyEntry&, const ICssLexicalUnit& /*last unit*/, bool /*important*/) {}
};

}  // namespace Qorin
