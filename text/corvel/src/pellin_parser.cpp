// The tokenizer's state machine and the building of the node list.  The
// state numbers and their transitions are kept as the engine has always
// had them: documents that are malformed in the usual ways (stray "<",
// unquoted or valueless attributes, unterminated comments) must still give
// the same text, and so the same object indexes, as before.
#include "corvel/pellin_parser.h"

#include <algorithm>

#include "corvel/html_dictionary.h"
#include "corvel/object_counting.h"
#include "corvel/render_document.h"
#include "corvel/render_services.h"
#include "corvel/text_values.h"
#include "corvel/viewport.h"
#include "css_parser.h"
#include "encoding/hangul_encoding.h"
#include "inline_drawings.h"
#include "platform/data_url.h"
#include "platform/text.h"

namespace Qorin {
namespace {

constexpr char16_t kSpace = u' ';
constexpr size_t kProgressInterval = 8192;
// A text or class attribute longer than this is handed over rather than
// copied.
constexpr size_t kHandedOverText = 4096;

bool isTagWhiteSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

// The ">" ending the tag whose "<" is at `at`, past attribute values quoted
// after their "=" as the tokenizer reads them; npos when it never ends.
size_t tagEndAt(std::u16string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    if (text[i] == u'>') return i;
    if (text[i] != u'=') continue;
    size_t value = i + 1;
    while (value < text.size() && isTagWhiteSpace(text[value])) ++value;
    if (value < text.size() && (text[value] == u'"' || text[value] == u'\'')) {
      i = text.find(text[value], value + 1);
      if (i == std::u16string_view::npos) return i;
    }
  }
  return std::u16string_view::npos;
}

// The ">" of the end tag closing an element `name` (an `svg`, an `object`)
// whose content starts at `from`, its tags read as the tokenizer reads them:
// names whole and in any letter case, comments and CDATA sections passed
// over, nested elements of the name counted; the text's end when it is
// never closed.  Each tag is read once.
size_t elementEndAt(std::u16string_view text, size_t from, std::u16string_view name) {
  int32_t depth = 1;
  for (size_t at = text.find(u'<', from); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
    const std::u16string_view rest = text.substr(at);
    size_t end = std::u16string_view::npos;
    if (rest.starts_with(u"<!--")) {
      end = text.find(u"-->", at + 4);
      if (end != std::u16string_view::npos) end += 2;
    } else if (rest.starts_with(u"<![CDATA[")) {
      end = text.find(u"]]>", at + 9);
      if (end != std::u16string_view::npos) end += 2;
    } else {
      const bool closing = rest.size() > 1 && rest[1] == u'/';
      const size_t nameStart = at + (closing ? 2 : 1);
      size_t nameEnd = nameStart;
      while (nameEnd < text.size() && !isTagWhiteSpace(text[nameEnd]) && text[nameEnd] != u'/' && text[nameEnd] != u'>')
        ++nameEnd;
      if (nameEnd == nameStart) continue;  // a "<" of the text ("1 < 2")
      end = closing ? text.find(u'>', nameEnd) : tagEndAt(text, at);
      if (end != std::u16string_view::npos &&
          lumeno::equalsIgnoreCase(text.substr(nameStart, nameEnd - nameStart), name)) {
        if (closing && --depth == 0) return end;
        if (!closing && text[end - 1] != u'/') ++depth;
      }
    }
    if (end == std::u16string_view::npos) break;
    at = end;
  }
  return text.size();
}

// The lower-case name of the tag whose "<" is at `at`, and where it ends.
std::u16string tagNameAt(std::u16string_view text, size_t at, size_t& nameEnd) {
  nameEnd = at + 1;
  while (nameEnd < text.size() && !isTagWhiteSpace(text[nameEnd]) && text[nameEnd] != u'/' && text[nameEnd] != u'>')
    ++nameEnd;
  return lumeno::asciiLowered(text.substr(at + 1, nameEnd - at - 1));
}

size_t afterWhiteSpace(std::u16string_view text, size_t at) {
  while (at < text.size() && isTagWhiteSpace(text[at])) ++at;
  return at;
}

// Whether the content starting at `from` is one token element (an `mi`, `mn`,
// `mo`, `mtext` or `ms`) and nothing else before the enclosing end tag.
bool holdsOneToken(std::u16string_view text, size_t from) {
  size_t at = afterWhiteSpace(text, from);
  if (at >= text.size() || text[at] != u'<') return false;
  size_t nameEnd = 0;
  const std::u16string name = tagNameAt(text, at, nameEnd);
  if (name != u"mi" && name != u"mn" && name != u"mo" && name != u"mtext" && name != u"ms") return false;
  const size_t tagEnd = text.find(u'>', nameEnd);
  if (tagEnd == std::u16string_view::npos) return false;
  at = tagEnd + 1;
  if (text[tagEnd - 1] != u'/') {
    // A token holds text only: the next tag must be its end tag.
    const size_t next = text.find(u'<', at);
    if (next == std::u16string_view::npos || !lumeno::startsWithIgnoreCase(text.substr(next), u"</" + name))
      return false;
    const size_t endTagEnd = text.find(u'>', next);
    if (endTagEnd == std::u16string_view::npos) return false;
    at = endTagEnd + 1;
  }
  at = afterWhiteSpace(text, at);
  return text.substr(at).starts_with(u"</");
}

// Whether content next to `element` starts on a line of its own, so the
// white space around it is a boundary rather than a word space.
bool breaksLine(const CPellin* element) {
  if (!element || !element->style) return true;  // no open element: as inside a block
  const BoxStyle& box = element->style->box;
  return box.displayCode != kDisplayInline || box.floatCode == kFloatLeft || box.floatCode == kFloatRight;
}

// The columns a space or tab adds to an indentation `columns` wide: a tab
// reaches the next stop.
int32_t indentColumns(char16_t c, int32_t columns) { return c == u'\t' ? kTabColumns - columns % kTabColumns : 1; }

// An inline block: it breaks the count's text as a block does, yet stands
// on the line, so the white space the count drops around it is drawn.
bool standsOnLine(const CPellin* element) {
  if (!element || !element->style) return false;
  const BoxStyle& box = element->style->box;
  return box.displayCode == kDisplayInlineBlock && box.floatCode == kFloatNone;
}

// Characters that the data state handles one by one: blanks, line breaks,
// references, tags, the marks that end a sentence and the end mark.
bool isPlainCharacter(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\f':
    case u' ':
    case u'\n':
    case u'\r':
    case u'&':
    case u'<':
    case u'!':
    case u'.':
    case u'?':
    case 0:
      return false;
    default:
      return true;
  }
}

}  // namespace

void CPellinParser::parseDocument(RenderDocument& document) {
  document_ = &document;
  DecodedText decoded = decodeToUtf16(document.data, document.size, TextKind::Xhtml);
  document.text = std::move(decoded.text);
  text_ = document.text;
  textViewed_ = false;
  mathEndTagKnown_ = false;
  formulaScanned_ = false;
  whiteSpaceKnown_ = false;
  encodingCode_ = decoded.code;
  tokenize();
  document.rules->stylingEnded();
  cascadeMemo_.clear();
  madeElement_.reset();
  lastElement_ = nullptr;
  currentElement_ = nullptr;
  text_ = {};
  if (!textViewed_) std::u16string().swap(document.text);
}

CPellinParser::FormulaScan CPellinParser::scanFormula(std::u16string_view text, size_t from) {
  FormulaScan scan;
  for (size_t at = text.find(u'<', from); at != std::u16string_view::npos; at = text.find(u'<', at + 1)) {
    if (lumeno::startsWithIgnoreCase(text.substr(at), u"</math")) {
      scan.endTag = at;
      return scan;
    }
    if (at + 1 >= text.size() || text[at + 1] == u'/' || text[at + 1] == u'!') continue;
    size_t nameEnd = 0;
    const std::u16string name = tagNameAt(text, at, nameEnd);
    if (name == u"annotation" || name == u"annotation-xml") {
      scan.skippedAnnotation = true;
      const std::u16string endTag = u"</" + name;
      size_t end = text.find(u"</", nameEnd);
      while (end != std::u16string_view::npos && !lumeno::startsWithIgnoreCase(text.substr(end), endTag))
        end = text.find(u"</", end + 1);
      if (end == std::u16string_view::npos) return scan;
      at = end;
    } else if (!FormulaLevels::isDrawn(name)) {
      scan.lastUndrawn = at;
    }
  }
  return scan;
}

size_t CPellinParser::undrawnFormulaEnd(size_t from) {
  // A formula opened inside one just looked through (one left unended) ends
  // at the same `</math`, unless an annotation was skipped on the way: what
  // the first look saw past `from` answers, so unended formulas inside one
  // another are not each read to the end tag again.
  const bool seen = formulaScanned_ && !formulaScan_.skippedAnnotation && formulaScan_.endTag != std::u16string::npos &&
                    from <= formulaScan_.endTag;
  if (!seen) formulaScan_ = scanFormula(text_, from);
  formulaScanned_ = true;
  const size_t end = formulaScan_.endTag;
  const bool undrawn = formulaScan_.lastUndrawn != std::u16string::npos && formulaScan_.lastUndrawn >= from;
  return undrawn && end != std::u16string::npos && end > from ? end - 1 : std::u16string::npos;
}

size_t CPellinParser::mathEndTagFrom(size_t from) {
  // The read only moves forward: an answer still ahead of `from` stands,
  // and each search starts past the last one, so the text is read once.
  if (mathEndTagKnown_ && (mathEndTag_ == std::u16string::npos || mathEndTag_ >= from)) return mathEndTag_;
  mathEndTagKnown_ = true;
  mathEndTag_ = text_.find(u"</", from);
  while (mathEndTag_ != std::u16string::npos &&
         !lumeno::startsWithIgnoreCase(std::u16string_view(text_).substr(mathEndTag_), u"</math"))
    mathEndTag_ = text_.find(u"</", mathEndTag_ + 1);
  return mathEndTag_;
}

void CPellinParser::property(const CssPropertyEntry& entry, const ICssLexicalUnit& value, bool important) {
  if (inlineRecord_) inlineRecord_->applyProperty(entry.name, cssValueText(&value, important));
}

// Outside `pre` a white-space run adds one space; a space may start a text
// (it separates the text from an inline element before it).  Inside `pre`
// every white space is kept, except right after a boundary, where it
// counts as no object but is still drawn: as the indentation of the line
// (a Makefile's recipe keeps its tab).
void CPellinParser::whiteSpaceRule(char16_t c) {
  takeOwedSpace();
  if (inPre_) {
    if (lastCharacter_ == kSpace) {
      keptIndent_ += indentColumns(c, keptIndent_);
    } else {
      if (pending_.empty()) textIndent_ = takeKeptIndent();
      pending_ += c;
    }
    lastCharacter_ = 0;
  } else {
    // pre-line collapses white space, pre and pre-wrap keep it.
    const int32_t whiteSpace = openWhiteSpace();
    if (startsKeptLine()) {
      if (whiteSpace != kWhiteSpacePreLine) keptIndent_ += indentColumns(c, keptIndent_);
    } else if (keepsSpaces(whiteSpace)) {
      keepSpace(c, lastCharacter_ != kSpace);
    }
    if (lastCharacter_ != kSpace) {
      pending_ += kSpace;
      lastCharacter_ = kSpace;
      droppedBreak_ = kGapNone;
    }
  }
}

// Inside a line, white space the count collapses is kept as written where
// the element keeps its spaces: the space the run became (`counted`) starts
// a run; what follows joins it, or, once a tag has cut the text, starts a
// run of room in the next text.  After a boundary nothing is open: white
// space there is a line's indentation or was never drawn.
void CPellinParser::keepSpace(char16_t c, bool counted) {
  const char16_t kept = c == u'\t' ? u'\t' : kSpace;
  if (!counted && !spaceRunOpen_) return;
  // The text handed over took the open run with it: white space after
  // that is room of the text read now.
  if (counted || keptSpaces_.empty()) {
    dropPlainSpaceRun();
    keptSpaces_.push_back(KeptSpaces{int32_t(pending_.size()), counted, std::u16string(1, kept)});
    spaceRunOpen_ = true;
  } else if (keptSpaces_.back().run.size() < KeptSpaces::kLongest) {
    keptSpaces_.back().run += kept;
  }
}

// A run that is one space is drawn as the text's own space already.
void CPellinParser::dropPlainSpaceRun() {
  if (spaceRunOpen_ && !keptSpaces_.empty() && keptSpaces_.back().counted && keptSpaces_.back().run == u" ")
    keptSpaces_.pop_back();
}

void CPellinParser::closeSpaceRun() {
  dropPlainSpaceRun();
  spaceRunOpen_ = false;
}

// Outside `pre` a line break only marks a boundary: the space it stands for
// is added by the next character, so a line break just before a tag (or at
// the start of a text) adds nothing.  Such a dropped break after text or an
// inline boundary is remembered, so the next inline node draws it as a word
// space that counts as nothing.
void CPellinParser::lineBreakRule(char16_t c) {
  takeOwedSpace();
  closeSpaceRun();
  if (inPre_) {
    if (lastCharacter_ != kSpace)
      pending_ += c;
    else if (droppedBreak_ == kGapWordSpace)
      // After an inline box that stands on the line (an inline block, a
      // picture, a hidden element) the line feed still ends the line, drawn
      // as a break the count leaves out.
      droppedBreak_ = kGapLineBreak;
    lastCharacter_ = 0;
  } else {
    // As in `pre`, the line feed right after a tag that closes a block
    // starts no line; after an opening tag each one starts a line, the
    // first ending the empty one the block begins with.  The first feed
    // kept in a line is a dropped break even after a space: it still ends
    // its line.
    bool keptFirst = false;
    if (keepsLineBreaks()) {
      const bool opening = atBoundary_ && afterOpeningTag_;
      if (opening && dropsLeadingFeed_)
        dropsLeadingFeed_ = false;
      else if (!atBoundary_ || keptBreaks_ > 0 || opening)
        ++keptBreaks_;
      keptFirst = keptBreaks_ == 1 && !opening;
      keptIndent_ = 0;
    }
    if (lastCharacter_ != kSpace || keptFirst) droppedBreak_ = kGapLineBreak;
    lastCharacter_ = kSpace;
  }
}

void CPellinParser::markBoundary() {
  lastCharacter_ = kSpace;
  droppedBreak_ = kGapNone;
  spaceOwed_ = false;
  keptBreaks_ = 0;
  keptIndent_ = 0;
  atBoundary_ = true;
  afterOpeningTag_ = false;
  closeSpaceRun();
}

void CPellinParser::enterHidden(const CPellin& element) {
  hidden_ = &element;
  if (droppedBreak_)
    owedAfterHidden_ = Owed::kDroppedBreak;
  else
    owedAfterHidden_ = lastCharacter_ != kSpace && lastCharacter_ != 0 ? Owed::kWordSpace : Owed::kNothing;
}

void CPellinParser::leaveHidden() {
  hidden_ = nullptr;
  markBoundary();
  if (owedAfterHidden_ == Owed::kDroppedBreak) droppedBreak_ = kGapLineBreak;
  spaceOwed_ = owedAfterHidden_ == Owed::kWordSpace;
}

// The first white space after an element not shown (when a word came before
// it) or after an image beside text directly in a block is a word space the
// count drops: drawn where the next node starts, as a dropped break is, but
// never starting a line where line feeds are kept (it is a space, not a
// line feed).
void CPellinParser::takeOwedSpace() {
  if (!spaceOwed_) return;
  spaceOwed_ = false;
  droppedBreak_ = kGapWordSpace;
}

// Looked up once for each element opened, not at every white space: the
// look-up climbs the open elements, up to a thousand deep.
int32_t CPellinParser::openWhiteSpace() const {
  if (!whiteSpaceKnown_ || whiteSpaceElement_ != currentElement_) {
    whiteSpaceElement_ = currentElement_;
    whiteSpaceCode_ = inheritedWhiteSpaceCode(currentElement_);
    whiteSpaceKnown_ = true;
  }
  return whiteSpaceCode_;
}

bool CPellinParser::keepsLineBreaks() const { return keepsLineFeeds(openWhiteSpace()); }

// White space read now indents a line: one a kept line feed started, or
// the first line of the block, whose feed right after the tag starts none.
bool CPellinParser::startsKeptLine() const { return keptBreaks_ > 0 || (atBoundary_ && keepsLineBreaks()); }

// The indentation read before a node that begins a kept line goes with it;
// layout draws it as room once the line has started.
int32_t CPellinParser::takeKeptIndent() {
  const int32_t indent = startsKeptLine() ? keptIndent_ : 0;
  keptIndent_ = 0;
  return indent;
}

// Line feeds kept after the last text of a line, when a block starts or
// ends before any text follows, still end their lines: no text takes
// them as line starts, so the block boundary `node` does.
void CPellinParser::keepFeedsBefore(const IPellin& node) {
  if (keptBreaks_ > 0 && keepsLineBreaks()) document_->keptFeedsBefore.emplace(&node, keptBreaks_);
}

// A text that begins right after a dropped break draws the gap; a break
// followed by more text of the same node became a counted space instead.
void CPellinParser::noteTextStart() {
  if (droppedBreak_ != kGapNone && pending_.empty()) textGap_ = droppedBreak_;
  droppedBreak_ = kGapNone;
}

void CPellinParser::characterRule(char16_t c) {
  if (!pending_.empty() && pending_.back() != kSpace && lastCharacter_ == kSpace) pending_ += kSpace;
  beginCharacter();
  pending_ += c;
  lastCharacter_ = c;
  // Every sentence-ending mark closes a text node; the next text starts a
  // node of its own (with the space after the mark).
  if (c == u'!' || c == u'.' || c == u'?') flushText();
}

// What precedes every character taken into the text.
void CPellinParser::beginCharacter() {
  spaceOwed_ = false;
  noteTextStart();
  // Each line feed kept starts a line here, after the space it became.  At
  // the start of a text the first feed is a dropped break, which layout
  // draws as the line start already; each feed after it starts a line of
  // its own, so the empty lines they make show, the indentation going with
  // the last.  Right after an opening tag no line holds anything yet, so
  // every feed starts a line.
  const bool opening = atBoundary_ && afterOpeningTag_;
  const int32_t starts = pending_.empty() && !opening ? std::max(keptBreaks_ - 1, 0) : keptBreaks_;
  if (pending_.empty() && starts == 0) textIndent_ = takeKeptIndent();
  if (starts > 0) {
    const int32_t offset = int32_t(pending_.size());
    keptLineStarts_.insert(keptLineStarts_.end(), size_t(starts - 1), KeptLineStart{offset, 0});
    keptLineStarts_.push_back(KeptLineStart{offset, keptIndent_});
  }
  keptBreaks_ = 0;
  keptIndent_ = 0;
  atBoundary_ = false;
  afterOpeningTag_ = false;
  closeSpaceRun();
}

// A reference gets no space for a line break dropped before it, as a
// character does, so the words around the break would join: the break is
// kept as a word gap of the text, drawn but no object.
void CPellinParser::appendReferenceText(std::u16string_view text) {
  if (droppedBreak_ != kGapNone && !keepsLineBreaks() && !pending_.empty() && pending_.back() != kSpace)
    wordGaps_.push_back(int32_t(pending_.size()));
  beginCharacter();
  pending_ += text;
}

// After a character of a text, the plain characters following it only
// extend the text, so they are taken in one append: one run of a 50 MB word
// costs one pass, not a call per character.  Stops before `limit` so the
// host's progress is still polled.
size_t CPellinParser::appendPlainRun(size_t start, size_t limit) {
  size_t end = start;
  while (end < text_.size() && end < limit && isPlainCharacter(text_[end])) ++end;
  if (end == start) return start;
  if (end == limit && pending_.capacity() - pending_.size() < end - start) {
    // The run goes on past the limit: room for all of it at once, rather
    // than the text copied again each time it outgrows its buffer.
    size_t runEnd = end;
    while (runEnd < text_.size() && isPlainCharacter(text_[runEnd])) ++runEnd;
    pending_.reserve(pending_.size() + (runEnd - start));
  }
  pending_.append(text_, start, end - start);
  lastCharacter_ = text_[end - 1];
  position_ = end - 1;
  return end;
}

void CPellinParser::tokenize() {
  const CHtmlDictionary& dictionary = services_.dictionary();
  int state = kData;
  size_t remembered = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    // The host's progress callback is polled every 8,192 characters, and a
    // cancel stops the read with the nodes made so far kept.
    if (i - remembered > kProgressInterval) {
      remembered = i;
      if (!services_.continueLoading()) return;
    }
    position_ = i;
    char16_t c = text_[i];
    if (c == 0) return;  // the text ends at a zero character
    switch (state) {
      case kData:
        if (c == u'\t' || c == u'\f' || c == u' ')
          whiteSpaceRule(c);
        else if (c == u'\n' || c == u'\r')
          lineBreakRule(c);
        else if (c == u'&') {
          reference_.assign(1, u'&');
          state = kReference;
        } else if (c == u'<')
          state = kAfterLess;
        else {
          characterRule(c);
          i = appendPlainRun(i + 1, remembered + kProgressInterval) - 1;
        }
        break;
      case kAfterLess:
        if (c == u'!') {
          flushText();
          state = kDeclaration;
        } else if (isTagWhiteSpace(c)) {
          if (lastCharacter_ != kSpace) {
            pending_ += kSpace;
            markBoundary();
          }
          state = kData;
        } else if (c == u'>') {
          pending_ += u"<>";
          state = kData;
        } else if (c == u'/') {
          endTagName_.clear();
          state = kEndTag;
        } else {
          tagName_.assign(1, c);
          state = kTagName;
        }
        break;
      case kTagName:
        if (isTagWhiteSpace(c)) {
          completeTagName();
          state = kInTag;
        } else if (c == u'/') {
          completeTagName();
          state = kAfterSlash;
        } else if (c == u'>') {
          completeTagName();
          state = insertElement();
        } else {
          tagName_ += c;
        }
        break;
      case kEndTag:
        if (c == u'>') {
          flushText();
          endTagName_ = lumeno::asciiLowered(lumeno::trim(endTagName_));
          endTag();
          state = kData;
        } else {
          endTagName_ += c;
        }
        break;
      case kInTag:
        if (c == u'/') {
          state = kAfterSlash;
        } else if (c == u'=') {
          attributeName_ = lumeno::asciiLowered(lumeno::trim(attributeName_));
          attributeValue_.clear();
          state = kValueStart;
        } else if (c == u'>') {
          attributeValue_.clear();
          state = insertElement();
        } else {
          attributeName_ += c;
        }
        break;
      case kValueStart:
        if (isTagWhiteSpace(c)) {
          if (!attributeValue_.empty()) {
            applyAttribute(attributeValue_);
            attributeName_.clear();
            state = kInTag;
          }
        } else if (c == u'"' || c == u'\'') {
          quote_ = c;
          quotedValueStart_ = i + 1;
          state = kQuotedValue;
        } else if (c == u'/') {
          if (!attributeValue_.empty()) {
            applyAttribute(attributeValue_);
            attributeName_.clear();
            attributeValue_.clear();
            state = kInTag;
          }
        } else if (c == u'>') {
          if (!attributeValue_.empty()) applyAttribute(attributeValue_);
          attributeValue_.clear();
          state = insertElement();
        } else {
          attributeValue_ += c;
        }
        break;
      case kQuotedValue: {
        // The value is read in one pass up to its quote and taken from the
        // text where it stands, not gathered a character at a time: a class
        // attribute may run to megabytes.
        const size_t end = quotedValueEnd(i, remembered + kProgressInterval);
        if (end == text_.size() || text_[end] != quote_) {
          i = end - 1;  // read on after the next poll, or stop at a zero
          break;
        }
        const std::u16string_view quoted =
            std::u16string_view(text_).substr(quotedValueStart_, end - quotedValueStart_);
        // Written after an unquoted start (a=x"y"), the value is both.
        if (attributeValue_.empty()) {
          applyAttribute(quoted, true);
        } else {
          attributeValue_ += quoted;
          applyAttribute(attributeValue_);
        }
        attributeName_.clear();
        state = kInTag;
        i = end;
        break;
      }
      case kAfterSlash:
        if (c == u'>') {
          if (lastElement_) lastElement_->empty = 1;
          state = insertElement();
        }
        break;
      case kReference:
        if (c == u'<') {
          appendReferenceText(reference_);
          state = kAfterLess;
        } else if (isTagWhiteSpace(c)) {
          // An unterminated reference stays as written; the white space
          // after it follows the rule outside `pre`, even inside `pre`.
          appendReferenceText(reference_);
          bool wasInPre = inPre_;
          inPre_ = false;
          whiteSpaceRule(c);
          inPre_ = wasInPre;
          state = kData;
        } else if (c == u';') {
          reference_ += u';';
          // Named references match case-sensitively; numeric ones are
          // lowered so "&#X41;" reads as hexadecimal too.
          if (reference_.starts_with(u"&#")) reference_ = lumeno::asciiLowered(reference_);
          std::u16string replacement;
          appendReferenceText(dictionary.resolveCharacterReference(reference_, replacement) ? replacement : reference_);
          lastCharacter_ = u';';
          state = kData;
        } else {
          // The reference's characters count as text already read, so the
          // white space after an unterminated one is a word space.
          reference_ += c;
          lastCharacter_ = c;
        }
        break;
      case kDeclaration:
        if (c == u'"' || c == u'\'') {
          quote_ = c;
          state = kQuotedDeclaration;
        } else if (c == u'-') {
          state = kCommentDash;
        } else if (c == u'>') {
          state = kData;
        }
        break;
      case kQuotedDeclaration:
        if (c == quote_) state = kDeclaration;
        break;
      case kCommentDash:
        state = c == u'-' ? kComment : kDeclaration;
        break;
      case kComment:
        if (c == u'-') state = kCommentEndDash;
        break;
      case kCommentEndDash:
        state = c == u'-' ? kCommentEnd : kComment;
        break;
      case kCommentEnd:
        state = c == u'>' ? kData : kComment;
        break;
      case kStyleContent:
        if (c == u'<') {
          styleLess_ = i;
          state = kStyleLess;
        }
        break;
      case kStyleLess:
        if (c == u'/') {
          endTagName_.assign(1, u'/');
          state = kStyleEndTag;
        } else {
          state = kStyleContent;
        }
        break;
      case kStyleEndTag:
        if (c == u'>') {
          if (lumeno::equalsIgnoreCase(endTagName_, u"/style")) {
            styleTextComplete(styleLess_);
            state = kData;
          } else {
            state = kStyleContent;
          }
        } else {
          endTagName_ += c;
        }
        break;
      case kScriptContent:
        if (c == u'<') state = kScriptLess;
        break;
      case kScriptLess:
        if (c == u'/') {
          endTagName_.assign(1, u'/');
          state = kScriptEndTag;
        } else {
          state = kScriptContent;
        }
        break;
      case kSvgContent:
        if (i >= svgEnd_) state = kData;
        break;
      case kScriptEndTag:
        if (c == u'>')
          state = lumeno::equalsIgnoreCase(endTagName_, u"/script") ? kData : kScriptContent;
        else
          endTagName_ += c;
        break;
    }
  }
}

// Text goes to the element open now; without a last element (before the
// first start tag, or after a dropped one) it is discarded.
void CPellinParser::flushText() {
  const uint8_t gap = textGap_;
  textGap_ = kGapNone;
  const int32_t indent = textIndent_;
  textIndent_ = 0;
  if (pending_.empty() || !lastElement_) {
    pending_.clear();
    keptLineStarts_.clear();
    wordGaps_.clear();
    keptSpaces_.clear();
    return;
  }
  // A long text is handed over rather than copied; a short one is copied so
  // the buffer keeps its room for the next.
  auto chunk = std::make_unique<CPellinChunk>(currentElement_ ? currentElement_->name : SharedText(),
                                              pending_.size() > kHandedOverText ? std::move(pending_) : pending_);
  chunk->gapBefore = gap;
  if (!keptLineStarts_.empty()) document_->keptLineStarts.emplace(chunk.get(), std::move(keptLineStarts_));
  keptLineStarts_.clear();
  if (!wordGaps_.empty()) document_->wordGaps.emplace(chunk.get(), std::move(wordGaps_));
  wordGaps_.clear();
  dropPlainSpaceRun();
  if (!keptSpaces_.empty()) document_->keptSpaces.emplace(chunk.get(), std::move(keptSpaces_));
  keptSpaces_.clear();
  if (indent > 0) document_->keptIndents.emplace(chunk.get(), indent);
  if (currentElement_) currentElement_->appendChild(chunk.get());
  document_->appendNode(std::move(chunk));
  pending_.clear();
}

SharedText CPellinParser::sharedName(std::u16string_view name) {
  if (auto known = names_.find(name); known != names_.end()) return known->second;
  SharedText text(name);
  names_.emplace(std::u16string_view(text.str()), text);
  return text;
}

void CPellinParser::completeTagName() {
  flushText();
  madeElement_ = std::make_unique<CPellin>(sharedName(lumeno::asciiLowered(tagName_)));
  lastElement_ = madeElement_.get();
  attributeName_.clear();
  metaContent_.clear();
  formulaAltText_.clear();
  if (mathDepth_ > 0) formula_.tagStarts();
}

// The attributes the engine reads are kept in members, the rest (and those
// kept only as a code or merged into one) for attribute selectors;
// character references in values are left as written (but in class, whose
// words are read after them), while href and src are percent-decoded in
// the document's own encoding so they name package paths.
// The quote ending the value read from `from`, or where the read stops
// before it: at `limit` (the next poll of the host's progress; one
// character is read past `from` at least), at a zero character or at the
// text's end.
size_t CPellinParser::quotedValueEnd(size_t from, size_t limit) const {
  const size_t end = std::min(std::max(limit, from + 1), text_.size());
  size_t at = from;
  while (at < end && text_[at] != quote_ && text_[at] != 0) ++at;
  return at;
}

void CPellinParser::applyAttribute(std::u16string_view written, bool inText) {
  if (!lastElement_) return;
  CPellin& element = *lastElement_;
  const std::u16string& name = attributeName_;
  // A long class attribute stays where the document's text has it: the
  // element reads its classes from there, and nothing holds a copy.
  const bool references = written.find(u'&') != std::u16string_view::npos;
  if (name == u"class" && inText && !references && lumeno::trim(written).size() > kHandedOverText) {
    viewClassName(element, lumeno::trim(written));
    textViewed_ = true;
    return;
  }
  std::u16string value(lumeno::trim(written));
  if (name == u"id")
    element.id = std::move(value);
  else if (name == u"class")
    // Its classes are the words between white space as the value means
    // it: a tab or line feed written as a reference separates two.
    setClassName(element, references ? services_.dictionary().resolveCharacterReferences(value) : std::move(value));
  else if (name == u"style")
    element.rareToSet().styleText = std::move(value);
  else if (name == u"name")
    element.rareToSet().nameAttribute = std::move(value);
  else if (name == u"href")
    element.href = decodePercentEscapes(value, encodingCode_);
  else if (name == u"src" || (name == u"data" && element.name == u"object"))
    // A data: URL is the host's to decode: its "+" and "%" are data.
    element.rareToSet().src = lumeno::isDataUrl(value) ? std::move(value) : decodePercentEscapes(value, encodingCode_);
  else if (name == u"rel")
    element.rareToSet().rel = std::move(value);
  else if (name == u"type")
    element.rareToSet().type = std::move(value);
  else if (name == u"width")
    element.rareToSet().width = std::move(value);
  else if (name == u"height")
    element.rareToSet().height = std::move(value);
  else if (name == u"size")
    element.rareToSet().size = std::move(value);
  else if (name == u"color")
    element.rareToSet().color = std::move(value);
  else if (name == u"align")
    element.rareToSet().align = std::move(value);
  else if (name == u"content" && element.name == u"meta")
    metaContent_ = std::move(value);
  else if (name == u"alttext" && element.name == u"math")
    formulaAltText_ = std::move(value);
  else if (mathDepth_ > 0 && element.name == u"mfenced")
    formula_.takeAttribute(name, value);
  else
    keepOtherAttribute(element, name, std::move(value));
}

void CPellinParser::keepOtherAttribute(CPellin& element, const std::u16string& name, std::u16string value) {
  if (name == u"dir")
    element.dir = lumeno::equalsIgnoreCase(value, u"rtl")   ? kDirRtl
                  : lumeno::equalsIgnoreCase(value, u"ltr") ? kDirLtr
                                                            : kDirUnset;
  else if (name == u"hidden")
    element.hidden = true;
  else if (name == u"preserveaspectratio" && element.name == u"svg")
    element.rareToSet().fit = drawingFitOf(value);
  else if (name == u"xml:lang" || (name == u"lang" && element.lang.empty()))
    element.lang = value;
  element.rareToSet().otherAttributes.emplace_back(name, std::move(value));
}

// A quotation is drawn inside quotation marks, as a browser's style sheet
// generates them; they are text of the quotation, so they count, copy and
// search like the words between them.  A quotation inside another takes
// the single marks.
char16_t CPellinParser::quotationMark(const CPellin& quotation, bool opening) {
  bool inner = false;
  for (const CPellin* above = quotation.parent; above && !inner; above = above->parent) inner = above->name == u"q";
  if (inner) return opening ? u'\u2018' : u'\u2019';
  return opening ? u'\u201C' : u'\u201D';
}

void CPellinParser::dropElement() {
  madeElement_.reset();
  lastElement_ = nullptr;
}

int CPellinParser::insertElement() {
  if (!madeElement_) return kData;
  CPellin& element = *madeElement_;
  const std::u16string& name = element.name;
  if (name.starts_with(u"?")) {
    dropElement();
    return kData;
  }
  if (name == u"script") {
    bool selfClosed = element.empty;
    dropElement();
    return selfClosed ? kData : kScriptContent;
  }
  if (name == u"style") {
    bool selfClosed = element.empty;
    dropElement();
    if (selfClosed) return kData;
    styleStart_ = position_ + 1;  // after the ">" being read
    styleStartSet_ = true;
    return kStyleContent;
  }
  if (name == u"link") {
    if (lumeno::equalsIgnoreCase(element.rare().rel, u"stylesheet") && !element.href.empty()) {
      // A sheet linked after some elements were made (a link in the body)
      // styles them too: every node made so far is resolved again.  A sheet
      // linked again changes no style: nothing to resolve again.
      RuleStore* sheet = services_.loadStyleSheet(document_->folder, element.href);
      if (sheet && document_->rules->importStore(*sheet)) {
        resolveAllStyles(*document_, services_);
        whiteSpaceKnown_ = false;
      }
    }
    dropElement();
    return kData;
  }
  if (name == u"meta" || name == u"head" || name == u"title") {
    // A pre-paginated page takes the first viewport it names.
    if (name == u"meta" && !document_->viewport && lumeno::equalsIgnoreCase(element.rare().nameAttribute, u"viewport"))
      document_->viewport = parseViewport(metaContent_);
    dropElement();
    return kData;
  }

  FormulaScript script = FormulaScript::kNone;
  std::u16string schema;
  if (mathDepth_ > 0) {
    std::u16string separator;
    const bool oneToken =
        (name == u"mrow" || name == u"msqrt") && !element.empty && holdsOneToken(text_, position_ + 1);
    script = formula_.childStarts(name, oneToken, separator);
    drawFormulaText(separator, FormulaSide::kBoth);
    // A script becomes a sup or sub element (the default style raises or
    // lowers it and makes it smaller); every other token makes none.
    if (script == FormulaScript::kNone || element.empty || hiddenFormulaDepth_ > 0 || !currentElement_ ||
        currentElement_->depth + 1 >= kMaxNestingDepth)
      return skipFormulaElement();
    schema = name;
    element.name = script == FormulaScript::kSuperscript ? u"sup" : u"sub";
  }

  // Past the depth limit an element that could hold content is not made at
  // all: its text goes to the element open at the limit, whose end tag its
  // own closes, as when it was kept empty; so a million nested elements
  // cost no more than their text.
  if (currentElement_ && currentElement_->depth + 1 >= kMaxNestingDepth && name != u"svg" &&
      !services_.dictionary().isEmptyElement(name)) {
    madeElement_.reset();
    lastElement_ = currentElement_;
    return kData;
  }
  const bool svg = name == u"svg" && !element.empty;
  if (svg) takeSvg(element);
  const bool picture = name == u"object" && takeObjectPicture(element);
  const bool skipsFallback = picture && !element.empty;
  if (currentElement_) {
    currentElement_->appendChild(&element);
    element.depth = currentElement_->depth + 1;
  }
  document_->appendNode(std::move(madeElement_));
  const RuleStore& rules = *document_->rules;
  rules.matchingRules(element, matchedRules_);
  element.style = cascadeMemo_.find(element, matchedRules_, rules);
  if (!element.style) {
    element.style = std::make_unique<StyleRecord>();
    services_.defaultStyleSheet().applyDefaultStyle(element.name, *element.style);
    // Both attributes act as the default style sheet would: a book's own
    // rules still override them.
    if (element.hidden) setDisplay(element.style->box, u"none");
    if (element.dir != kDirUnset) setDirection(element.style->text, element.dir == kDirRtl ? u"rtl" : u"ltr");
    if (!element.rare().styleText.empty()) {
      RareElementFields& rare = element.rareToSet();
      rare.inlineStyle = std::make_unique<StyleRecord>();
      inlineRecord_ = rare.inlineStyle.get();
      CCssParser parser(*this);
      parser.parseStyleDeclaration(rare.styleText.c_str(), rare.styleText.size());
      inlineRecord_ = nullptr;
    }
    cascadeElementStyle(element, matchedRules_);
    services_.resolveElementSizes(element);
    document_->styles->shareStyleOf(element);
    cascadeMemo_.remember(element, matchedRules_, rules);
  }
  resolveCountersAndContent(*document_, element);
  // Styled as the drawing or object it is, laid out as the picture it becomes.
  if (svg || picture) element.name = u"img";
  // An element at the depth limit is kept but made empty: it never becomes
  // the open element, so what it holds goes to its parent instead.
  if (services_.dictionary().isEmptyElement(element.name) || element.depth >= kMaxNestingDepth) element.empty = 1;
  if (!hidden_ && displayClassOf(element, services_.dictionary()) == kClassNone) enterHidden(element);
  if (breaksLine(&element)) keepFeedsBefore(element);
  if ((!breaksLine(&element) || standsOnLine(&element)) && script == FormulaScript::kNone)
    element.gapBefore = droppedBreak_;
  droppedBreak_ = kGapNone;
  if (!breaksLine(&element))
    if (const int32_t indent = takeKeptIndent(); indent > 0) document_->keptIndents.emplace(&element, indent);

  if (!element.empty) {
    currentElement_ = &element;
    if (name == u"math") {
      mathDepth_ = 1;
      formula_.clear();
      // A formula the engine cannot draw is shown by its text alternative,
      // where the book gives one; its markup is skipped up to its end tag.
      // With no end tag left in the document there is nothing to look
      // through: formulas that never end would each read to its end.
      const bool endTagFollows = !formulaAltText_.empty() && mathEndTagFrom(position_ + 1) != std::u16string::npos;
      if (const size_t end = endTagFollows ? undrawnFormulaEnd(position_ + 1) : std::u16string::npos;
          end != std::u16string::npos) {
        showAltText();
        svgEnd_ = end;
        return kSvgContent;
      }
    }
    if (script != FormulaScript::kNone) {
      ++mathDepth_;
      drawFormulaText(formula_.opens(schema, true), FormulaSide::kAfter);
    }
    if (lumeno::equalsIgnoreCase(element.name, u"pre")) inPre_ = true;
    if (breaksLine(&element)) {
      markBoundary();
      afterOpeningTag_ = true;
      dropsLeadingFeed_ =
          lumeno::equalsIgnoreCase(element.name, u"listing") || lumeno::equalsIgnoreCase(element.name, u"textarea");
    }
    if (name == u"q") characterRule(quotationMark(element, true));
  } else if (element.name == u"img") {
    // Only an image whose size the host reports is an object; one it cannot
    // measure is laid out as a stand-in that counts as nothing.
    SIZE size{};
    if (!element.rare().imageSize && services_.queryImageSize(document_->folder, element.rare().src, size))
      setImageSize(element, size.cx, size.cy);
    // Beside text inside a span the space after an image is a word space
    // of the count.  Directly inside a block the count has always dropped
    // it, yet it still separates the picture from the words after it (a
    // caption beside an image): drawn as a gap that counts as nothing.
    lastCharacter_ = breaksLine(currentElement_) ? kSpace : 0;
    spaceOwed_ = breaksLine(currentElement_) && !breaksLine(&element);
  } else {
    markBoundary();
  }
  if (element.empty && hidden_ == &element) leaveHidden();
  return svg || skipsFallback ? kSvgContent : kData;
}

// An object whose data is a picture the host draws (a path in the book, an
// SVG drawing or any image format `img` takes) is an `img` of it; what it
// holds is the fallback for data that cannot be drawn, skipped with its end
// tag.
bool CPellinParser::takeObjectPicture(CPellin& element) {
  SIZE size{};
  if (element.rare().src.empty() || !services_.queryImageSize(document_->folder, element.rare().src, size))
    return false;
  setImageSize(element, size.cx, size.cy);
  if (!element.empty) svgEnd_ = elementEndAt(text_, position_ + 1, u"object");
  return true;
}

// An SVG page is a document whose top element is the drawing; a drawing
// inside a page (covers made by common tools are an `svg` around one
// `image`) is handed to the host whole, as a data: URL.  Either way it is
// drawn as an image, scaled to the page like any other, and the drawing's
// own sizes (often "100%") are not the picture's: the host reports its size
// (for the shape of the picture) and the style sheet sizes its box.
void CPellinParser::takeSvg(CPellin& element) {
  const size_t contentStart = position_ + 1;
  svgEnd_ = elementEndAt(text_, contentStart, u"svg");
  RareElementFields& rare = element.rareToSet();
  if (!currentElement_) {
    rare.src = document_->fileName;
  } else {
    // The start tag's "<": the last one before its ">" (however the name is cased).
    const size_t tagStart = text_.rfind(u'<', position_);
    const size_t drawingEnd = std::min(svgEnd_ + 1, text_.size());
    rare.src = inlineDrawingUrl(std::u16string_view(text_).substr(tagStart, drawingEnd - tagStart), document_->folder,
                                encodingCode_);
  }
  rare.fit.drawing = true;
  element.empty = 1;
  rare.width.clear();
  rare.height.clear();
}

// Any end tag closes exactly one level, whatever its name; end tags of empty
// elements ("</br>") and end tags with nothing open are ignored.
// A formula's tokens and layout schemata (MathML books hold thousands) make
// no elements: their text goes on in the formula as inline text, with the
// white space between tokens as it would between inline elements, and an
// annotation (the formula's TeX source, say) is not shown.
int CPellinParser::skipFormulaElement() {
  const std::u16string name = std::move(madeElement_->name);
  const bool annotation = name == u"annotation" || name == u"annotation-xml";
  const bool opens = !madeElement_->empty && !services_.dictionary().isEmptyElement(name);
  madeElement_.reset();
  lastElement_ = hiddenFormulaDepth_ > 0 ? nullptr : currentElement_;
  if (opens) {
    ++mathDepth_;
    if (annotation && hiddenFormulaDepth_ == 0) hiddenFormulaDepth_ = mathDepth_;
    lastElement_ = hiddenFormulaDepth_ > 0 ? nullptr : currentElement_;
    drawFormulaText(formula_.opens(name, false), FormulaSide::kAfter);
  }
  return kData;
}

// The text alternative is read as text: its white space collapses and its
// character references are resolved.
void CPellinParser::showAltText() {
  const std::u16string_view text = formulaAltText_;
  for (size_t at = 0; at < text.size(); ++at) {
    if (isTagWhiteSpace(text[at])) {
      whiteSpaceRule(kSpace);
      continue;
    }
    std::u16string replacement;
    const size_t semicolon = CHtmlDictionary::referenceEnd(text, at);
    if (semicolon != std::u16string_view::npos &&
        services_.dictionary().resolveCharacterReference(text.substr(at, semicolon - at + 1), replacement)) {
      for (char16_t c : replacement) characterRule(c);
      at = semicolon;
    } else {
      characterRule(text[at]);
    }
  }
}

// A fence or separator is text of the formula set close to what the fence
// encloses: no word space on that side (`inside`) of it.
void CPellinParser::drawFormulaText(std::u16string_view text, FormulaSide inside) {
  if (text.empty() || hiddenFormulaDepth_ > 0) return;
  if (inside != FormulaSide::kAfter) droppedBreak_ = kGapNone;
  for (char16_t c : text) characterRule(c);
  if (inside != FormulaSide::kBefore) {
    flushText();
    markBoundary();
  }
}

void CPellinParser::closeElement() {
  auto close = std::make_unique<CPellinClose>(
      endTagName_ == currentElement_->name.str() ? currentElement_->name : sharedName(endTagName_), *currentElement_);
  if (currentElement_->style && currentElement_->style->box.displayCode != kDisplayInline) {
    keepFeedsBefore(*close);
    markBoundary();
    spaceOwed_ = standsOnLine(currentElement_);
  }
  if (currentElement_ == hidden_) leaveHidden();
  document_->appendNode(std::move(close));
  currentElement_ = currentElement_->parent;
}

void CPellinParser::endTag() {
  if (lumeno::equalsIgnoreCase(endTagName_, u"pre")) inPre_ = false;
  if (mathDepth_ > 1) {
    if (services_.dictionary().isEmptyElement(endTagName_)) return;
    if (--mathDepth_ < hiddenFormulaDepth_) hiddenFormulaDepth_ = 0;
    lastElement_ = hiddenFormulaDepth_ > 0 ? nullptr : currentElement_;
    const FormulaLevels::Closed closed = formula_.closes();
    drawFormulaText(closed.fence, FormulaSide::kBefore);
    if (closed.element && currentElement_) {
      flushText();
      closeElement();
      lastElement_ = currentElement_;
    }
    return;
  }
  if (mathDepth_ == 1) mathDepth_ = 0;
  if (!currentElement_ || !lastElement_ || services_.dictionary().isEmptyElement(endTagName_)) return;
  if (currentElement_->name == u"q") {
    characterRule(quotationMark(*currentElement_, false));
    flushText();
  }
  closeElement();
}

void CPellinParser::styleTextComplete(size_t closingTagStart) {
  if (styleStartSet_ && closingTagStart > styleStart_)
    services_.parseStyleText(*document_, text_.data() + styleStart_, closingTagStart - styleStart_);
  styleStartSet_ = false;
  pending_.clear();
}

}  // namespace Qorin
