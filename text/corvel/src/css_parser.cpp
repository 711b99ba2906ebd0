// The CSS grammar, one recursive-descent reader per construct.  Every loop
// consumes at least one token per round, so any input ends.
#include "css_parser.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/text.h"

namespace Qorin {
namespace {

// Turns CSS text into handler events by recursive descent with one token of lookahead. The public
// entry points set up a scanner, and parseSheet or parseDeclarations then picks a reader by the
// kind of the token in token_. A reader that succeeds leaves token_ just past its construct; one
// that fails leaves it where it stopped, and the skip functions carry on from there to the end of
// the statement, block or declaration. The readers share accumulator_, which must be empty when a
// selector part or a function term begins, and namespaces_, which @namespace rules fill and
// attribute selectors consult.
bool isMediumName(const std::u16string& name) {
  static constexpr std::array<std::u16string_view, 10> kMedia = {
      u"all", u"braille", u"embossed", u"handheld", u"print", u"projection", u"screen", u"speech", u"tty", u"tv"};
  for (std::u16string_view medium : kMedia)
    if (name == medium) return true;
  return false;
}

// The number given to CCssAttributeSelector, with 0 for no operator. Any other token gives 0 as
// well, so in "[a b]" the "b" counts as no operator and the reader then fails on its check for
// "]".
int attributeOperator(int kind) {
  switch (kind) {
    case kCssEquals:
      return 1;
    case kCssIncludes:
      return 2;
    case kCssDashMatch:
      return 3;
    case kCssPrefixMatch:
      return 4;
    case kCssSuffixMatch:
      return 5;
    case kCssSubstringMatch:
      return 6;
    default:
      return 0;
  }
}

// Drops the first and last unit without looking at them, so the caller must know the text is
// quoted. "Arial" with its quotes has 7 units and gives substr(1, 5). The size test also keeps
// size() - 2 from wrapping around.
std::u16string withoutQuotes(const std::u16string& quoted) {
  return quoted.size() >= 2 ? quoted.substr(1, quoted.size() - 2) : std::u16string();
}

// The inside of "url(...)", without the quotes that may follow "url(".
std::u16string addressText(const std::u16string& token) {
  // Five units are "url(" and ")" with nothing between. "url(a.css)" has 10, so substr(4, 5) gives
  // "a.css"; on a shorter token size() - 5 would wrap around.
  if (token.size() < 5) return {};
  std::u16string inner = token.substr(4, token.size() - 5);
  if (inner.size() >= 2 && (inner.front() == u'"' || inner.front() == u'\'')) return withoutQuotes(inner);
  return inner;
}

// What a string or "url(...)" token names, as @import and @namespace take
// either; nothing for any other token.
std::optional<std::u16string> writtenAddress(const CssToken& token) {
  if (token.kind == kCssString) return withoutQuotes(token.text);
  if (token.kind == kCssUri) return addressText(token.text);
  return std::nullopt;
}

// `first` owns the whole chain through the `next` links while `last` only points at its tail, so
// appending needs no walk. Both must start out null and be passed together.
void appendSimple(std::unique_ptr<ICssSimpleSelector>& first, ICssSimpleSelector*& last,
                  std::unique_ptr<ICssSimpleSelector> selector) {
  // Fetched before the move, which leaves `selector` empty.
  ICssSimpleSelector* raw = selector.get();
  if (last)
    last->next = std::move(selector);
  else
    first = std::move(selector);
  last = raw;
}

}  // namespace

// Outside selectors white space and comments mean nothing and are skipped;
// inside a selector white space is the descendant combinator, so
// `nextInSelector` keeps it.
void CCssParser::next() {
  do token_ = &scanner_->nextToken();
  while (token_->kind == kCssWhiteSpace || token_->kind == kCssComment);
}

void CCssParser::nextInSelector() {
  do token_ = &scanner_->nextToken();
  while (token_->kind == kCssComment);
}

// Adds the text before moving on, because token_ then stands for the next token. White space stays
// visible as a token, which is how readCompound sees where a compound ends.
void CCssParser::take() {
  accumulator_ += token_->text;
  nextInSelector();
}

void CCssParser::takeAndSkip() {
  accumulator_ += token_->text;
  next();
}

// Unlike next(), this stays put when the current token already means something, so it can follow
// nextInSelector() without losing a token.
void CCssParser::skipWhiteSpaceAndComments() {
  while (kind() == kCssWhiteSpace || kind() == kCssComment) token_ = &scanner_->nextToken();
}

void CCssParser::parseStyleSheet(const char16_t* text, size_t length) {
  scanner_ = std::make_unique<CCssScanner>(text, length);
  token_ = &scanner_->nextToken();
  // Prefixes belong to one sheet, so those bound by an earlier call must not resolve in this one.
  namespaces_.clear();
  handler_.startDocument();
  skipWhiteSpaceAndComments();
  parseSheet();
  handler_.endDocument();
  accumulator_.clear();
  scanner_.reset();
  // kind() reads through token_, so no reader may run again until a parse call has set up a new
  // scanner and its first token.
  token_ = nullptr;
}

void CCssParser::parseStyleDeclaration(const char16_t* text, size_t length) {
  scanner_ = std::make_unique<CCssScanner>(text, length);
  token_ = &scanner_->nextToken();
  skipWhiteSpaceAndComments();
  // A style attribute has no braces around it, so with `false` a "}" is stepped over and reading
  // goes on to the end of the text.
  parseDeclarations(false);
  accumulator_.clear();
  scanner_.reset();
  token_ = nullptr;
}

void CCssParser::parseSheet() {
  for (;;) {
    switch (kind()) {
      case kCssIdent:
      case kCssHash:
      case kCssDot:
      case kCssStar:
      case kCssLeftBracket:
        parseRuleSet(false);
        // Set even when parseRuleSet dropped the rule set, so one that could not be read also ends
        // the stretch in which @import and @namespace count. Rule sets inside @media do not set
        // it.
        ruleSetSeen_ = true;
        break;
      case kCssCdo:
      case kCssCdc:
      case kCssWhiteSpace:  // left by a rule that ends with a next-in-selector step
      case kCssComment:
        next();
        break;
      case kCssCharsetSym:
        next();
        if (kind() == kCssString) {
          next();
          if (kind() == kCssSemicolon) break;  // the ";" is skipped as a statement
        }
        skipStatement();
        break;
      case kCssFontFaceSym:
        next();
        // Sent before the "{" is checked, so an @font-face without a block still gives a start and
        // end pair, with no properties between them.
        handler_.startFontFace();
        if (kind() == kCssLeftBrace) {
          next();
          parseDeclarations(true);
        } else {
          skipStatement();
        }
        handler_.endFontFace();
        break;
      case kCssImportSym:
        parseImport();
        break;
      case kCssMediaSym:
        parseMedia();
        break;
      case kCssPageSym:
        parsePage();
        break;
      case kCssAtKeyword:
        // @namespace arrives as a general at-keyword and is told apart by its text, in any letter
        // case. After the first rule set it is skipped like an unknown one.
        if (lumeno::equalsIgnoreCase(token_->text, u"@namespace") && !ruleSetSeen_)
          parseNamespace();
        else
          skipStatement();
        break;
      case kCssEnd:
        return;
      default:
        skipStatement();
        break;
    }
  }
}

void CCssParser::parseRuleSet(bool nested) {
  // The whole list is read before any event is sent, so a rule set that fails here leaves no trace
  // with the handler.
  std::unique_ptr<CCssSelectorList> list = readSelectorList();
  if (!list || kind() != kCssLeftBrace) {
    skipRuleSet(nested);
    return;
  }
  next();
  handler_.startSelector(*list);
  // Comes back past the closing "}" or at the end of the input; either way endSelector follows
  // with the same list object.
  parseDeclarations(true);
  handler_.endSelector(*list);
}

std::unique_ptr<CCssSelectorList> CCssParser::readSelectorList() {
  auto list = std::make_unique<CCssSelectorList>();
  std::unique_ptr<CCssSelector> selector = readSelector();
  if (!selector) return nullptr;
  list->add(std::move(selector));
  while (kind() == kCssComma) {
    // next(), not nextInSelector(): readCompound has to start on a token that means something,
    // since white space there would end the compound at once and fail the list.
    next();
    selector = readSelector();
    if (!selector) return nullptr;
    list->add(std::move(selector));
  }
  // A selector list that runs into the end of the input has no block.
  if (kind() == kCssEnd) return nullptr;
  return list;
}

// Stores the compounds from left to right, each with the combinator that ties it to the one
// before. "p > em b" gives p with kCombinatorFirst, em with kCombinatorChild and b with
// kCombinatorDescendant. No token is needed for the last: readCompound has skipped the white
// space, so a token here that can start a compound means that white space stood before it.
std::unique_ptr<CCssSelector> CCssParser::readSelector() {
  auto selector = std::make_unique<CCssSelector>();
  std::unique_ptr<ICssSimpleSelector> compound = readCompound();
  if (!compound) return nullptr;
  selector->compounds.push_back({kCombinatorFirst, std::move(compound)});
  for (;;) {
    switch (kind()) {
      case kCssPlus:
      case kCssTilde:
      case kCssGreater: {
        const int combinator = kind() == kCssPlus    ? kCombinatorAdjacent
                               : kind() == kCssTilde ? kCombinatorSibling
                                                     : kCombinatorChild;
        next();
        compound = readCompound();
        if (!compound) return nullptr;
        selector->compounds.push_back({combinator, std::move(compound)});
        break;
      }
      case kCssEnd:
      case kCssCdo:
      case kCssCdc:
        return nullptr;
      case kCssIdent:
      case kCssHash:
      case kCssLeftBracket:
      case kCssDot:
      case kCssColon:
      case kCssStar:
        compound = readCompound();
        if (!compound) return nullptr;
        selector->compounds.push_back({kCombinatorDescendant, std::move(compound)});
        break;
      default:
        // Any other token merely ends the selector; whether it is a fitting "," or "{" is for the
        // callers to check.
        return selector;
    }
  }
}

// A "*" that starts a round becomes a type selector named "*" (so the rule
// is filed under the key "*"); one met later in a round is a universal
// selector, which gives a key the cascade never asks for.
std::unique_ptr<ICssSimpleSelector> CCssParser::readCompound() {
  std::unique_ptr<ICssSimpleSelector> first;
  ICssSimpleSelector* last = nullptr;
  // Each round starts with accumulator_ empty and reads an optional name, then one more part.
  // "p.note#x" takes p and .note in the first round, #x in the second, and leaves through the
  // default case in the third.
  for (;;) {
    if (kind() == kCssIdent || kind() == kCssStar) {
      take();
      appendSimple(first, last, std::make_unique<CCssTypeSelector>(accumulator_));
      accumulator_.clear();
    }
    switch (kind()) {
      case kCssIdent:
        take();
        appendSimple(first, last, std::make_unique<CCssTypeSelector>(accumulator_));
        break;
      case kCssHash:
        take();
        appendSimple(first, last, std::make_unique<CCssIdSelector>(accumulator_.substr(1)));
        break;
      case kCssDot:
        nextInSelector();
        take();
        appendSimple(first, last, std::make_unique<CCssClassSelector>(accumulator_));
        break;
      case kCssLeftBracket: {
        std::unique_ptr<ICssSimpleSelector> attribute = readAttributeSelector();
        if (!attribute) return nullptr;
        appendSimple(first, last, std::move(attribute));
        break;
      }
      case kCssColon: {
        std::unique_ptr<ICssSimpleSelector> pseudo = readPseudoClass();
        if (!pseudo) return nullptr;
        appendSimple(first, last, std::move(pseudo));
        break;
      }
      case kCssStar:
        appendSimple(first, last, std::make_unique<CCssUniversalSelector>());
        nextInSelector();
        break;
      case kCssCdo:
      case kCssCdc:
      case kCssEnd:
        accumulator_.clear();
        return nullptr;
      default:
        accumulator_.clear();
        // Skipping here lets readSelector see at once whether a combinator follows. `first` is
        // null when nothing was read, as with a leading ">", and the caller takes that as failure.
        skipWhiteSpaceAndComments();
        return first;
    }
    accumulator_.clear();
  }
}

// "[name op value]", the name perhaps after "prefix|", "*|" or "|".  A
// prefix no @namespace of the sheet declared spoils the selector.
std::unique_ptr<ICssSimpleSelector> CCssParser::readAttributeSelector() {
  next();
  std::u16string prefix, name;
  bool prefixed = kind() == kCssVerticalBar;
  if (prefixed) next();
  if (kind() != kCssIdent && kind() != kCssStar) return nullptr;
  name = token_->text;
  next();
  // Only now is it clear whether the first name was a prefix. In "[svg|href]" `name` holds "svg"
  // until the "|" turns up, then moves to `prefix` and "href" takes its place. "|=" is a token
  // kind of its own, so "[lang|=en]" keeps the name "lang" and gets operator 3.
  if (!prefixed && kind() == kCssVerticalBar) {
    next();
    if (kind() != kCssIdent) return nullptr;
    prefix = std::move(name);
    name = token_->text;
    next();
  }
  std::u16string uri;
  // No prefix, a bare "|" and "*|" need no lookup and leave `uri` empty.
  if (!prefix.empty() && prefix != u"*") {
    auto declared = namespaces_.find(prefix);
    if (declared == namespaces_.end()) return nullptr;
    uri = declared->second;
  }
  // "[name]" with no operator tests only that the attribute is there.
  const int op = attributeOperator(kind());
  std::u16string value;
  if (op != 0) {
    next();
    if (kind() == kCssIdent)
      value = token_->text;
    else if (kind() == kCssString)
      value = withoutQuotes(token_->text);
    else
      return nullptr;
    takeAndSkip();
  }
  accumulator_.clear();
  if (kind() != kCssRightBracket) return nullptr;
  // White space after "]" must stay visible: "[x].a" is one compound, "[x] .a" is two.
  nextInSelector();
  auto attribute = std::make_unique<CCssAttributeSelector>(op, std::move(name), std::move(value));
  attribute->namespacePrefix = std::move(prefix);
  attribute->namespaceUri = std::move(uri);
  return attribute;
}

// The text passed on keeps its colons and, for a function, its arguments up to the first ")", so
// "::before" arrives whole. When the input ends inside the arguments a selector is still made
// here, but readCompound then meets kCssEnd and drops it.
std::unique_ptr<ICssSimpleSelector> CCssParser::readPseudoClass() {
  take();
  if (kind() == kCssColon) take();
  if (kind() == kCssIdent) {
    take();
  } else if (kind() == kCssFunction) {
    while (kind() != kCssEnd) {
      bool closing = kind() == kCssRightParen;
      take();
      if (closing) break;
    }
  } else {
    accumulator_.clear();
    return nullptr;
  }
  auto pseudo = std::make_unique<CPseudoClassSelector>(accumulator_);
  accumulator_.clear();
  return pseudo;
}

// Expects token_ just past the "{", or on the first token of a style attribute. At the end of the
// input the loop simply stops, and the callers still send their end events.
void CCssParser::parseDeclarations(bool inBlock) {
  while (kind() != kCssEnd) {
    if (kind() == kCssRightBrace) {
      next();
      if (inBlock) return;
      continue;
    }
    if (kind() == kCssIdent) {
      // The entry lives in the static property index, so it stays valid once next() has moved off
      // the name.
      const CssPropertyEntry* entry = findCssProperty(token_->text);
      if (entry) {
        next();
        if (kind() == kCssColon) {
          next();
          std::unique_ptr<ICssLexicalUnit> value = readValue();
          if (value) {
            if (kind() == kCssSemicolon) next();
            bool important = false;
            // A value that stops at "!important" leaves the ";" behind it unread; the next round
            // finds no declaration there and steps over it.
            if (kind() == kCssImportant) {
              next();
              important = true;
            }
            handler_.property(*entry, *value, important);
            continue;
          }
        }
      }
    }
    // An unknown property or a value that did not parse: skip this one
    // declaration, up to its ";" or the block's "}".
    while (kind() != kCssEnd && kind() != kCssSemicolon && !(inBlock && kind() == kCssRightBrace)) next();
    if (kind() == kCssSemicolon) next();
  }
}

// Each new unit is handed the chain read so far, so the result is the last unit, not the first.
// "Arial, serif" returns the unit for serif, made after the comma's operator unit, which was made
// after the one for Arial.
std::unique_ptr<ICssLexicalUnit> CCssParser::readValue() {
  std::unique_ptr<ICssLexicalUnit> value;
  bool read = false;
  value = readTerm(value, read);
  if (!read) return nullptr;
  for (;;) {
    switch (kind()) {
      case kCssSemicolon:
        next();
        return value;
      case kCssRightBrace:
      case kCssImportant:
      case kCssEnd:
        return value;
      case kCssSlash:
      case kCssComma:
        value = std::make_unique<COperatorLexicalUnit>(kind(), token_->text, std::move(value));
        next();
        break;
      default:
        // A token that is no term spoils the whole value.
        value = readTerm(value, read);
        if (!read) return nullptr;
        break;
    }
  }
}

// Reads one term after `predecessor`; `read` tells whether one was made (the
// predecessor chain is returned unchanged inside the result either way).
std::unique_ptr<ICssLexicalUnit> CCssParser::readTerm(std::unique_ptr<ICssLexicalUnit>& predecessor, bool& read) {
  read = true;
  std::unique_ptr<ICssLexicalUnit> unit;
  int k = kind();
  // Refers to the current token's text, so a unit has to be built before next() moves on.
  const std::u16string& text = token_->text;
  if (k == kCssIdent) {
    unit = std::make_unique<CIdentLexcialUnit>(k, text, std::move(predecessor));
  } else if (k == kCssString) {
    unit = std::make_unique<CStringLexcialUnit>(k, withoutQuotes(text), std::move(predecessor));
  } else if (k == kCssHash || k == kCssUnicodeRange) {
    unit = std::make_unique<CStringLexcialUnit>(k, text, std::move(predecessor));
  } else if (k == kCssPercentage) {
    unit = std::make_unique<CPercentageLexicalUnit>(k, text, std::move(predecessor));
  } else if (k == kCssDimension || isCssUnitKind(k)) {
    unit = std::make_unique<CDimensionLexicalUnit>(k, text, std::move(predecessor));
  } else if (k == kCssUri) {
    unit = std::make_unique<CStringLexcialUnit>(k, addressText(text), std::move(predecessor));
  } else if (k == kCssFunction) {
    // Words of an argument keep one space between them ("to right",
    // "#FF0000 50%"): without it "#FF0000 50%" would read as one colour.
    bool spaced = false;
    while (kind() != kCssRightParen) {
      if (kind() == kCssEnd) {
        accumulator_.clear();
        read = false;
        return std::move(predecessor);
      }
      // "linear-gradient(to right, #FF0000 50%)" becomes "linear-gradient(to right,#FF0000 50%)":
      // white space after "(" or "," and before a comma is dropped, and any other run of it
      // shrinks to one space.
      if (spaced && accumulator_.back() != u'(' && accumulator_.back() != u',' && kind() != kCssComma)
        accumulator_ += u' ';
      accumulator_ += token_->text;
      spaced = false;
      do {
        token_ = &scanner_->nextToken();
        spaced = spaced || kind() == kCssWhiteSpace;
      } while (kind() == kCssWhiteSpace || kind() == kCssComment);
    }
    accumulator_ += u')';
    unit = std::make_unique<CStringLexcialUnit>(kCssFunction, accumulator_, std::move(predecessor));
    accumulator_.clear();
  } else if (k == kCssInteger) {
    unit = std::make_unique<CIntLexicalUnit>(k, text, std::move(predecessor));
  } else if (k == kCssReal) {
    unit = std::make_unique<CFloatLexicalUnit>(k, text, std::move(predecessor));
  } else {
    read = false;
    next();
    return std::move(predecessor);
  }
  next();
  return unit;
}

void CCssParser::parseImport() {
  if (ruleSetSeen_) {
    skipStatement();
    return;
  }
  next();
  std::optional<std::u16string> address = writtenAddress(*token_);
  if (!address) {
    skipStatement();
    return;
  }
  // The address waits here while the medium is read, which readMediaList leaves untouched. Each
  // way out below has to empty it, or it would run into the text of the next selector.
  accumulator_ = std::move(*address);
  nextInSelector();
  skipWhiteSpaceAndComments();
  std::unique_ptr<CCssMediaList> media;
  // Any identifier is accepted as the medium here, without asking isMediumName as parseMedia does;
  // with none, the import counts for "all".
  if (kind() == kCssIdent) {
    media = readMediaList();
    if (!media) {
      accumulator_.clear();
      return;
    }
  } else {
    media = std::make_unique<CCssMediaList>();
    media->add(u"all");
  }
  if (kind() == kCssSemicolon) {
    nextInSelector();
    std::u16string address = std::move(accumulator_);
    accumulator_.clear();
    handler_.importStyle(address, *media, std::u16string());
  } else {
    accumulator_.clear();
    skipStatement();
  }
}

// Expects token_ on the medium's name. A comma announces a second medium, and the whole statement
// is then skipped here, so on null a caller must just return: another skip would swallow the
// statement after it.
std::unique_ptr<CCssMediaList> CCssParser::readMediaList() {
  auto list = std::make_unique<CCssMediaList>();
  list->add(token_->text);
  next();
  if (kind() == kCssComma) {
    skipStatement();
    return nullptr;
  }
  return list;
}

void CCssParser::parseMedia() {
  next();
  if (kind() != kCssIdent || !isMediumName(token_->text)) {
    // Drops the block with all its rule sets, as the skip counts nested braces.
    skipStatement();
    return;
  }
  std::unique_ptr<CCssMediaList> media = readMediaList();
  if (!media) return;
  handler_.startMedia(*media);
  if (kind() != kCssLeftBrace) {
    skipStatement();
    return;
  }
  // skipRuleSet(true) stops at the block's own "}", so a dropped last rule set does not carry the
  // loop into the rules after the block.
  next();
  while (kind() != kCssRightBrace && kind() != kCssEnd) parseRuleSet(true);
  if (kind() == kCssRightBrace) next();
  handler_.endMedia(*media);
}

// "@namespace prefix 'uri';" binds the prefix for this sheet's selectors; a
// later declaration of the prefix replaces an earlier one.  The default
// namespace ("@namespace 'uri';") would only restrict type selectors, and
// every element the engine makes is an XHTML one, so it is read and left.
void CCssParser::parseNamespace() {
  next();
  std::u16string prefix;
  if (kind() == kCssIdent) {
    prefix = token_->text;
    next();
  }
  std::optional<std::u16string> uri = writtenAddress(*token_);
  if (!uri) {
    skipStatement();
    return;
  }
  next();
  // Nothing is bound until the ";" is seen, so a broken declaration leaves an earlier binding of
  // the prefix in place.
  if (kind() != kCssSemicolon) {
    skipStatement();
    return;
  }
  next();
  if (!prefix.empty()) namespaces_[prefix] = std::move(*uri);
}

// A page name is required: "@page toc:first {" gives "toc" and "first", while "@page {" is skipped
// along with its block. startPage is sent only after the "{" has been seen, so an endPage always
// follows it.
void CCssParser::parsePage() {
  next();
  if (kind() != kCssIdent) {
    skipStatement();
    return;
  }
  std::u16string name = token_->text;
  std::u16string pseudo;
  next();
  if (kind() == kCssColon) {
    next();
    if (kind() != kCssIdent) {
      skipStatement();
      return;
    }
    pseudo = token_->text;
    next();
  }
  if (kind() != kCssLeftBrace) {
    skipStatement();
    return;
  }
  next();
  handler_.startPage(name, pseudo);
  parseDeclarations(true);
  handler_.endPage(name, pseudo);
}

// A rule set the engine cannot read is dropped up to the end of its block,
// and no further; inside an @media block the block's "}" stops the skip.
void CCssParser::skipRuleSet(bool nested) {
  while (kind() != kCssEnd && kind() != kCssLeftBrace && !(nested && kind() == kCssRightBrace)) next();
  if (kind() == kCssLeftBrace) skipToEndOfBlock();
}

// Ends after the first ";" or, if a "{" comes sooner, after the block it opens, which covers
// at-rules of both shapes.
void CCssParser::skipStatement() {
  while (kind() != kCssEnd && kind() != kCssSemicolon && kind() != kCssLeftBrace) next();
  if (kind() == kCssSemicolon)
    next();
  else if (kind() == kCssLeftBrace)
    skipToEndOfBlock();
}

// Expects token_ on the opening "{", which is the 1 that `depth` starts with. Over "{a{b}c}" it
// goes 1, 2, 1, 0; stopping at the first "}" would leave "c}" to be read as a rule. If the input
// ends first, token_ stays on kCssEnd, which ends the callers' loops too.
void CCssParser::skipToEndOfBlock() {
  int depth = 1;
  for (;;) {
    next();
    if (kind() == kCssEnd) return;
    if (kind() == kCssLeftBrace) ++depth;
    if (kind() == kCssRightBrace && --depth == 0) {
      next();
      return;
    }
  }
}

}  // namespace Qorin
