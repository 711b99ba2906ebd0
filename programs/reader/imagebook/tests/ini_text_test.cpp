// The in-memory ini lookups the image-book description is read with.
#include "imagebook/ini_text.h"

#include <gtest/gtest.h>

namespace Qorin {
namespace {

const std::u16string kText =
    u"[file]\r\nversion=1\r\n[ibook]\r\ncover=\r\nifnstart=0001\r\nifnend =0120\r\ncount= 42 \r\nlast=tail";

TEST(IniTextTest, ReadsStringsAsTheDescriptionsWereWritten) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  } cases[] = {
      {u"ibook", u"ifnstart", u"0001"},
      {u" ibook ", u" ifnstart ", u"0001"},  // names are trimmed
      {u"ibook", u"ifnend", u"0120"},        // a blank before "=" is allowed
      {u"ibook", u"count", u" 42 "},         // string values are not trimmed
      {u"ibook", u"cover", u""},             // present but empty: not the default
      {u"ibook", u"last", u"tail"},          // the value runs to the end of the text
      {u"ibook", u"version", u"default"},    // a key of another section is not found
      {u"IBOOK", u"ifnstart", u"default"},   // headers match case-sensitively
      {u"nothing", u"ifnstart", u"default"},
      {u"", u"ifnstart", u"default"},
      {u"ibook", u"", u"default"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniTextGetString(kText, c.section, c.key, u"default"), c.expected)
        << std::string(c.section, c.section + std::char_traits<char16_t>::length(c.section));
  }
  EXPECT_EQ(IniTextGetString(u"", u"ibook", u"ifnstart", u"default"), u"default");
}

TEST(IniTextTest, OnlyTheFirstOfATwiceWrittenSectionIsRead) {
  const std::u16string text = u"[ibook]\r\nifnstart=0001\r\n[ibook]\r\nifnstart=0002\r\nifnend=0009\r\n";
  EXPECT_EQ(IniTextGetString(text, u"ibook", u"ifnstart", u""), u"0001");
  EXPECT_EQ(IniTextGetString(text, u"ibook", u"ifnend", u"none"), u"none");
}

TEST(IniTextTest, IntegersAreTrimmedAndReadByTheirLeadingDigits) {
  struct Case {
    const char16_t* text;
    int32_t expected;
  } cases[] = {
      {u"[s]\r\nk= 42 \r\n", 42}, {u"[s]\r\nk =7\r\n", 7},   {u"[s]\r\nk=75%\r\n", 75},
      {u"[s]\r\nk=abc\r\n", 0},   {u"[s]\r\nk=\r\n", -5},    {u"[s]\r\nk=-3\r\n", -3},
      {u"[s]\r\nx=1\r\n", -5},    {u"[s]\r\nk=99999999999\r\n", 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(IniTextGetInt(c.text, u"s", u"k", -5), c.expected);
}

}  // namespace
}  // namespace Qorin
