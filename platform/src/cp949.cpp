// CP949 conversion through glibc's iconv.  A converter is opened per call:
// iconv descriptors carry shift state and must not be shared across threads.
#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/text.h"

namespace lumeno {
namespace {

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter openConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
}

// Runs one iconv conversion; on an invalid or incomplete input sequence it
// emits `replacement`, skips `skipUnit` input bytes and goes on.
std::string convert(const char* to, const char* from, const char* input, size_t inputSize, size_t skipUnit,
                    std::string_view replacement) {
  Converter cd = openConverter(to, from);
  std::string out;
  if (!cd) return out;
  out.resize(inputSize * 2 + 16);
  char* in = const_cast<char*>(input);
  size_t inLeft = inputSize;
  size_t written = 0;
  while (inLeft > 0) {
    char* dst = out.data() + written;
    size_t dstLeft = out.size() - written;
    size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &dst, &dstLeft);
    written = out.size() - dstLeft;
    if (rc != size_t(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else {  // EILSEQ or EINVAL
      if (out.size() - written < replacement.size()) out.resize(out.size() * 2 + replacement.size());
      out.replace(written, replacement.size(), replacement);
      written += replacement.size();
      size_t skip = std::min(skipUnit, inLeft);
      in += skip;
      inLeft -= skip;
      iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
  }
  out.resize(written);
  return out;
}

}  // namespace

std::u16string cp949ToUtf16(std::string_view bytes) {
  static constexpr char kReplacementLE[] = {char(0xFD), char(0xFF)};
  std::string raw = convert("UTF-16LE", "CP949", bytes.data(), bytes.size(), 1, std::string_view(kReplacementLE, 2));
  std::u16string out(raw.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = char16_t(static_cast<unsigned char>(raw[2 * i]) | (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
  return out;
}

std::string utf16ToCp949(std::u16string_view text) {
  std::string raw(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    raw[2 * i] = char(text[i] & 0xFF);
    raw[2 * i + 1] = char(text[i] >> 8);
  }
  // A lone surrogate or an unmappable character is skipped one unit (two bytes) at a time.
  return convert("CP949", "UTF-16LE", raw.data(), raw.size(), 2, "?");
}

}  // namespace lumeno
