// The style-sheet handler: turns the CSS parser's events into keyed rules of
// a rule store, follows @import through the engine, and registers
// @font-face fonts.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "corvel/css_structures.h"
#include "corvel/render_services.h"
#include "corvel/rule_store.h"

namespace Qorin {

class IRenderServices;

// Selectors with more compounds than this are dropped: matching walks the
// ancestors once per compound, and hostile sheets can write any number.
constexpr size_t kMaxSelectorCompounds = 32;

class CCorvelParser : public IDocumentHandler {
 public:
  CCorvelParser(IRenderServices& services, RuleStore& store);

  void startMedia(const ICssMediaList&) override { inRule_ = false; }
  void startPage(const std::u16string&, const std::u16string&) override { inRule_ = false; }
  void startFontFace() override;
  void endFontFace() override;
  void importStyle(const std::u16string& address, const ICssMediaList&, const std::u16string&) override;
  void startSelector(const ICssSelectorList&) override;
  void endSelector(const ICssSelectorList& selectors) override;
  void property(const CssPropertyEntry& entry, const ICssLexicalUnit& value, bool important) override;

 private:
  IRenderServices& services_;
  RuleStore& store_;
  // The declarations of the rule set being read, handed to its records at
  // its end.
  std::shared_ptr<RuleRecord::Declarations> declarations_;
  // Each block of declarations read so far, once: a later block that
  // declares the same shares it, and so the style it makes.
  using Declared = std::shared_ptr<const RuleRecord::DeclaredStyle>;
  struct HashDeclared {
    size_t operator()(const Declared& declared) const;
  };
  struct SameDeclared {
    bool operator()(const Declared& a, const Declared& b) const { return a->declarations() == b->declarations(); }
  };
  std::unordered_set<Declared, HashDeclared, SameDeclared> declared_;
  bool inRule_ = false;
  bool inFontFace_ = false;
  FontFaceRule fontFace_;
};

// The text of one compound in a rule's identity, the key the rule store
// files a rule under by its last compound, and a compound's selector part.
std::u16string compoundText(const ICssSimpleSelector* first);
std::u16string compoundKey(const ICssSimpleSelector* first);
SelectorPart compoundPart(const ICssSimpleSelector* first);

}  // namespace Qorin
