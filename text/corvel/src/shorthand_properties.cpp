// The shorthand properties: margin, padding, the border families, background
// and font, each working on the blank-separated tokens of its value text and
// storing through the single-property rules.  None resets what it does not
// set.
#include <vector>

#include "corvel/style_record.h"
#include "platform/text.h"

namespace Qorin {
namespace {

std::vector<std::u16string_view> tokensOf(std::u16string_view value) {
  std::vector<std::u16string_view> tokens;
  size_t i = 0;
  auto separator = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f'; };
  while (i < value.size()) {
    while (i < value.size() && separator(value[i])) ++i;
    size_t start = i;
    while (i < value.size() && !separator(value[i])) ++i;
    if (i > start) tokens.push_back(value.substr(start, i - start));
  }
  return tokens;
}

bool containsAny(std::u16string_view token, std::initializer_list<std::u16string_view> parts) {
  for (std::u16string_view part : parts)
    if (token.find(part) != token.npos) return true;
  return false;
}

bool isWhite(std::u16string_view token) { return lumeno::equalsIgnoreCase(token, u"white"); }

bool isOneOf(std::u16string_view token, std::initializer_list<std::u16string_view> words) {
  for (std::u16string_view word : words)
    if (lumeno::equalsIgnoreCase(token, word)) return true;
  return false;
}

// The words that may stand before the size in the font shorthand: a style,
// a variant, a weight or a width.
bool isFontKeyword(std::u16string_view token) {
  return isNumericWeight(token) ||
         isOneOf(token, {u"normal", u"italic", u"oblique", u"small-caps", u"bold", u"bolder", u"lighter",
                         u"ultra-condensed", u"extra-condensed", u"condensed", u"semi-condensed", u"semi-expanded",
                         u"expanded", u"extra-expanded", u"ultra-expanded"});
}

// "normal" stands for each part it may name; a width is not kept.
void applyFontKeyword(FontStyle& font, std::u16string_view token) {
  if (lumeno::equalsIgnoreCase(token, u"small-caps")) {
    setFontVariant(font, token);
  } else if (isOneOf(token, {u"italic", u"oblique"})) {
    setFontStyle(font, token);
  } else if (isNumericWeight(token) || isOneOf(token, {u"normal", u"bold", u"bolder", u"lighter"})) {
    setFontWeight(font, token);
  }
}

// A length, a percentage or a size keyword.
bool isFontSize(std::u16string_view token) {
  if (token.empty()) return false;
  if ((token[0] >= u'0' && token[0] <= u'9') || token[0] == u'.') return true;
  return isOneOf(token, {u"xx-small", u"x-small", u"small", u"medium", u"large", u"x-large", u"xx-large",
                         u"xxx-large", u"smaller", u"larger"});
}

}  // namespace

void applyFourSideShorthand(BoxStyle& box, FourSideProperty property, std::u16string_view value) {
  auto text = [&](BoxSide side) -> const std::u16string& {
    switch (property) {
      case FourSideProperty::Margin:
        return box.margin[side];
      case FourSideProperty::Padding:
        return box.padding[side];
      case FourSideProperty::BorderWidth:
        return box.border[side].widthText;
      case FourSideProperty::BorderStyle:
        return box.border[side].styleText;
      case FourSideProperty::BorderColor:
        break;
    }
    return box.border[side].colorText;
  };
  auto set = [&](BoxSide side, std::u16string_view token) {
    switch (property) {
      case FourSideProperty::Margin:
        setMargin(box, side, token);
        break;
      case FourSideProperty::Padding:
        setPadding(box, side, token);
        break;
      case FourSideProperty::BorderWidth:
        setBorderWidth(box, side, token);
        break;
      case FourSideProperty::BorderStyle:
        setBorderStyle(box, side, token);
        break;
      case FourSideProperty::BorderColor:
        setBorderColor(box, side, token);
        break;
    }
  };
  static constexpr BoxSide kWrittenOrder[] = {kSideTop, kSideRight, kSideBottom, kSideLeft};
  std::vector<std::u16string_view> tokens = tokensOf(value);
  for (size_t i = 0; i < tokens.size() && i < 4; ++i) set(kWrittenOrder[i], tokens[i]);
  auto copy = [&](BoxSide to, BoxSide from) {
    std::u16string source = text(from);
    set(to, source);
  };
  if (tokens.size() == 1) {
    copy(kSideRight, kSideTop);
    copy(kSideBottom, kSideTop);
    copy(kSideLeft, kSideTop);
  } else if (tokens.size() == 2) {
    copy(kSideBottom, kSideTop);
    copy(kSideLeft, kSideRight);
  } else if (tokens.size() == 3) {
    copy(kSideLeft, kSideRight);
  }
}

void applyBorderSideShorthand(BoxStyle& box, BoxSide side, std::u16string_view value) {
  BorderSide& border = box.border[side];
  bool styleGiven = false;
  for (std::u16string_view token : tokensOf(value)) {
    if (borderStyleCode(token) != -1) {
      setBorderStyle(box, side, token);
      styleGiven = true;
    } else if (!isWhite(token) && parseCssColor(token) != kNoColor) {
      setBorderColor(box, side, token);
    } else {
      setBorderWidth(box, side, token);
    }
  }
  if (styleGiven) {
    if (border.widthText.empty()) border.widthText = u"3px";
    if (border.colorText.empty()) {
      border.colorText = u"black";
      border.color = 0;
    }
  }
}

void applyBorderShorthand(BoxStyle& box, std::u16string_view value) {
  for (BoxSide side : {kSideTop, kSideRight, kSideBottom, kSideLeft}) applyBorderSideShorthand(box, side, value);
}

void applyBackgroundShorthand(BackgroundStyle& background, std::u16string_view value) {
  for (std::u16string_view token : tokensOf(value)) {
    if (containsAny(token, {u"url", u"repeat", u"scroll", u"fixed", u"%", u"top", u"bottom", u"left", u"right"}))
      continue;
    // "white" is never taken from the shorthand, so a book's white page does
    // not defeat the reader's own background.
    if (token.find(u'#') != token.npos || !isWhite(token)) setBackgroundColor(background, token);
  }
}

void applyFontShorthand(FontStyle& font, std::u16string_view value) {
  // "inherit", which stands alone, inherits every part.  The line height is
  // left to the ordinary inheritance, which takes the parent's text as
  // CSS inherits a number; the cascade resolves the rest.
  if (lumeno::equalsIgnoreCase(lumeno::trim(value), u"inherit")) {
    font.family = u"inherit";
    setFontSize(font, u"inherit");
    setFontWeight(font, u"inherit");
    setFontStyle(font, u"inherit");
    setFontVariant(font, u"inherit");
    return;
  }
  // Read in CSS's order: style, variant and weight in any order, the size,
  // "/" and the line height (the CSS parser hands the slash over as a token
  // of its own), then the families to the end.  A value without a size or
  // without a family is no font, and sets nothing.
  const std::vector<std::u16string_view> tokens = tokensOf(value);
  size_t at = 0;
  while (at < tokens.size() && isFontKeyword(tokens[at])) ++at;
  if (at == tokens.size()) return;
  std::u16string_view size = tokens[at++], lineHeight;
  if (size_t slash = size.find(u'/'); slash != size.npos) {
    lineHeight = size.substr(slash + 1);
    size = size.substr(0, slash);
    if (lineHeight.empty() && at < tokens.size()) lineHeight = tokens[at++];
  } else if (at < tokens.size() && tokens[at].starts_with(u'/')) {
    lineHeight = tokens[at++].substr(1);
    if (lineHeight.empty() && at < tokens.size()) lineHeight = tokens[at++];
  }
  if (!isFontSize(size) || at == tokens.size()) return;
  for (size_t i = 0; i < at && isFontKeyword(tokens[i]); ++i) applyFontKeyword(font, tokens[i]);
  setFontSize(font, size);
  if (!lineHeight.empty()) font.lineHeight = lineHeight;
  const std::u16string_view& first = tokens[at];
  font.family = value.substr(size_t(first.data() - value.data()));
}

}  // namespace Qorin
