// The markup tokenizer: turns the bytes of one XHTML content document into
// the document record's node list, giving every element its computed style
// and collecting the document's style sheets from link and style elements.
//
// Which characters become text, and where text runs split, decides the
// object indexes that reading positions, bookmarks and highlights are
// stored as, so the white-space and splitting rules here must not change.
// It is lenient: nothing is rejected, nesting is not checked, and every end
// tag closes the innermost open element whatever its name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "css_structures.h"
#include "pellin.h"

namespace Qorin {

class IRenderServices;
class RenderDocument;

// Deeper elements are kept as empty elements, so no walk over the tree can
// be driven arbitrarily deep by a hostile document.
constexpr int32_t kMaxNestingDepth = 1000;

class CPellinParser : public IDocumentHandler {
 public:
  explicit CPellinParser(IRenderServices& services) : services_(services) {}

  // Decodes the document's bytes and reads them to the end, or until the
  // services report the load cancelled.
  void parseDocument(RenderDocument& document);

  // The declarations of a style attribute, written into the inline record.
  void property(const CssPropertyEntry& entry, const ICssLexicalUnit& value, bool important) override;

  int encodingCode() const { return encodingCode_; }

 private:
  enum State : int {
    kData = 0,
    kAfterLess = 1,
    kTagName = 11,
    kEndTag = 13,
    kInTag = 14,
    kValueStart = 15,
    kQuotedValue = 16,
    kAfterSlash = 22,
    kReference = 31,
    kDeclaration = 51,
    kQuotedDeclaration = 52,
    kStyleContent = 62,
    kStyleLess = 63,
    kStyleEndTag = 64,
    kScriptContent = 71,
    kScriptLess = 72,
    kScriptEndTag = 73,
    kCommentDash = 81,
    kComment = 82,
    kCommentEndDash = 83,
    kCommentEnd = 84,
  };

  void tokenize();
  void whiteSpaceRule(char16_t c);
  void lineBreakRule(char16_t c);
  void characterRule(char16_t c);
  void flushText();
  void completeTagName();
  void applyAttribute();
  int insertElement();
  void dropElement();
  void endTag();
  void styleTextComplete(size_t closingTagStart);

  IRenderServices& services_;
  RenderDocument* document_ = nullptr;
  std::u16string text_;
  int encodingCode_ = 0;
  CPellin* currentElement_ = nullptr;
  CPellin* lastElement_ = nullptr;
  std::unique_ptr<CPellin> madeElement_;  // made by a start tag, not yet inserted
  char16_t lastCharacter_ = 0;
  bool inPre_ = false;
  StyleRecord* inlineRecord_ = nullptr;

  std::u16string pending_, tagName_, attributeName_, attributeValue_, reference_, endTagName_;
  char16_t quote_ = 0;
  size_t position_ = 0;  // index of the character being read
  size_t styleStart_ = 0;
  bool styleStartSet_ = false;
  size_t styleLess_ = 0;
};

}  // namespace Qorin
