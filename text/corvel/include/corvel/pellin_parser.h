// The markup tokenizer: turns the bytes of one XHTML content document into
// the document record's node list, giving every element its computed style
// and collecting the document's style sheets from link and style elements.
//
// Which characters become text, and where text runs split, decides the
// object indexes that reading positions, bookmarks and highlights are
// stored as, so the white-space and splitting rules here must not change.
// It is lenient: nothing is rejected, nesting is not checked, and every end
// tag closes the innermost open element whatever its name.
//
// What the finished node list guarantees to the cascade, the layout and
// the search, which read it and never parse again:
// - Nodes stand in document order; an element comes before everything it
//   holds, and each node's parent is the element open when it was made.
//   End-tag nodes are never linked as children; each names the element it
//   closed and carries that element's display and float codes, so the
//   layout ends blocks and floats without looking back.
// - Every element has its computed style when the next node is made (its
//   default style, the document's rules, inheritance, its style attribute)
//   and its font size, line height and lengths in pixels.
// - Outside `pre`, a run of white space is one space and a line break adds
//   a space only when more text follows before the next tag; text never
//   starts with the space a line break would make.  Inside `pre`, white
//   space and line feeds are kept as written, except the first one right
//   after a tag that breaks the line (the `pre` start tag included).
// - A line break dropped that way between two inline runs marks the next
//   text, inline element or image `gapBefore`: layout draws a word space
//   there that counts as no object.  One dropped inside a text (before a
//   character reference, which adds no space for it) is kept in the
//   document's wordGaps and drawn the same way.  The first white space
//   after an element not shown (when a word came before it) and after an
//   image beside text directly in a block is dropped from the count too and
//   drawn the same way, in `pre` as elsewhere.
// - Outside `pre`, in an element whose white-space is pre, pre-wrap or
//   pre-line, the line breaks are counted as the same spaces, and where
//   each broken line's text starts is kept in the document's
//   keptLineStarts with the white space that indents it: layout starts a
//   line there, indented by that much room, which counts as nothing.  A
//   node that itself begins such a line (after a dropped break, or first
//   in its block) has that white space in keptIndents.  Where it is pre,
//   pre-wrap or break-spaces, each run of white space inside a line that
//   collapsed is kept as written in the document's keptSpaces: layout
//   draws it that wide, the objects staying those of the collapsed text.
// - A text node ends at every ".", "!" and "?", and at every tag.  The
//   search looks for a text inside one node, so a phrase across a sentence
//   mark or a tag is not found.
// - Text before the first element, after the last tag, and from a dropped
//   element (head, title, meta, link, script, style, a processing
//   instruction) up to the next start tag makes no node and no object.
// - An `svg` element becomes an `img`: of the document itself when it is
//   the top element (an SVG page), else of the whole drawing as a data:
//   URL; what the drawing holds makes no node.
// - Inside a `math` element no element is made but for a script (of
//   msup, msub, msubsup), which becomes a `sup` or `sub`: the formula's
//   other text is the math element's, an mfenced's fences and separators
//   are text of it, and an annotation's text is dropped.
// - No element is nested deeper than `kMaxNestingDepth`; past it only
//   elements that hold nothing (an image, a line break, a drawing) are
//   made, and the text of the others goes to the element open there.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "corvel/css_structures.h"
#include "corvel/formula_levels.h"
#include "corvel/pellin.h"
#include "corvel/cascade_memo.h"

namespace Qorin {

class IRenderServices;
class RenderDocument;

// Deeper elements are not made (those that hold nothing are kept empty), so
// no walk over the tree can be driven arbitrarily deep by a hostile
// document, nor its memory by a deep one.
constexpr int32_t kMaxNestingDepth = 1000;
// An element's depth, and a generated one's below it, fit its field.
static_assert(kMaxNestingDepth < std::numeric_limits<decltype(CPellin::depth)>::max());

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
    kSvgContent = 91,
  };

  void tokenize();
  void whiteSpaceRule(char16_t c);
  void lineBreakRule(char16_t c);
  void keepSpace(char16_t c, bool counted);
  void dropPlainSpaceRun();
  void closeSpaceRun();
  size_t appendPlainRun(size_t start, size_t limit);
  void characterRule(char16_t c);
  void beginCharacter();
  void appendReferenceText(std::u16string_view text);
  void markBoundary();
  int32_t openWhiteSpace() const;
  bool keepsLineBreaks() const;
  bool startsKeptLine() const;
  int32_t takeKeptIndent();
  void keepFeedsBefore(const IPellin& node);
  void noteTextStart();
  void flushText();
  // The one text of a tag name that every node of that name holds.
  SharedText sharedName(std::u16string_view name);
  void completeTagName();
  // `written`: the value as the document writes it, character references
  // and all; a view into the document's text (`inText`) or into
  // attributeValue_.
  void applyAttribute(std::u16string_view written, bool inText = false);
  size_t quotedValueEnd(size_t from, size_t limit) const;
  static void keepOtherAttribute(CPellin& element, const std::u16string& name, std::u16string value);
  int insertElement();
  void dropElement();
  static char16_t quotationMark(const CPellin& quotation, bool opening);
  void endTag();
  void styleTextComplete(size_t closingTagStart);
  void takeSvg(CPellin& element);
  bool takeObjectPicture(CPellin& element);
  int skipFormulaElement();
  enum class FormulaSide { kBefore, kAfter, kBoth };
  void drawFormulaText(std::u16string_view text, FormulaSide inside);
  void showAltText();
  // Where the first `</math` at or after `from` stands, npos when none does;
  // `from` never goes back during one document's read.
  size_t mathEndTagFrom(size_t from);
  // What looking through a formula up to its `</math` found: where that end
  // tag stands (npos when the formula or an annotation in it never ends),
  // where the last element not drawn in a form keeping its meaning (a
  // table, an over- or underscript, a multiscript, an enclosure) opens, and
  // whether an annotation was skipped (annotations are not drawn at all, so
  // what they hold does not count).
  struct FormulaScan {
    size_t endTag = std::u16string::npos;
    size_t lastUndrawn = std::u16string::npos;
    bool skippedAnnotation = false;
  };
  static FormulaScan scanFormula(std::u16string_view text, size_t from);
  // The last character before the `</math>` of a formula whose content
  // starts at `from`, when the formula holds an element that is not drawn
  // in a form keeping its meaning; npos when everything is drawn or the
  // formula never ends.  `from` never goes back during one document's read.
  size_t undrawnFormulaEnd(size_t from);
  void closeElement();
  void enterHidden(const CPellin& element);
  void leaveHidden();
  void takeOwedSpace();

  IRenderServices& services_;
  RenderDocument* document_ = nullptr;
  // The document's text, which it owns.
  std::u16string_view text_;
  // Whether an element's class attribute is a view into it, so the
  // document keeps it.
  bool textViewed_ = false;
  int encodingCode_ = 0;
  // The innermost open element: new nodes become its children, and an end
  // tag, whatever its name, closes it.
  CPellin* currentElement_ = nullptr;
  // The element of the latest start tag; null before the first one and
  // after a dropped one.  While it is null, text is thrown away and end
  // tags are ignored: that is how the content of head elements vanishes.
  CPellin* lastElement_ = nullptr;
  std::unique_ptr<CPellin> madeElement_;  // made by a start tag, not yet inserted
  // The character last read into the text, with two special values: a
  // space marks a white-space boundary (the next white space is dropped),
  // and 0, used inside `pre`, marks white space already kept.
  char16_t lastCharacter_ = 0;
  // Set by a `pre` start tag and cleared by any `pre` end tag, whatever is
  // nested between: the white-space rules follow the tag names, not styles.
  bool inPre_ = false;
  // White space dropped after text or an inline boundary (a gap kind of
  // pellin.h), not yet given to the next node; and the gap the pending text
  // took.
  uint8_t droppedBreak_ = kGapNone;
  uint8_t textGap_ = kGapNone;
  // Outside `pre`, in an element whose white-space keeps line feeds
  // (pre, pre-wrap, pre-line): the line feeds read since the last
  // character, and where the lines of the pending text start.
  int32_t keptBreaks_ = 0;
  int32_t keptIndent_ = 0;  // columns of white space since the last of them
  std::vector<KeptLineStart> keptLineStarts_;
  std::vector<int32_t> wordGaps_;  // where the pending text draws a dropped break
  int32_t textIndent_ = 0;         // the indentation of the line the pending text begins
  bool atBoundary_ = true;         // nothing read since a tag that breaks the line
  // That tag opened its element: every line feed kept after it ends a line,
  // but for the one HTML drops right after `listing` and `textarea`.
  bool afterOpeningTag_ = false;
  bool dropsLeadingFeed_ = false;
  // In an element keeping its spaces: the runs of white space the pending
  // text collapsed, and whether the last of them (or the last of the text
  // just handed over) still takes the white space read now.
  std::vector<KeptSpaces> keptSpaces_;
  bool spaceRunOpen_ = false;
  // The white-space code of the open element, once looked up.
  mutable const CPellin* whiteSpaceElement_ = nullptr;
  mutable int32_t whiteSpaceCode_ = kWhiteSpaceNormal;
  mutable bool whiteSpaceKnown_ = false;
  // An element not shown takes nothing but itself with it: the word space
  // between the text before it and the text after it is still drawn (as a
  // gap that counts as nothing, since the boundaries around the element
  // have always dropped the space itself from the count).  `hidden_` is the
  // outermost such element open; `owedAfterHidden_` what was owed before it.
  enum class Owed : uint8_t { kNothing, kWordSpace, kDroppedBreak };
  const CPellin* hidden_ = nullptr;
  Owed owedAfterHidden_ = Owed::kNothing;
  // White space read now is a word space owed to what came before (an
  // element not shown, an image beside text), which the count drops.
  bool spaceOwed_ = false;
  StyleRecord* inlineRecord_ = nullptr;
  // The rules that match the element being styled (one buffer for all),
  // and the records the cascade made so far, by what it was given.
  std::vector<const RuleRecord*> matchedRules_;
  CascadeMemo cascadeMemo_;

  std::u16string pending_, tagName_, attributeName_, attributeValue_, reference_, endTagName_;
  // Keyed by a view into its own value's text, which the map keeps alive.
  std::unordered_map<std::u16string_view, SharedText> names_;
  std::u16string metaContent_;     // the content attribute of the meta element being read
  std::u16string formulaAltText_;  // the alttext attribute of the math element being read
  // The first `</math` at or after the last place asked about, or npos when
  // none follows; known once asked about in the document being read.
  size_t mathEndTag_ = 0;
  bool mathEndTagKnown_ = false;
  // The last formula looked through for an element that is not drawn.
  FormulaScan formulaScan_;
  bool formulaScanned_ = false;
  char16_t quote_ = 0;
  size_t quotedValueStart_ = 0;  // where the quoted value being read starts in text_
  size_t position_ = 0;  // index of the character being read
  // Where the text of the open `style` element starts; its end tag hands
  // everything between to the engine as a style sheet.
  size_t styleStart_ = 0;
  bool styleStartSet_ = false;
  size_t styleLess_ = 0;
  // The last character of what is being skipped: the ">" that ends an SVG
  // drawing, or the content of a formula shown by its text alternative.
  size_t svgEnd_ = 0;
  // Levels open inside a `math` element, itself the first; from
  // `hiddenFormulaDepth_` on (when not 0) an annotation's text is dropped.
  int32_t mathDepth_ = 0;
  int32_t hiddenFormulaDepth_ = 0;
  FormulaLevels formula_;
};

}  // namespace Qorin
