// Percent-encoding through QuvoWebbit_urlEncoding: charsets, the bytes that
// stay, the buffer's growth and its privacy to each thread.
#include <gtest/gtest.h>

#include <thread>

#include "webbit/webbit.h"

namespace {

// Runs a table of texts and charset names through the encoder, then checks a long result and two
// threads encoding at once. Returned pointers are copied into a std::u16string before the same
// thread calls again, because the encoder hands back a buffer it keeps.
struct EncodingCase {
  const char16_t* text;
  const char16_t* charset;
  const char16_t* expected;
};

TEST(UrlEncodingTest, EncodesEveryByteButUnreservedOnesInTheCharset) {
  const EncodingCase cases[] = {
      {u"AZaz09-._~", u"utf-8", u"AZaz09-._~"},
      {u"a b+c/?&=#", u"UTF-8", u"a%20b%2Bc%2F%3F%26%3D%23"},
      {u"%41 and %4", u"utf8", u"%2541%20and%20%254"},  // a plain value: its "%" is data
      {u"한글", u"utf-8", u"%ED%95%9C%EA%B8%80"},
      {u"한글", u"EUC-KR", u"%C7%D1%B1%DB"},
      {u"한", u" euc_kr ", u"%C7%D1"},
      {u"한", u"x-UTF_8-y", u"%ED%95%9C"},
      {u"abc", u"ISO-8859-1", u""},
      {u"abc", u"", u""},
      {u"", u"utf-8", u""},
  };
  for (const EncodingCase& c : cases) {
    EXPECT_EQ(std::u16string(QuvoWebbit_urlEncoding(c.text, c.charset)), c.expected)
        << "charset " << std::string(c.charset, c.charset + std::char_traits<char16_t>::length(c.charset));
  }
  // A null argument must still give a readable empty string, since building a std::u16string from
  // a null pointer is undefined.
  EXPECT_EQ(std::u16string(QuvoWebbit_urlEncoding(nullptr, u"utf-8")), u"");
  EXPECT_EQ(std::u16string(QuvoWebbit_urlEncoding(u"a", nullptr)), u"");
}

TEST(UrlEncodingTest, LongTextIsNeverCut) {
  const std::u16string memo(500, u'가');  // 4500 units once encoded
  const std::u16string encoded = QuvoWebbit_urlEncoding(memo.c_str(), u"utf-8");
  ASSERT_EQ(encoded.size(), 4500u);
  // The syllable is three UTF-8 bytes, nine units once encoded, so 4500 - 9 = 4491 starts the last
  // one.
  EXPECT_EQ(encoded.substr(4491), u"%EA%B0%80");
}

TEST(UrlEncodingTest, EachThreadKeepsItsOwnResult) {
  auto encodeMany = [](const char16_t* text, const char16_t* expected, bool* allEqual) {
    for (int i = 0; i < 2000; ++i) {
      const char16_t* result = QuvoWebbit_urlEncoding(text, u"utf-8");
      // Yielding between the call and the copy lets the other thread encode meanwhile, which would
      // expose a shared buffer.
      std::this_thread::yield();
      *allEqual = *allEqual && std::u16string(result) == expected;
    }
  };
  bool firstEqual = true;
  bool secondEqual = true;
  std::thread first(encodeMany, u"가", u"%EA%B0%80", &firstEqual);
  std::thread second(encodeMany, u"a b", u"a%20b", &secondEqual);
  // The flags are plain bools written by the threads, so they are read only after both joins.
  first.join();
  second.join();
  EXPECT_TRUE(firstEqual);
  EXPECT_TRUE(secondEqual);
}

}  // namespace
