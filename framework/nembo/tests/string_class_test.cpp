// The string classes: sharing of interned texts, holds, and the editing
// members.  The UTF-16 class is checked where it differs or where the
// shared glue could slip.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nembo/nembo.h"

namespace {

using Qorin::NEMBOStringA;
using Qorin::NEMBOStringW;

// Builds strings from literals, pieces and each other, edits them, and checks both the resulting
// text and what the members return. Equal contents are one interned text, so comparing GetString
// pointers is itself a test, and an edit moves a string to another text without touching those
// that share the old one. Cutting operations that leave nothing give an empty string. Raw access
// takes two steps: write into what GetBuffer returns, then call ReleaseBuffer to make it the
// content.
TEST(StringClass, EqualStringsShareOnePointer) {
  NEMBOStringA a("book"), b(std::string("bookshelf").c_str(), 4);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.GetString(), b.GetString());
  NEMBOStringA copy(a);
  EXPECT_EQ(copy.GetString(), a.GetString());
  NEMBOStringW wide(u"책"), other(u"책");
  EXPECT_EQ(wide.GetString(), other.GetString());
  EXPECT_EQ(wide.GetLength(), 1);
}

// Each string holds its text; under AddressSanitizer a hold given back too
// often (the shared text freed while another string keeps it) is a
// use-after-free here.
TEST(StringClass, SharedTextOutlivesTheOtherHolders) {
  NEMBOStringA kept("held-only-here");
  {
    NEMBOStringA second("held-only-here");
    NEMBOStringA third(second);
    // Assignment and append each move a string to another text and give up its hold on the shared
    // one, while fourth takes a new hold. Once the block ends, kept is the last holder.
    third = "something else";
    second += "!";
    NEMBOStringA fourth;
    fourth = kept;
  }
  EXPECT_STREQ(kept.GetString(), "held-only-here");
  NEMBOStringW wide(u"하나뿐");
  { NEMBOStringW(u"하나뿐").MakeUpper(); }
  EXPECT_EQ(std::u16string(wide.GetString()), u"하나뿐");
  // The argument points at the text this string alone still holds, so giving up the old hold
  // before taking the new one would free the text in mid-assignment.
  kept = kept.GetString();  // its own text: nothing moves
  EXPECT_TRUE(kept == "held-only-here");
}

TEST(StringClass, EqualityWithNullAndEmptyTexts) {
  // A default string and one built from null are the same empty string, and comparing with a null
  // pointer is allowed.
  NEMBOStringA empty, full("x"), fromNull(static_cast<const char*>(nullptr));
  EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
  EXPECT_TRUE(empty == "");
  EXPECT_TRUE(fromNull.IsEmpty());
  EXPECT_TRUE(empty == fromNull);
  EXPECT_FALSE(full == static_cast<const char*>(nullptr));
  EXPECT_FALSE(full == "");
  EXPECT_TRUE(full != "");
  EXPECT_TRUE(full == 'x');
  EXPECT_FALSE(empty == "x");
}

TEST(StringClass, AssignmentAndConcatenation) {
  NEMBOStringA s;
  s = "ab";
  s += "cd";
  s += 'e';
  EXPECT_TRUE(s == "abcde");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
  s = 'q';
  EXPECT_TRUE(s == "q");
  NEMBOStringA joined = "<" + s + '>';
  EXPECT_TRUE(joined == "<q>");
  EXPECT_TRUE(('a' + s + "b" + NEMBOStringA("c")) == "aqbc");
  EXPECT_EQ((s + '\0').GetLength(), 1);  // a zero character ends the text
  NEMBOStringW w(u"가");
  w += u"나";
  EXPECT_TRUE((w + u'다') == u"가나다");
  EXPECT_TRUE(NEMBOStringA("a") < NEMBOStringA("b"));
  EXPECT_TRUE(NEMBOStringA("a") < "\xEA");  // unsigned order
}

TEST(StringClass, EditingMembersReportLengthsAndCounts) {
  NEMBOStringA s("hello");
  // Insert and Delete return the length after the call, changed or not; Remove and Replace return
  // how many characters or occurrences they took out.
  EXPECT_EQ(s.Insert(5, "!"), 5);  // at the length: unchanged
  EXPECT_EQ(s.Insert(0, '>'), 6);
  EXPECT_EQ(s.Delete(0, 1), 5);
  EXPECT_EQ(s.Remove('z'), 0);
  EXPECT_EQ(s.Remove('l'), 2);
  EXPECT_TRUE(s == "heo");
  NEMBOStringA r("aaaa");
  // Matches do not overlap: "aa" is found at 0 and 2, so the count is 2 and not 3.
  EXPECT_EQ(r.Replace("aa", "b"), 2);
  EXPECT_TRUE(r == "bb");
  EXPECT_EQ(r.Replace("", "x"), 0);
  EXPECT_EQ(r.Replace("bbb", "x"), 0);
  EXPECT_EQ(r.CompareNoCase("BB"), 0);
  EXPECT_EQ(r.Compare("BB"), 1);
  EXPECT_TRUE(NEMBOStringW(u"AbC").MakeLower() == u"abc");
  EXPECT_TRUE(NEMBOStringA("AbC").MakeUpper() == "ABC");
}

TEST(StringClass, TrimsAndPieces) {
  EXPECT_TRUE(NEMBOStringA("   ").Trim().IsEmpty());
  EXPECT_TRUE(NEMBOStringA("xxaxx").Trim('x') == "a");
  EXPECT_TRUE(NEMBOStringA("xyaxy").TrimLeft("xy") == "axy");
  EXPECT_TRUE(NEMBOStringA(" a ").TrimRight() == " a");
  EXPECT_TRUE(NEMBOStringW(u" a ").TrimLeft() == u"a ");
  NEMBOStringA xyz("xyz");
  EXPECT_TRUE(xyz.Mid(1) == "yz");
  EXPECT_TRUE(xyz.Mid(5).IsEmpty());
  EXPECT_TRUE(xyz.Left(2) == "xy");
  EXPECT_TRUE(xyz.Right(2) == "yz");
  EXPECT_EQ(xyz.Find("z", 0), 2);
  EXPECT_EQ(xyz.Find('y', 2), -1);
  // The earliest hit in the text wins, not the order of the set: y at 1 comes before z at 2.
  EXPECT_EQ(xyz.FindOneOf("zy"), 1);
  EXPECT_EQ(xyz.ReverseFind('x'), 0);
}

TEST(StringClass, TokenizeEndsWithEmptyStringAtMinusOne) {
  NEMBOStringA s("a,b");
  int position = 0;
  EXPECT_TRUE(s.Tokenize(",", position) == "a");
  EXPECT_TRUE(s.Tokenize(",", position) == "b");
  EXPECT_TRUE(s.Tokenize(",", position).IsEmpty());
  EXPECT_EQ(position, -1);
  // A position equal to the length is already the end, just like the 4 that the token "b" left
  // behind.
  position = 3;
  EXPECT_TRUE(s.Tokenize(",", position).IsEmpty());
  EXPECT_EQ(position, -1);
}

TEST(StringClass, BuffersBecomeTheContent) {
  NEMBOStringA s("old");
  std::strcpy(s.GetBuffer(10), "abc");
  // With -1 the length is measured up to the zero that strcpy wrote.
  s.ReleaseBuffer(-1);
  EXPECT_TRUE(s == "abc");
  EXPECT_EQ(s.GetLength(), 3);
  std::memcpy(s.GetBuffer(10), "0123456789", 10);
  // A length above the 10 characters asked for is cut to 10.
  s.ReleaseBuffer(20);
  EXPECT_TRUE(s == "0123456789");
  std::memcpy(s.GetBuffer(4), "wxyz", 4);
  s.ReleaseBuffer(2);
  EXPECT_TRUE(s == "wx");
  s.ReleaseBuffer(-1);  // no buffer: nothing happens
  EXPECT_TRUE(s == "wx");
  char16_t* wide = NEMBOStringW().GetBuffer(0);  // freed by the temporary's destructor
  EXPECT_NE(wide, nullptr);
}

TEST(StringClass, FormatReplacesTheContent) {
  NEMBOStringW w;
  // In the wide form %s takes UTF-16 text.
  w.Format(u"%s %d권", u"소설", 3);
  EXPECT_TRUE(w == u"소설 3권");
  NEMBOStringA a("x");
  a.Format("%d-%s", 12, "b");
  EXPECT_TRUE(a == "12-b");
}

}  // namespace
