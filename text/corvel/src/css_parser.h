// The CSS parser: reads style sheets and style attributes with the scanner
// and reports sheets, @media, @page and @font-face blocks, @import rules,
// rule sets with their selectors, and declarations with their values to an
// IDocumentHandler.  It keeps nothing itself and never reports an error:
// what the grammar does not accept is skipped by statement, block or
// declaration.
//
// What a handler can rely on:
// - Only declarations of properties in the engine's property table reach
//   it; an unknown property or a value that does not parse drops that one
//   declaration, not its neighbours.
// - A rule set is reported only when its whole selector list parsed: a
//   selector the engine cannot apply faithfully (a child combinator, a
//   broken attribute selector, a namespace prefix the sheet did not
//   declare) drops that rule set, up to the end of its block, instead of
//   being applied as something else; the rules after it are read as usual.
// - Every @font-face, @media, @page or rule-set block that was opened gets its end
//   event, even when the input ends inside it.
// - @import is honoured only before the first rule set, and @import and
//   @media only with a single medium; media names are not evaluated here.
// - Objects handed to the handler (selector lists, media lists, values)
//   live only during the call; a handler copies what it keeps.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "corvel/css_structures.h"
#include "css_scanner.h"

namespace Qorin {

class CCssParser {
 public:
  explicit CCssParser(IDocumentHandler& handler) : handler_(handler) { accumulator_.reserve(20); }

  void parseStyleSheet(const char16_t* text, size_t length);
  // The declarations of a style attribute; no document events are sent.
  void parseStyleDeclaration(const char16_t* text, size_t length);

 private:
  int kind() const { return token_->kind; }
  void next();
  void nextInSelector();
  void take();
  void takeAndSkip();
  void skipWhiteSpaceAndComments();

  void parseSheet();
  void parseRuleSet(bool nested);
  std::unique_ptr<CCssSelectorList> readSelectorList();
  std::unique_ptr<CCssSelector> readSelector();
  std::unique_ptr<ICssSimpleSelector> readCompound();
  std::unique_ptr<ICssSimpleSelector> readAttributeSelector();
  std::unique_ptr<ICssSimpleSelector> readPseudoClass();
  void parseDeclarations(bool inBlock);
  std::unique_ptr<ICssLexicalUnit> readValue();
  std::unique_ptr<ICssLexicalUnit> readTerm(std::unique_ptr<ICssLexicalUnit>& predecessor, bool& read);
  void parseImport();
  void parseMedia();
  void parsePage();
  void parseNamespace();
  std::unique_ptr<CCssMediaList> readMediaList();
  void skipRuleSet(bool nested);
  void skipStatement();
  void skipToEndOfBlock();

  IDocumentHandler& handler_;
  std::unique_ptr<CCssScanner> scanner_;
  const CssToken* token_ = nullptr;
  // Set after the sheet's first rule set; @import rules after it are skipped.
  bool ruleSetSeen_ = false;
  // The sheet's @namespace prefixes and the namespaces they name.
  std::map<std::u16string, std::u16string> namespaces_;
  // Collects the texts of selectors, addresses and function terms while
  // they are read; emptied after each use.
  std::u16string accumulator_;
};

}  // namespace Qorin
