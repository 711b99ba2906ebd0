// The CSS scanner's state machine: one pass, each character looked at once
// except the few re-read after a failed at-keyword match.
#include "css_scanner.h"

#include "platform/text.h"

namespace Qorin {
namespace {

bool isWhiteSpace(char16_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
using lumeno::isHexDigit;
bool isNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'\\' || c > 127;
}
bool isNameChar(char16_t c) { return isNameStart(c) || isDigit(c) || c == u'-'; }
char16_t lowered(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
// Characters that cannot follow "-" or "@" as the start of a name.
bool isNameBreaker(char16_t c) {
  return c < u'A' || c == u'[' || c == u']' || c == u'^' || c == u'`' || (c >= 123 && c <= 127);
}

struct Unit {
  const char* name;
  int kind;
};
constexpr Unit kUnits[] = {{"cm", kCssCm}, {"deg", kCssDeg}, {"em", kCssEm},   {"ex", kCssEx},   {"grad", kCssGrad},
                           {"hz", kCssHz}, {"in", kCssIn},   {"khz", kCssKhz}, {"mm", kCssMm},   {"ms", kCssMs},
                           {"pc", kCssPc}, {"pt", kCssPt},   {"px", kCssPx},   {"rad", kCssRad}, {"s", kCssS}};

}  // namespace

CCssScanner::CCssScanner(const char16_t* text, size_t length) : text_(text), end_(text ? length : 0) {
  token_.text.reserve(80);
  current_ = end_ > 0 ? text_[0] : 0;
}

void CCssScanner::advance() {
  if (position_ < end_) ++position_;
  current_ = position_ < end_ ? text_[position_] : 0;
}

void CCssScanner::take() {
  token_.text.push_back(current_);
  advance();
}

const CssToken& CCssScanner::nextToken() {
  token_.text.clear();
  token_.kind = kCssInvalid;
  if (position_ >= end_)
    token_.kind = kCssEnd;
  else
    scanToken();
  return token_;
}

void CCssScanner::scanToken() {
  char16_t c = current_;
  switch (c) {
    case 0:
      token_.kind = kCssEnd;
      return;
    case u'!': {
      // White space may stand between "!" and "important"; it is left out
      // of the token's text.
      take();
      while (isWhiteSpace(current_)) advance();
      token_.kind = takeWordIgnoringCase("important") ? kCssImportant : kCssInvalid;
      return;
    }
    case u'"':
    case u'\'':
      take();
      token_.kind = readStringBody(c) ? kCssString : kCssInvalid;
      return;
    case u'#':
      take();
      readNameChars();
      token_.kind = kCssHash;
      return;
    case u'$':
    case u'*':
    case u'^': {
      take();
      bool equals = current_ == u'=';
      if (equals) take();
      if (c == u'$') token_.kind = equals ? kCssSuffixMatch : kCssDollar;
      if (c == u'*') token_.kind = equals ? kCssSubstringMatch : kCssStar;
      if (c == u'^') token_.kind = equals ? kCssPrefixMatch : kCssCaret;
      return;
    }
    case u'|':
    case u'~':
      take();
      token_.kind = c == u'|' ? kCssVerticalBar : kCssTilde;
      if (current_ == u'=') {
        take();
        token_.kind = c == u'|' ? kCssDashMatch : kCssIncludes;
      }
      return;
    case u'%':
    case u'&':
    case u'?':
      take();
      return;
    case u'(':
      token_.kind = kCssLeftParen;
      take();
      return;
    case u')':
      token_.kind = kCssRightParen;
      take();
      return;
    case u'+':
      token_.kind = kCssPlus;
      take();
      return;
    case u',':
      token_.kind = kCssComma;
      take();
      return;
    case u':':
      token_.kind = kCssColon;
      take();
      return;
    case u';':
      token_.kind = kCssSemicolon;
      take();
      return;
    case u'=':
      token_.kind = kCssEquals;
      take();
      return;
    case u'>':
      token_.kind = kCssGreater;
      take();
      return;
    case u'[':
      token_.kind = kCssLeftBracket;
      take();
      return;
    case u']':
      token_.kind = kCssRightBracket;
      take();
      return;
    case u'`':
      token_.kind = kCssBackquote;
      take();
      return;
    case u'{':
      token_.kind = kCssLeftBrace;
      take();
      return;
    case u'}':
      token_.kind = kCssRightBrace;
      take();
      return;
    case u'-':
      take();
      if (current_ == u'-') {
        take();
        if (current_ == u'>') {
          take();
          token_.kind = kCssCdc;
        }
      } else if (isDigit(current_)) {
        readNumber();
      } else if (isNameBreaker(current_)) {
        token_.kind = kCssMinus;
      } else {
        take();  // as written: an escape is not decoded in this position
        readNameChars();
        token_.kind = kCssIdent;
      }
      return;
    case u'.':
      take();
      if (isDigit(current_)) {
        take();
        token_.kind = kCssReal;
        readNumber();
      } else {
        token_.kind = kCssDot;
      }
      return;
    case u'/':
      take();
      token_.kind = kCssSlash;
      if (current_ == u'*') {
        take();
        token_.kind = kCssInvalid;
        while (current_ != 0) {
          bool star = current_ == u'*';
          take();
          if (star && current_ == u'/') {
            take();
            token_.kind = kCssComment;
            break;
          }
        }
      }
      return;
    case u'<':
      take();
      token_.kind = kCssLess;
      if (current_ == u'!') {
        take();
        token_.kind = kCssInvalid;
        if (current_ == u'-') {
          take();
          if (current_ == u'-') {
            take();
            token_.kind = kCssCdo;
          }
        }
      }
      return;
    case u'@': {
      // The five at-rules the parser knows get kinds of their own.  The
      // first letter decides which one is tried, so "@cx" is an invalid
      // token (its statement is skipped) rather than an unknown at-keyword.
      take();
      static constexpr struct {
        char16_t first;
        const char* word;
        int kind;
      } kKeywords[] = {{u'c', "charset", kCssCharsetSym},
                       {u'f', "font-face", kCssFontFaceSym},
                       {u'i', "import", kCssImportSym},
                       {u'm', "media", kCssMediaSym},
                       {u'p', "page", kCssPageSym}};
      char16_t first = lowered(current_);
      for (const auto& keyword : kKeywords) {
        if (keyword.first == first) {
          token_.kind = takeWordIgnoringCase(keyword.word) ? keyword.kind : kCssInvalid;
          return;
        }
      }
      if (isNameBreaker(current_)) return;
      if (current_ == u'\\') {
        advance();
        readEscape();
      } else {
        take();
      }
      readNameChars();
      token_.kind = kCssAtKeyword;
      return;
    }
    default:
      break;
  }
  if (isWhiteSpace(c)) {
    while (isWhiteSpace(current_)) advance();
    token_.kind = kCssWhiteSpace;
    return;
  }
  if (isDigit(c)) {
    readNumber();
    return;
  }
  // "u" may start a unicode range or an address as well as an identifier.
  if (c == u'U' || c == u'u') {
    take();
    if (current_ == u'+') {
      take();
      int first = 0;
      while (first < 6 && (isHexDigit(current_) || current_ == u'?')) {
        take();
        ++first;
      }
      if (first >= 1 && current_ == u'-') {
        take();
        int second = 0;
        while (second < 6 && isHexDigit(current_)) {
          take();
          ++second;
        }
        token_.kind = second >= 1 ? kCssUnicodeRange : kCssInvalid;
      } else {
        token_.kind = first >= 1 ? kCssUnicodeRange : kCssInvalid;
      }
      return;
    }
    if (current_ == u'R' || current_ == u'r') {
      take();
      if (current_ == u'L' || current_ == u'l') {
        take();
        if (current_ != u'(') {
          readIdentifierRest();
          token_.kind = kCssIdent;
          return;
        }
        take();
        while (isWhiteSpace(current_)) advance();
        char16_t opening = current_;
        if (opening == 0) return;
        take();
        bool complete = true;
        if (opening == u'"' || opening == u'\'')
          complete = readStringBody(opening);
        else
          readAddressChars();
        while (isWhiteSpace(current_)) advance();
        if (complete && current_ == u')') {
          take();
          token_.kind = kCssUri;
        }
        return;
      }
    }
    readIdentifierRest();
    token_.kind = kCssIdent;
    if (current_ == u'(') {
      take();
      token_.kind = kCssFunction;
    }
    return;
  }
  if (isNameStart(c)) {
    readIdentifierRest();
    token_.kind = kCssIdent;
    if (current_ == u'(') {
      take();
      token_.kind = kCssFunction;
    }
    return;
  }
  // A control character or DEL: consumed as an invalid token.
  take();
}

bool CCssScanner::takeWordIgnoringCase(const char* word) {
  for (const char* w = word; *w; ++w) {
    if (current_ == 0 || lowered(current_) != char16_t(*w)) return false;
    take();
  }
  return true;
}

bool CCssScanner::readStringBody(char16_t quote) {
  while (current_ != 0) {
    if (current_ == quote) {
      take();
      return true;
    }
    if (current_ == u'\\') {
      advance();
      readEscape();
    } else {
      take();
    }
  }
  return false;
}

void CCssScanner::readNameChars() {
  while (isNameChar(current_)) {
    if (current_ == u'\\') {
      advance();
      readEscape();
    } else {
      take();
    }
  }
}

void CCssScanner::readIdentifierRest() {
  if (current_ == u'-') take();
  if (!isNameStart(current_)) return;
  if (current_ == u'\\') {
    advance();
    readEscape();
  } else {
    take();
  }
  readNameChars();
}

void CCssScanner::readAddressChars() {
  while (current_ > 32 && current_ != u'"' && current_ != u'\'' && current_ != u'(' && current_ != u')' &&
         current_ != 127) {
    if (current_ == u'\\') {
      advance();
      readEscape();
    } else {
      take();
    }
  }
}

void CCssScanner::readNumber() {
  if (token_.kind != kCssReal) {
    token_.kind = kCssInteger;
    while (isDigit(current_)) take();
    if (current_ == u'.') {
      take();
      if (!isDigit(current_)) {
        token_.kind = kCssInvalid;
        return;
      }
      take();
      token_.kind = kCssReal;
    }
  }
  if (token_.kind == kCssReal) {
    while (isDigit(current_)) take();
    if (current_ == u'.') {
      token_.kind = kCssInvalid;
      return;
    }
  }
  if (current_ == u'%') {
    take();
    token_.kind = kCssPercentage;
    return;
  }
  if (!isNameChar(current_)) return;
  readUnit();
}

// The unit letters are matched one at a time against the known units, so
// the scan stops at the first complete one ("m" may still become "mm" or
// "ms"); any name character after it makes the whole a dimension of
// unknown unit, which the length conversions read by its number only.
void CCssScanner::readUnit() {
  std::string letters;
  int kind = kCssDimension;
  for (;;) {
    if (current_ == 0 || current_ > 127) break;
    std::string candidate = letters + char(lowered(current_));
    bool prefix = false;
    for (const Unit& unit : kUnits)
      if (std::string_view(unit.name).starts_with(candidate)) prefix = true;
    if (!prefix) break;
    take();
    letters = candidate;
    for (const Unit& unit : kUnits)
      if (letters == unit.name) kind = unit.kind;
    if (kind != kCssDimension) break;
  }
  if (isNameChar(current_)) {
    readNameChars();
    kind = kCssDimension;
  }
  token_.kind = kind;
}

// Called after a backslash.  A line feed (or a carriage return and the
// character after it) continues the text; up to six hexadecimal digits make
// one unit, eating one white space after them, as CSS writes "\41 b" for
// "Ab"; any other character stands for itself.
void CCssScanner::readEscape() {
  if (current_ == u'\n') {
    advance();
    return;
  }
  if (current_ == u'\r') {
    advance();
    advance();
    return;
  }
  if (!isHexDigit(current_)) {
    if (current_ != 0) take();
    return;
  }
  for (;;) {
    unsigned value = 0;
    int count = 0;
    while (count < 6 && isHexDigit(current_)) {
      value = (value << 4) | unsigned(lumeno::hexDigitValue(current_));
      advance();
      ++count;
    }
    bool another = false;
    if (count < 6) {
      if (isWhiteSpace(current_)) {
        advance();
      } else if (current_ == u'\\') {
        advance();
        another = true;
      }
    }
    token_.text.push_back(char16_t(value & 0xFFFF));
    if (!another) return;
    if (!isHexDigit(current_)) {
      // The new escape is of another form.
      readEscape();
      return;
    }
  }
}

}  // namespace Qorin
