// Rule records from CSS events, and the decoding of style-sheet bytes.
// Media are not evaluated: the rule sets of an @media block, print
// included, are taken like any other, and @page declarations are ignored.
#include "corvel_parser.h"

#include <algorithm>

#include "corvel/render_document.h"
#include "corvel/render_services.h"
#include "css_parser.h"
#include "css_scanner.h"
#include "encoding/hangul_encoding.h"
#include "platform/text.h"

namespace Qorin {
namespace {

const ICssLexicalUnit& firstUnit(const ICssLexicalUnit& last) {
  const ICssLexicalUnit* unit = &last;
  while (unit->predecessor) unit = unit->predecessor.get();
  return *unit;
}

// The ranges of a unicode-range descriptor ("U+0-7F, U+4??", a wildcard
// standing for its lowest and highest digit), in the order written; a term
// that is no range, runs backwards or lies past U+10FFFF is left out.
std::vector<std::pair<char32_t, char32_t>> unicodeRanges(const ICssLexicalUnit& last) {
  const auto hexValue = [](std::u16string_view digits, char16_t wildcard) {
    char32_t value = 0;
    for (char16_t digit : digits) {
      const char16_t d = digit == u'?' ? wildcard : digit;
      const int nibble = d <= u'9' ? d - u'0' : (d | 0x20) - u'a' + 10;
      value = value * 16 + char32_t(nibble);
    }
    return value;
  };
  std::vector<std::pair<char32_t, char32_t>> ranges;
  for (const ICssLexicalUnit* unit = &last; unit; unit = unit->predecessor.get()) {
    if (unit->kind != kCssUnicodeRange || unit->text().size() < 3) continue;
    const std::u16string_view digits = std::u16string_view(unit->text()).substr(2);
    const size_t dash = digits.find(u'-');
    const std::u16string_view first = digits.substr(0, dash);
    const std::u16string_view rest = dash == std::u16string_view::npos ? first : digits.substr(dash + 1);
    const char32_t low = hexValue(first, u'0'), high = hexValue(rest, u'F');
    if (low <= high && low <= 0x10FFFF) ranges.emplace_back(low, std::min<char32_t>(high, 0x10FFFF));
  }
  std::reverse(ranges.begin(), ranges.end());
  return ranges;
}

// A face's font-weight descriptor: a keyword or the first number of a range.
int32_t faceWeight(const std::u16string& text) {
  if (lumeno::equalsIgnoreCase(text, u"bold") || lumeno::equalsIgnoreCase(text, u"bolder")) return 700;
  int32_t weight = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9' || weight > 1000) break;
    weight = weight * 10 + (c - u'0');
  }
  return weight > 0 ? std::min(weight, 1000) : 400;
}

std::u16string_view operatorText(int op) {
  static constexpr std::u16string_view kOperators[] = {u"", u"=", u"~=", u"|=", u"^=", u"$=", u"*="};
  return op >= 0 && op <= 6 ? kOperators[op] : u"";
}

// The compound written back without separators, its attribute selectors
// with their namespaces rather than the sheet's prefixes.  All compounds run
// together are the rule's identity: a later rule with the same text is
// merged into the first instead of added.
std::u16string writtenCompound(const ICssSimpleSelector* first) {
  std::u16string text;
  for (const ICssSimpleSelector* s = first; s; s = s->next.get()) {
    switch (s->kind) {
      case kSelectorType:
        text += static_cast<const CCssTypeSelector*>(s)->name;
        break;
      case kSelectorUniversal:
        text += u'*';
        break;
      case kSelectorClass:
        text += u'.' + static_cast<const CCssClassSelector*>(s)->name;
        break;
      case kSelectorId:
        text += u'#' + static_cast<const CCssIdSelector*>(s)->id;
        break;
      case kSelectorAttribute: {
        const auto* a = static_cast<const CCssAttributeSelector*>(s);
        text += u'[';
        if (a->namespacePrefix == u"*") text += u"*|";
        if (!a->namespaceUri.empty()) text += a->namespaceUri + u'|';
        text += a->name;
        text += operatorText(a->op);
        text += a->value + u']';
        break;
      }
      case kSelectorPseudoClass:
        text += static_cast<const CPseudoClassSelector*>(s)->text;
        break;
    }
  }
  return text;
}

// A `content` value written so its strings stay strings: each in double
// quotes with "\" before a quote or backslash in it (the scanner has read
// its escapes), the other terms as they are.
std::u16string contentValueText(const ICssLexicalUnit& last) {
  std::vector<const ICssLexicalUnit*> units;
  for (const ICssLexicalUnit* unit = &last; unit; unit = unit->predecessor.get()) units.push_back(unit);
  std::u16string text;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (!text.empty()) text += u' ';
    if ((*it)->kind != kCssString) {
      text += (*it)->text();
      continue;
    }
    text += u'"';
    for (char16_t c : (*it)->text()) {
      if (c == u'"' || c == u'\\') text += u'\\';
      text += c;
    }
    text += u'"';
  }
  return text;
}

}  // namespace

std::u16string compoundText(const ICssSimpleSelector* first) { return writtenCompound(first); }

// The key a rule is filed under is what an element's keys can name of its
// last compound: the element name, then its first class or else its id,
// then its pseudo-classes and pseudo-element.  Its further classes, an id
// beside a class and the attribute selectors are tested once the key found
// the rule; a "*" beside a class or id adds nothing to them, and a compound
// of attribute selectors alone is filed under "*".
std::u16string compoundKey(const ICssSimpleSelector* first) {
  std::u16string name, firstClass, id, pseudo;
  for (const ICssSimpleSelector* s = first; s; s = s->next.get()) {
    if (s->kind == kSelectorType) name = static_cast<const CCssTypeSelector*>(s)->name;
    if (s->kind == kSelectorUniversal) name.assign(1, u'*');
    if (s->kind == kSelectorClass && firstClass.empty())
      firstClass = u'.' + static_cast<const CCssClassSelector*>(s)->name;
    if (s->kind == kSelectorId) id = u'#' + static_cast<const CCssIdSelector*>(s)->id;
    if (s->kind == kSelectorPseudoClass) pseudo += static_cast<const CPseudoClassSelector*>(s)->text;
  }
  const std::u16string& named = firstClass.empty() ? id : firstClass;
  std::u16string key = name == u"*" && !named.empty() ? named : name + named;
  key += pseudo;
  return key.empty() ? u"*" : key;
}

SelectorPart compoundPart(const ICssSimpleSelector* first) {
  SelectorPart part;
  for (const ICssSimpleSelector* s = first; s; s = s->next.get()) {
    if (s->kind == kSelectorType) part.tag = static_cast<const CCssTypeSelector*>(s)->name;
    if (s->kind == kSelectorUniversal) part.tag.assign(1, u'*');
    if (s->kind == kSelectorId) part.id = static_cast<const CCssIdSelector*>(s)->id;
    if (s->kind == kSelectorClass) part.classes.push_back(static_cast<const CCssClassSelector*>(s)->name);
    if (s->kind == kSelectorAttribute) {
      const auto* a = static_cast<const CCssAttributeSelector*>(s);
      part.attributes.push_back(
          {a->op, a->namespacePrefix == u"*", a->namespaceUri, lumeno::asciiLowered(a->name), a->value});
    }
  }
  // A class written again in one compound asks nothing more: it is looked
  // up once.
  std::sort(part.classes.begin(), part.classes.end());
  part.classes.erase(std::unique(part.classes.begin(), part.classes.end()), part.classes.end());
  return part;
}

CCorvelParser::CCorvelParser(IRenderServices& services, RuleStore& store) : services_(services), store_(store) {}

void CCorvelParser::startFontFace() {
  inRule_ = true;
  inFontFace_ = true;
}

void CCorvelParser::endFontFace() {
  if (!fontFace_.family.empty() && !fontFace_.source.empty()) services_.loadFontFace(store_.folder(), fontFace_);
  fontFace_ = FontFaceRule{};
  inFontFace_ = false;
}

void CCorvelParser::importStyle(const std::u16string& address, const ICssMediaList&, const std::u16string&) {
  if (address.empty()) return;
  if (RuleStore* imported = services_.loadStyleSheet(store_.folder(), address)) store_.importStore(*imported);
}

void CCorvelParser::startSelector(const ICssSelectorList&) {
  inRule_ = true;
  declarations_ = std::make_shared<RuleRecord::Declarations>();
}

size_t CCorvelParser::HashDeclared::operator()(const Declared& declared) const {
  const std::hash<std::u16string> hash;
  size_t combined = 0;
  for (const auto& [name, value] : declared->declarations()) combined = (combined * 31 + hash(name)) * 31 + hash(value);
  return combined;
}

void CCorvelParser::endSelector(const ICssSelectorList& selectors) {
  if (!declarations_) return;
  // Every selector of the list shares the one list of declarations.
  Declared declarations = std::make_shared<const RuleRecord::DeclaredStyle>(std::move(*declarations_));
  declarations_.reset();
  declarations = *declared_.insert(std::move(declarations)).first;
  for (size_t i = 0; i < selectors.count(); ++i) {
    const CCssSelector& selector = selectors.item(i);
    if (selector.compounds.empty() || selector.compounds.size() > kMaxSelectorCompounds) continue;
    std::u16string selectorText;
    std::vector<SelectorPart> parts;
    for (const CCssCombinator& compound : selector.compounds) {
      parts.push_back(compoundPart(compound.first.get()));
      // "p + p", "p ~ p" and "p > p" are rules of their own beside "p p".
      if (compound.kind == kCombinatorAdjacent) {
        parts.back().joint = SelectorJoint::kAdjacentSibling;
        selectorText += u'+';
      } else if (compound.kind == kCombinatorSibling) {
        parts.back().joint = SelectorJoint::kLaterSibling;
        selectorText += u'~';
      } else if (compound.kind == kCombinatorChild) {
        parts.back().joint = SelectorJoint::kChild;
        selectorText += u'>';
      }
      selectorText += compoundText(compound.first.get());
    }
    store_.addRule(compoundKey(selector.compounds.back().first.get()),
                   std::make_shared<RuleRecord>(std::move(selectorText), std::move(parts), declarations));
  }
}

void CCorvelParser::property(const CssPropertyEntry& entry, const ICssLexicalUnit& value, bool important) {
  if (!inRule_) return;
  // Only the first term counts: the first family name, and the first
  // source of a src list (its url).
  if (inFontFace_) {
    if (entry.id == kCssPropertyFontFamily) fontFace_.family = firstUnit(value).text();
    if (entry.id == kCssPropertySrc) fontFace_.source = firstUnit(value).text();
    if (entry.name == u"unicode-range") fontFace_.ranges = unicodeRanges(value);
    if (entry.name == u"font-weight") fontFace_.weight = faceWeight(firstUnit(value).text());
    if (entry.name == u"font-style")
      fontFace_.italic = lumeno::equalsIgnoreCase(firstUnit(value).text(), u"italic") ||
                         lumeno::equalsIgnoreCase(firstUnit(value).text(), u"oblique");
    return;
  }
  if (declarations_)
    declarations_->emplace_back(entry.name,
                                entry.name == u"content" ? contentValueText(value) : cssValueText(&value, important));
}

void parseStyleSheetBytes(RuleStore& store, IRenderServices& services) {
  std::u16string text;
  if (store.fromText())
    text.assign(store.text(), store.textLength());
  else
    text = decodeToUtf16(store.bytes(), store.byteCount(), TextKind::Css).text;
  CCorvelParser handler(services, store);
  CCssParser parser(handler);
  parser.parseStyleSheet(text.c_str(), text.size());
  // The bytes are the host's and the text the document's: neither outlives
  // this call, while the store is kept for the render object's life.
  store.forgetSource();
}

}  // namespace Qorin
