// urlEncode and urlDecode tables.
#include <gtest/gtest.h>

#include "runenv/url_coding.h"

namespace lumeno {
namespace {

// Pins the encoded form: the ten characters of the second row pass through, a space becomes "+",
// and other characters go out as UTF-8 bytes in lower-case hex, so one surrogate pair gives four
// escapes.
TEST(UrlCoding, Encode) {
  const struct {
    const char16_t* text;
    const char16_t* encoded;
  } cases[] = {
      {u"", u""},
      {u"AZaz09-_.~", u"AZaz09-_.~"},
      {u"a b", u"a+b"},
      {u":/=&?", u"%3a%2f%3d%26%3f"},
      {u"https://store.example/login?ret=1", u"https%3a%2f%2fstore.example%2flogin%3fret%3d1"},
      {u"%+\t", u"%25%2b%09"},
      {u"책", u"%ec%b1%85"},
      {u"😀", u"%f0%9f%98%80"},
  };
  for (const auto& c : cases) EXPECT_EQ(urlEncode(c.text), c.encoded);
}

// A "+" turns into a space only when the text holds a "%" somewhere. Incomplete or non-hex escapes
// stay as typed, "%00" ends the result, and a byte that is not valid UTF-8 becomes U+FFFD.
TEST(UrlDecode, Decode) {
  const struct {
    const char16_t* text;
    const char16_t* decoded;
  } cases[] = {
      {u"", u""},
      {u"a+b", u"a+b"},  // no "%": unchanged
      {u"a+b%20c", u"a b c"},
      {u"100%", u"100%"},
      {u"%4", u"%4"},
      {u"%4g%41", u"%4gA"},
      {u"%ec%b1%85 %EC%B1%85", u"책 책"},
      {u"a%00b", u"a"},
      {u"%ff%41", u"\uFFFDA"},
      {u"책%41", u"책A"},
  };
  for (const auto& c : cases) EXPECT_EQ(urlDecode(c.text), c.decoded);
}

}  // namespace
}  // namespace lumeno
