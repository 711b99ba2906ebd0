/*
 * Checks that command text and argument lists convert into each other. Splitting keeps quote marks
 * inside the arguments, and joining adds them only around a value that has a space and no quotes
 * yet. That is why splitting a text and joining the pieces gives the same text back when single
 * spaces separate its arguments. The argv path produces the same quoted form, so a path with a
 * space still counts as one argument after a split.
 */
#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace lumeno {
namespace {

using Arguments = std::vector<std::u16string>;

TEST(CommandLine, SplitsOutsideQuotesAndKeepsQuotes) {
  struct Case {
    std::u16string text;
    Arguments arguments;
  } cases[] = {
      {u"/open:http://h/a.epub /pbpage:3", {u"/open:http://h/a.epub", u"/pbpage:3"}},
      {u"  /file:\"C:\\내 책\\a.epub\"  /x:1 ", {u"/file:\"C:\\내 책\\a.epub\"", u"/x:1"}},
      {u"/a:\"unterminated value", {u"/a:\"unterminated value"}},
      {u"", {}},
      {u"\t\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.arguments) << c.text.size();
}

TEST(CommandLine, RebuildQuotesValuesWithSpaces) {
  EXPECT_EQ(joinCommandLine({u"/file:내 책.epub", u"/pbpage:3"}), u"/file:\"내 책.epub\" /pbpage:3");
  EXPECT_EQ(joinCommandLine({u"free text"}), u"\"free text\"");
  EXPECT_EQ(joinCommandLine({u"/file:\"a b\""}), u"/file:\"a b\"");  // already quoted
}

TEST(CommandLine, SplitThenRebuildRoundTrips) {
  const std::u16string texts[] = {
      u"/open:https://h/b.epub /burl:https://h/b.epub",
      u"/file:\"/home/u/내 책/소설 1권.epub\" /alert:안녕",
      u"/url:\"vantiroshelf://open?x=1&y=2\" /id:abc",
  };
  for (const auto& text : texts) EXPECT_EQ(joinCommandLine(splitCommandLine(text)), text);
}

TEST(CommandLine, ArgvWithSpacesRoundTripsThroughText) {
  // What a program receives as argv (quotes already removed by the sender's
  // split being passed straight through) is rebuilt into equivalent text.
  const char* argv[] = {"prog", "/file:/tmp/내 책.epub", "/pbpage:2"};
  std::u16string text = commandLineFromArgv(3, argv);
  EXPECT_EQ(text, u"/file:\"/tmp/내 책.epub\" /pbpage:2");
  EXPECT_EQ(splitCommandLine(text).size(), 2u);
}

// A space is acceptable because joining puts quotes around it, while a quote mark inside the value
// would itself be read as the edge of a quoted stretch.
TEST(CommandLine, ValuesWithQuotesAreRefused) {
  EXPECT_TRUE(isCommandLineValue(u"a b"));
  EXPECT_FALSE(isCommandLineValue(u"a\"b"));
}

}  // namespace
}  // namespace lumeno
