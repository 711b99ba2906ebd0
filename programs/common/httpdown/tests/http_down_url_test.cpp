// Taking addresses apart: default ports, explicit ports, path and query, and
// the hosts that are refused because another reader could see another host
// in them.
#include <gtest/gtest.h>

#include "httpdown/http_down.h"

namespace lumeno {
namespace {

struct ParseCase {
  std::u16string url;
  std::u16string scheme;
  std::u16string host;
  int port;
  std::u16string path;
  std::u16string query;
};

TEST(HttpDownUrlTest, TakesAddressesApart) {
  const ParseCase cases[] = {
      {u"store.example", u"http", u"store.example", 80, u"/", u""},
      {u"http://h:8080/a/b?x=1&y=2", u"http", u"h", 8080, u"/a/b", u"x=1&y=2"},
      {u"https://secure.example", u"https", u"secure.example", 443, u"/", u""},
      // Any case of the scheme: a scheme written "HTTPS" still means TLS.
      {u"HTTPS://secure.example/x", u"https", u"secure.example", 443, u"/x", u""},
      {u"Http://h/", u"http", u"h", 80, u"/", u""},
      {u"http://h?x=1", u"http", u"h", 80, u"/", u"x=1"},
      {u"http://h/a?b?c", u"http", u"h", 80, u"/a", u"b?c"},
      {u"http://h:65535/", u"http", u"h", 65535, u"/", u""},
      {u"http://my_host.local-1/", u"http", u"my_host.local-1", 80, u"/", u""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
    HttpDownUrl parts;
    ASSERT_TRUE(CHttpDown::ParseUrl(c.url, parts));
    EXPECT_EQ(parts.scheme, c.scheme);
    EXPECT_EQ(parts.host, c.host);
    EXPECT_EQ(parts.port, c.port);
    EXPECT_EQ(parts.path, c.path);
    EXPECT_EQ(parts.query, c.query);
  }
}

TEST(HttpDownUrlTest, RefusesWhatIsNoPlainHttpAddress) {
  const std::u16string refused[] = {
      u"",
      u"http://",
      u"ftp://h/",
      u"file:///etc/passwd",
      u"http://h:0/",
      u"http://h:ab/",
      u"http://h:/",
      u"http://h:65536/",
      u"http://h:80x/",
      u"http://:80/",
      // Hosts that libcurl or a browser would read as another host.
      u"http://store.example@evil.example/",
      u"http://store.example\\@evil.example/",
      u"http://store.example#@evil.example/",
      u"http://evil%2Eexample/",
      u"http://a b/",
      u"http://[::1]:80/",
      u"http://\u3131.example/",
  };
  for (const std::u16string& url : refused) {
    SCOPED_TRACE(std::string(url.begin(), url.end()));
    HttpDownUrl parts;
    EXPECT_FALSE(CHttpDown::ParseUrl(url, parts));
  }
}

}  // namespace
}  // namespace lumeno
