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
  for (std::u16string_view token : tokensOf(value)) {
    size_t slash = token.find(u'/');
    // Before the size test, which "small" in it would otherwise match.
    if (lumeno::equalsIgnoreCase(token, u"small-caps")) {
      setFontVariant(font, token);
    } else if (slash != token.npos) {
      setFontSize(font, token.substr(0, slash));
      font.lineHeight = token.substr(slash + 1);
    } else if (containsAny(token, {u"%", u"em", u"pt", u"px", u"medium", u"small", u"large"})) {
      setFontSize(font, token);
    } else if (containsAny(token, {u"normal", u"bold", u"bolder", u"lighter"}) || isNumericWeight(token)) {
      setFontWeight(font, token);
    } else if (token.find(u"italic") != token.npos) {
      setFontStyle(font, token);
    } else {
      font.family += token;
    }
  }
}

}  // namespace Qorin
