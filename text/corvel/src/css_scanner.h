// The CSS scanner: cuts CSS text (UTF-16, in memory) into numbered tokens
// for the CSS parser.  The kind numbers are part of the parser's interface
// and are kept by the lexical units, so they never change.  The scanner never
// fails: what it cannot form into a token becomes a token of kind 0.
//
// Guarantees the parser's loops rely on:
// - Each token before the end consumes at least one character, so a parser
//   that skips unwanted tokens always reaches the end.  A zero character
//   ends the input for good: from there on every token is the end token.
// - Nothing is read beyond the given length; an unterminated string,
//   comment or address just becomes one invalid token up to the end.
// - Token texts are the characters as written, except that escapes are
//   decoded (a hexadecimal escape to one UTF-16 unit, its value modulo
//   65,536) and white space around a url( ) address is left out.
// - Keywords are matched without regard to case and without checking where
//   the name ends: "@mediax" is "@media" followed by the identifier "x",
//   and "10pxx" is a dimension of unknown unit.
#pragma once

#include <cstddef>
#include <string>

namespace Qorin {

enum CssTokenKind : int {
  kCssEnd = -1,
  kCssInvalid = 0,
  kCssIdent = 1,
  kCssAtKeyword = 2,
  kCssString = 3,
  kCssHash = 4,
  kCssPercentage = 5,
  kCssDimension = 6,
  kCssUri = 7,
  kCssUnicodeRange = 8,
  kCssCdo = 9,   // "<!--"
  kCssCdc = 10,  // "-->"
  kCssSemicolon = 11,
  kCssLeftBrace = 12,
  kCssRightBrace = 13,
  kCssLeftParen = 14,
  kCssRightParen = 15,
  kCssLeftBracket = 16,
  kCssRightBracket = 17,
  kCssWhiteSpace = 18,
  kCssComment = 19,
  kCssCharsetSym = 20,
  kCssFontFaceSym = 21,
  kCssImportSym = 22,
  kCssMediaSym = 23,
  kCssPageSym = 24,
  kCssFunction = 25,
  kCssIncludes = 26,   // "~="
  kCssDashMatch = 27,  // "|="
  kCssPrefixMatch = 28,
  kCssSuffixMatch = 29,
  kCssSubstringMatch = 30,
  kCssEquals = 32,
  kCssDollar = 33,
  kCssImportant = 34,
  kCssDot = 36,
  kCssSlash = 37,
  kCssComma = 38,
  kCssColon = 39,
  kCssPlus = 40,
  kCssMinus = 41,
  kCssCaret = 42,
  kCssLess = 43,
  kCssGreater = 44,
  kCssStar = 46,
  kCssBackquote = 47,
  kCssTilde = 48,        // "~", the general sibling combinator
  kCssVerticalBar = 49,  // "|", between a namespace prefix and a name
  kCssInteger = 52,
  kCssReal = 53,
  kCssCm = 101,
  kCssDeg = 102,
  kCssEm = 103,
  kCssEx = 104,
  kCssGrad = 105,
  kCssHz = 106,
  kCssIn = 107,
  kCssKhz = 108,
  kCssMm = 109,
  kCssMs = 110,
  kCssPc = 111,
  kCssPt = 112,
  kCssPx = 113,
  kCssRad = 114,
  kCssS = 115,
};

constexpr bool isCssUnitKind(int kind) { return kind >= kCssCm && kind <= kCssS; }

struct CssToken {
  int kind = kCssInvalid;
  std::u16string text;
};

class CCssScanner {
 public:
  // Scans `length` characters of `text`; a zero character ends the input early.
  CCssScanner(const char16_t* text, size_t length);

  // The next token; the reference stays valid until the next call.
  const CssToken& nextToken();

 private:
  void advance();
  void take();
  void scanToken();
  bool readStringBody(char16_t quote);
  void readNameChars();
  void readIdentifierRest();
  void readAddressChars();
  void readNumber();
  void readUnit();
  void readEscape();
  bool takeWordIgnoringCase(const char* word);

  const char16_t* text_;
  size_t end_;
  size_t position_ = 0;
  char16_t current_ = 0;
  CssToken token_;
};

}  // namespace Qorin
