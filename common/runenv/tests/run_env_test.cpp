// The command-line grammar: command lines -> key maps.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/command_line.h"
#include "runenv/run_env.h"

namespace lumeno {
namespace {

using KeyMap = std::map<std::u16string, std::u16string>;

constexpr const char16_t* kKeys[] = {u"open", u"burl", u"iurl", u"file", u"url", u"a",    u"b",
                                     u"A",    u"k",    u"x",    u"v",    u"a/b", u"k\vx", u"vantiroshelf"};

// The keys of kKeys that are present, with their values.
KeyMap keysOf(const CRunEnv& env) {
  KeyMap found;
  for (const char16_t* key : kKeys) {
    std::u16string value;
    if (env.GetValue(key, value)) found[key] = value;
  }
  return found;
}

TEST(CRunEnv, ParsesCommandLinesIntoKeyMaps) {
  const struct {
    std::u16string line;
    KeyMap keys;
  } cases[] = {
      {u"", {}},
      {u"/a:1 /b", {{u"a", u"1"}, {u"b", u""}}},
      {u"/file:\"/home/u/내 책/a b.epub\"", {{u"file", u"/home/u/내 책/a b.epub"}}},
      {u"/a:\"  padded  \"", {{u"a", u"padded"}}},
      {u"/a:ab\"c d\"e /b:2", {{u"a", u"abc d"}, {u"b", u"2"}}},  // text after the closing quote is ignored
      {u"/a:\"never closed /b:2", {{u"a", u"never closed /b:2"}}},
      {u"ignored text /a:1", {{u"a", u"1"}}},
      {u"/a/b:1", {{u"a/b", u"1"}}},
      {u"/url:http://store.example/a?b=c:d", {{u"url", u"http://store.example/a?b=c:d"}}},
      {u"/a:1 /a:2", {{u"a", u"2"}}},
      {u"/a:1 /A:2", {{u"a", u"1"}, {u"A", u"2"}}},
      {u"/k\vx:v\vw\v", {{u"k\vx", u"v\vw"}}},  // a vertical tab ends nothing and is trimmed at the ends
      {u"\t/a:1\r\n/b:2\f/x", {{u"a", u"1"}, {u"b", u"2"}, {u"x", u""}}},
      {u"/vantiroshelf /url:https://h/x", {{u"vantiroshelf", u""}, {u"url", u"https://h/x"}}},
      {u"/open:http://h/123456789001.epub /burl:http://h/b.epub",
       {{u"open", u"http://h/123456789001.epub"}, {u"burl", u"http://h/b.epub"}}},
  };
  for (const auto& c : cases) {
    CRunEnv env(c.line);
    EXPECT_EQ(keysOf(env), c.keys) << std::string(c.line.begin(), c.line.end());
    EXPECT_EQ(env.GetCommandLine(), c.line);
  }
}

TEST(CRunEnv, AbsentKeyLeavesTheValueUntouched) {
  CRunEnv env(u"/a:1");
  std::u16string value = u"kept";
  EXPECT_FALSE(env.GetValue(u"b", value));
  EXPECT_EQ(value, u"kept");
}

TEST(CRunEnv, SetCommandLineAddsToTheKeysOfEarlierLines) {
  CRunEnv env(u"/a:1 /b:2");
  env.SetCommandLine(u"/b:3 /c");
  EXPECT_EQ(env.GetCommandLine(), u"/b:3 /c");
  std::u16string a, b, c;
  EXPECT_TRUE(env.GetValue(u"a", a));
  EXPECT_TRUE(env.GetValue(u"b", b));
  EXPECT_TRUE(env.GetValue(u"c", c));
  EXPECT_EQ(a + b + c, u"13");
}

TEST(CRunEnv, ReadsTheLineRebuiltFromArgv) {
  const char* argv[] = {"Lumeno", "/file:/home/u/내 책/a b.epub", "/pbpage:3"};
  CRunEnv env(commandLineFromArgv(3, argv));
  std::u16string file, page;
  EXPECT_TRUE(env.GetValue(u"file", file));
  EXPECT_TRUE(env.GetValue(u"pbpage", page));
  EXPECT_EQ(file, u"/home/u/내 책/a b.epub");
  EXPECT_EQ(page, u"3");
}

// A program's own argv, element by element: a value is the rest of its
// element whatever it holds (a path with double quotes and blanks), so it
// neither ends early nor adds keys; the pair of quotes a command-line text
// puts around a value is not part of it.
TEST(CRunEnv, ReadsEachArgvElementWhole) {
  const struct {
    std::vector<std::u16string> elements;
    KeyMap keys;
  } cases[] = {
      {{u"/file:/home/u/책 \"상\" /x:1.epub", u"/a:2"}, {{u"file", u"/home/u/책 \"상\" /x:1.epub"}, {u"a", u"2"}}},
      {{u"/file:/home/u/a\"\" /url:x \"b.epub"}, {{u"file", u"/home/u/a\"\" /url:x \"b.epub"}}},
      {{u"/file:\"/home/u/내 책/a b.epub\""}, {{u"file", u"/home/u/내 책/a b.epub"}}},
      {{u"/vantiroshelf", u"/url:https://h/x?a=b:c"}, {{u"vantiroshelf", u""}, {u"url", u"https://h/x?a=b:c"}}},
      {{u"/a:", u"/b:\"\""}, {{u"a", u""}, {u"b", u""}}},
      {{u"ignored text /a:1"}, {{u"a", u"1"}}},  // not one token: read as text
      {{u"/a/b:1"}, {{u"a/b", u"1"}}},
      {{u"", u"/a:1"}, {{u"a", u"1"}}},  // an empty element adds nothing
  };
  for (const auto& c : cases) {
    CRunEnv env(c.elements);
    EXPECT_EQ(keysOf(env), c.keys) << std::string(c.elements[0].begin(), c.elements[0].end());
    EXPECT_EQ(env.GetCommandLine(), joinCommandLine(c.elements));
  }
}

}  // namespace
}  // namespace lumeno
