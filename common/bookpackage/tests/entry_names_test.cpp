/*
 * Pins down the rule for entry names inside a package: which names isSafeEntryName accepts, and
 * that normalizedEntryName changes separators only.
 */
#include <gtest/gtest.h>

#include "bookpackage/entry_names.h"
#include "platform/text.h"

namespace lumeno::bookpackage {
namespace {

TEST(EntryNames, SafeNamesStayInsideThePackage) {
  struct Case {
    // A view rather than a pointer, so the last case can carry its length of 3: built from the
    // literal alone, the name would end at the zero byte as "a", a different case.
    std::u16string_view name;
    bool safe;
  } cases[] = {
      {u"mimetype", true},
      {u"OEBPS/chapter1.xhtml", true},
      {u"aud\\image.xml", true},  // Windows separators name the same entry
      {u"그림/표지.jpg", true},
      {u"a..b/c.d", true},  // dots inside a segment are only dots
      {u"", false},
      {u"/etc/passwd", false},
      {u"\\aud\\a.mp3", false},
      {u"../x", false},
      {u"a/../../x", false},
      {u"a\\..\\x", false},
      {u"a/..", false},
      {u"./a", false},
      {u"a//b", false},
      {u"a/", false},
      {u"C:evil", false},
      {u"c:\\windows\\x", false},
      {u"a\nb", false},
      {std::u16string_view(u"a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isSafeEntryName(c.name), c.safe) << utf16ToUtf8(c.name);
}

TEST(EntryNames, NormalizesBackslashesOnly) {
  EXPECT_EQ(normalizedEntryName(u"aud\\sub\\a.jpg"), u"aud/sub/a.jpg");
  EXPECT_EQ(normalizedEntryName(u"OEBPS/Ch 1.xhtml"), u"OEBPS/Ch 1.xhtml");
}

}  // namespace
}  // namespace lumeno::bookpackage
