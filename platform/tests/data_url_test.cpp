// data: URLs: both encodings, their damaged forms and the size bound.
#include "platform/data_url.h"

#include <gtest/gtest.h>

namespace lumeno {
namespace {

TEST(DataUrl, DecodesBase64AndPercentEncodedData) {
  struct Case {
    std::u16string url;
    // Both are nullopt for a URL that must be refused. A URL without a media type is not refused:
    // it answers an empty string.
    std::optional<std::string> mediaType, bytes;
  };
  // The explicit length keeps the zero byte and the two bytes after it; without it the string
  // would end after "PNG".
  const std::string binary("\x89PNG\x00+\xFF", 7);
  const Case cases[] = {
      {u"data:image/png;base64,iVBORwAr/w==", "image/png", binary},
      {u"DATA:Image/PNG ; base64,iVBO Rw\nAr/w", "image/png", binary},  // letter case, white space, no padding
      {u"data:image/svg+xml;charset=utf-8,%3Csvg%20a='100%25'/%3E+", "image/svg+xml", "<svg a='100%'/>+"},
      {u"data:,A%00B", "", std::string("A\0B", 3)},
      {u"data:text/plain,\uD55C", "text/plain", "\xED\x95\x9C"},
      {u"data:image/png;base64,iVB*", std::nullopt, std::nullopt},  // not a base64 digit
      {u"data:image/png;base64,iVBOR", std::nullopt, std::nullopt},  // one digit too many
      {u"data:image/png;base64", std::nullopt, std::nullopt},        // no comma
      {u"images/a.png", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto url = decodeDataUrl(c.url, 1024);
    ASSERT_EQ(url.has_value(), c.bytes.has_value()) << c.bytes.value_or("(none)");
    if (!url) continue;
    EXPECT_EQ(url->mediaType, *c.mediaType);
    EXPECT_EQ(url->bytes, *c.bytes);
  }
}

TEST(DataUrl, DataOverTheBoundIsRefusedAndOwnUrlsRoundTrip) {
  const std::string bytes(3000, '\x7F');
  const std::string url = dataUrlOf("image/png", std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const std::u16string wide(url.begin(), url.end());
  // The bound counts decoded bytes, not the length of the URL: 3000 bytes take 4000 base64 digits
  // and still pass a bound of 3000. The bound itself is allowed, one less is refused.
  const auto decoded = decodeDataUrl(wide, 3000);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->bytes, bytes);
  EXPECT_EQ(decodeDataUrl(wide, 2999), std::nullopt);
  // The same bound holds without base64, where 2000 plain characters give 2000 bytes.
  EXPECT_EQ(decodeDataUrl(u"data:," + std::u16string(2000, u'a'), 1999), std::nullopt);
}

}  // namespace
}  // namespace lumeno
