// Encoding detection and conversion for the text-encoding service.  The
// converted text is produced once and cached, since callers ask for its
// length before they ask for the text.
#include "encoding/hangul_encoding.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/text.h"

namespace Qorin {
namespace {

// Limits only the search for a declaration; the UTF-8 check in decideByDeclaration still covers
// all the bytes.
constexpr size_t kDeclarationWindow = 2048;

// The length is tested first, so a null pointer with a count of 0 is not read.
bool hasUtf8Mark(const uint8_t* b, size_t n) { return n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF; }

// The value after `key` (quotes and blanks around it skipped), lower-cased.
std::string valueAfter(std::string_view text, std::string_view key) {
  // Only the first occurrence counts, and `key` must be lower case because the text comes from
  // lowerHead.
  size_t at = text.find(key);
  if (at == std::string_view::npos) return {};
  size_t i = at + key.size();
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '"' || text[i] == '\'')) ++i;
  std::string value;
  // Stops at the first character that cannot be part of a name: for encoding="euc-kr"?> the
  // opening quote is skipped above and the closing one ends the value at euc-kr.
  while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == '_' ||
                             text[i] == '.' || text[i] == ':'))
    value += text[i++];
  return value;
}

// Code for a declared encoding name; 0 when the name decides nothing.
int codeForName(const std::string& name) {
  static constexpr std::string_view kKorean[] = {"euc-kr",        "euckr",          "cp949",     "ms949",
                                                 "uhc",           "ks_c_5601-1987", "ks_c_5601", "ksc5601",
                                                 "x-windows-949", "windows-949",    "korean"};
  if (name == "utf-8" || name == "utf8") return kEncodingUtf8;
  for (std::string_view k : kKorean)
    if (name == k) return kEncodingSystemCodePage;
  return 0;
}

// Only a Korean name is taken at its word. A declared UTF-8, an unknown name and no declaration at
// all are treated alike: the bytes decide, by whether the whole input is valid UTF-8.
int decideByDeclaration(const uint8_t* bytes, size_t byteCount, const std::string& declared) {
  if (codeForName(declared) == kEncodingSystemCodePage) return kEncodingSystemCodePage;
  return lumeno::isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes), byteCount))
             ? kEncodingUtf8
             : kEncodingSystemCodePage;
}

std::string lowerHead(const uint8_t* bytes, size_t byteCount) {
  std::string head(reinterpret_cast<const char*>(bytes), std::min(byteCount, kDeclarationWindow));
  return lumeno::asciiLowered(head);
}

std::u16string utf16Units(const uint8_t* bytes, size_t byteCount, bool bigEndian) {
  // With 0 or 1 bytes the unsigned subtraction below would wrap round to a huge count.
  if (byteCount < 2) return {};
  // Leaves out the two bytes of the mark and drops an odd last byte: 5 bytes give 5 / 2 - 1 = 1
  // unit, read from bytes 2 and 3.
  size_t units = byteCount / 2 - 1;
  std::u16string out(units, u'\0');
  for (size_t i = 0; i < units; ++i) {
    uint8_t a = bytes[2 + 2 * i], b = bytes[3 + 2 * i];
    out[i] = bigEndian ? char16_t((a << 8) | b) : char16_t(a | (b << 8));
  }
  return out;
}

// The text of `bytes` read in encoding `code`.
std::u16string textInCode(const uint8_t* bytes, size_t byteCount, int code) {
  std::string_view raw(reinterpret_cast<const char*>(bytes), byteCount);
  switch (code) {
    case kEncodingSystemCodePage:
      return lumeno::cp949ToUtf16(raw);
    case kEncodingUtf8WithMark:
    case kEncodingUtf8:
      // Tested for both codes, since setEncoding can select either one whether or not the bytes
      // begin with a mark.
      if (hasUtf8Mark(bytes, byteCount)) raw.remove_prefix(3);
      return lumeno::utf8ToUtf16(raw);
    case kEncodingUtf16BE:
      return utf16Units(bytes, byteCount, true);
    default:
      return utf16Units(bytes, byteCount, false);
  }
}

}  // namespace

// Keeps the pointer without copying the bytes, so the buffer must stay valid until the last
// conversion. A null pointer gets a count of 0, which makes the mark tests below fail before they
// read anything.
CHangulEncoding::CHangulEncoding(const uint8_t* bytes, size_t byteCount, bool)
    : bytes_(bytes), byteCount_(bytes ? byteCount : 0), code_(kEncodingSystemCodePage) {
  if (hasUtf8Mark(bytes_, byteCount_))
    code_ = kEncodingUtf8WithMark;
  else if (byteCount_ >= 2 && bytes_[0] == 0xFF && bytes_[1] == 0xFE)
    code_ = kEncodingUtf16LE;
  else if (byteCount_ >= 2 && bytes_[0] == 0xFE && bytes_[1] == 0xFF)
    code_ = kEncodingUtf16BE;
}

int CHangulEncoding::findEncodingXhtml(const uint8_t* bytes, size_t byteCount) {
  if (!bytes) return kEncodingSystemCodePage;
  std::string head = lowerHead(bytes, byteCount);
  std::string declared = valueAfter(head, "encoding=");
  // Falls back when encoding= is absent or its name decides nothing, as in a page that declares
  // its charset only in a meta element.
  if (codeForName(declared) == 0) declared = valueAfter(head, "charset=");
  return decideByDeclaration(bytes, byteCount, declared);
}

int CHangulEncoding::findEncodingCss(const uint8_t* bytes, size_t byteCount) {
  if (!bytes) return kEncodingSystemCodePage;
  std::string head = lowerHead(bytes, byteCount);
  // The rule counts only at the very first byte; with anything before it, even a blank, the
  // content alone decides.
  std::string declared = head.starts_with("@charset") ? valueAfter(head, "@charset") : std::string();
  return decideByDeclaration(bytes, byteCount, declared);
}

const std::u16string& CHangulEncoding::converted() {
  // convertedCode_ starts at 0, which is none of the listed codes, so the first call converts.
  // After setEncoding picks another code the two differ and the text is produced anew.
  if (convertedCode_ == code_) return text_;
  convertedCode_ = code_;
  text_ = textInCode(bytes_, byteCount_, code_);
  return text_;
}

size_t CHangulEncoding::getUCS2LELength() { return converted().size(); }

bool CHangulEncoding::toUCS2LE(char16_t* out, size_t length) {
  const std::u16string& text = converted();
  // A shorter length is allowed and copies just the beginning; no terminator is written.
  if (!out || length > text.size()) return false;
  std::copy_n(text.data(), length, out);
  return true;
}

DecodedText decodeToUtf16(const uint8_t* bytes, size_t byteCount, TextKind kind) {
  DecodedText result;
  if (!bytes) byteCount = 0;
  result.code = CHangulEncoding(bytes, byteCount, false).encoding();
  // Code 1 from the constructor means only that no mark was found, so the content guess replaces
  // it; a code found from a mark is final.
  if (result.code == kEncodingSystemCodePage)
    result.code = kind == TextKind::Css ? CHangulEncoding::findEncodingCss(bytes, byteCount)
                                        : CHangulEncoding::findEncodingXhtml(bytes, byteCount);
  // Converted straight into the result: a document's text is not copied
  // again on its way to the parser.
  result.text = textInCode(bytes, byteCount, result.code);
  return result;
}

}  // namespace Qorin
