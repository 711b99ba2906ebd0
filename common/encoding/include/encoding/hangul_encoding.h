// The text-encoding service of the book formats: which byte encoding a
// document, style sheet or package file is written in, and its text as
// UTF-16.
//
// Encoding codes: 1 the system code page (CP949), 2 UTF-8 after a byte-order
// mark, 3 UTF-8 without one, 4 UTF-16 little-endian after a byte-order mark,
// 5 UTF-16 big-endian after a byte-order mark.  The object converts codes 1,
// 2, 3 and 5; for code 4 callers copy the code units after the first two
// bytes themselves.  Prefer decodeToUtf16, which does the whole sequence once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Qorin {

enum HangulEncodingCode : int {
  kEncodingSystemCodePage = 1,
  kEncodingUtf8WithMark = 2,
  kEncodingUtf8 = 3,
  kEncodingUtf16LE = 4,
  kEncodingUtf16BE = 5,
};

class CHangulEncoding {
 public:
  // Detects the code from the byte-order mark; without one the code is 1 and
  // the caller asks findEncodingXhtml or findEncodingCss.  `unused` is kept
  // for callers that pass the flag every caller passes as false.
  CHangulEncoding(const uint8_t* bytes, size_t byteCount, bool unused = false);

  int encoding() const { return code_; }
  void setEncoding(int code) { code_ = code; }

  // The code an XHTML or XML document declares (XML declaration or a meta
  // charset in its first 2 KB); without a declaration, 3 when the bytes are
  // valid UTF-8 and 1 otherwise.  A declared UTF-8 that does not validate
  // is read as CP949, as Korean books are often mislabelled.
  static int findEncodingXhtml(const uint8_t* bytes, size_t byteCount);
  // The same for a style sheet, from its leading @charset rule.
  static int findEncodingCss(const uint8_t* bytes, size_t byteCount);

  // UTF-16 code units the conversion yields, without a terminator.
  size_t getUCS2LELength();
  // Writes `length` code units (at most getUCS2LELength()); true on success.
  bool toUCS2LE(char16_t* out, size_t length);

 private:
  const std::u16string& converted();

  const uint8_t* bytes_;
  size_t byteCount_;
  int code_;
  int convertedCode_ = 0;
  std::u16string text_;
};

// Which content-based guess decodeToUtf16 makes when no byte-order mark
// decides the encoding.
enum class TextKind { Xhtml, Css };

struct DecodedText {
  std::u16string text;
  int code = kEncodingSystemCodePage;  // the code the text was read with
};

// Decodes a whole file the way every caller of the service does: code from
// the mark, else the content guess for `kind`; UTF-16 big-endian is converted
// before the codes are looked at; UTF-16 little-endian is taken after its
// mark (a file shorter than two bytes is empty, an odd last byte dropped).
DecodedText decodeToUtf16(const uint8_t* bytes, size_t byteCount, TextKind kind);

}  // namespace Qorin
