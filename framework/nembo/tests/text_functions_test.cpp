// The interned text functions.  Each table runs through the 8-bit form and,
// widened, through the UTF-16 form, so the two stay twins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nembo/nembo.h"
#include "platform/text.h"

namespace {

// Feeds the same rows to the 8-bit and the UTF-16 functions and expects the same answers from
// both. Rows are written as 8-bit literals; widening turns each byte into one unit without
// decoding it, so indexes and lengths agree between the forms. Searches and comparisons are
// checked by number, producers by pointer: an expected text is interned first, and a correct
// result must be that very atom. Cases where the two forms differ, or where Hangul is needed,
// stand outside the shared tables.
std::u16string widen(const char* text) {
  return text ? std::u16string(text, text + std::char_traits<char>::length(text)) : u"";
}
// A null result prints bare and a text prints in quotes, so a failure message tells null from an
// empty text and from the word null.
std::string show(const char* text) { return text ? std::string("\"") + text + "\"" : "null"; }
std::string show(const char16_t* text) { return text ? "\"" + lumeno::utf16ToUtf8(text) + "\"" : "null"; }

// Results are exactly -1, 0 or 1. "abc" against "ABD" gives 1 by value, since 97 is above 65, but
// -1 once folded, where C meets D. The "[" and "{" row guards the folding range: the two are 32
// apart like a letter pair, and would come out equal if "{" were folded too. "Z" against "a"
// changes sign because a folds to A, which is below Z.
TEST(TextFunctions, ComparisonsTable) {
  struct Case {
    const char* a;
    const char* b;
    int compare;
    int compareNoCase;
  } cases[] = {
      {"abc", "ABD", 1, -1}, {"ab", "AB", 1, 0}, {"ab", "abc", -1, -1}, {"[", "{", -1, -1},
      {"b", "a", 1, 1},      {"", "", 0, 0},     {"abc", "abc", 0, 0},  {"Z", "a", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(nemboStringA_Compare(c.a, c.b), c.compare);
    EXPECT_EQ(nemboStringA_CompareNoCase(c.a, c.b), c.compareNoCase);
    EXPECT_EQ(nemboStringW_Compare(widen(c.a).c_str(), widen(c.b).c_str()), c.compare);
    EXPECT_EQ(nemboStringW_CompareNoCase(widen(c.a).c_str(), widen(c.b).c_str()), c.compareNoCase);
  }
}

TEST(TextFunctions, NarrowNoCaseOrdersHighBytesFirstButWideDoesNot) {
  EXPECT_EQ(nemboStringA_Compare("\xEA", "a"), 1);         // unsigned
  // As a signed byte 0xEA is -22, which sorts before the folded A at 65; unsigned it is 234. The
  // wide form has no such step, so Hangul stays above the letters.
  EXPECT_EQ(nemboStringA_CompareNoCase("\xEA", "a"), -1);  // signed after folding
  EXPECT_EQ(nemboStringW_CompareNoCase(u"가", u"a"), 1);
}

// The index found counts from the beginning of the text, not from the start argument: "bc"
// searched from 2 in "abcabc" is at 4. An empty search text is never found, and a start equal to
// the length, as in the "abc" row with 3, is out of range.
TEST(TextFunctions, SearchesTable) {
  struct Case {
    const char* text;
    const char* sub;
    int start;
    int found;
  } finds[] = {
      {"abcabd", "abd", 0, 3}, {"abcabd", "abx", 0, -1}, {"abcabd", "bd", 4, 4}, {"abcabd", "", 0, -1},
      {"ab", "abc", 0, -1},    {"abc", "c", 3, -1},      {"abcabc", "bc", 2, 4},
  };
  for (const Case& c : finds) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.sub);
    EXPECT_EQ(nemboStringA_Find(c.text, c.sub, c.start), c.found);
    EXPECT_EQ(nemboStringW_Find(widen(c.text).c_str(), widen(c.sub).c_str(), c.start), c.found);
  }
  EXPECT_EQ(nemboStringA_FindChar("banana", 'n', 3), 4);
  EXPECT_EQ(nemboStringA_FindChar("banana", 'x', 0), -1);
  // Positions count UTF-16 units, so each Hangul syllable and the space take one; the search from
  // 1 skips the match at 0.
  EXPECT_EQ(nemboStringW_FindChar(u"책과 책", u'책', 1), 3);
  // The set has o first, but l at 2 comes before o at 4 in the text.
  EXPECT_EQ(nemboStringA_FindOneOf("hello", "ol"), 2);
  EXPECT_EQ(nemboStringA_FindOneOf("", "ol"), -1);
  EXPECT_EQ(nemboStringA_ReverseFind("banana", 'a'), 5);
  EXPECT_EQ(nemboStringW_ReverseFind(u"banana", u'x'), -1);
}

// Every producing function, as (name, 8-bit call, UTF-16 call, expected).
TEST(TextFunctions, ProducersTable) {
  // The function pointers take the text alone; lambdas without captures fix the other arguments,
  // and functions that need none are named directly. Rows pair a normal call with its edges:
  // Replace of "aa" in "aaa" matches at 0, goes on at 2 and copies the last a, giving "ba"; Mid
  // from -3 starts at 0 and keeps its full count of 2, giving "ab"; Insert at 3 in "abc" is at the
  // end and changes nothing.
  struct Case {
    const char* name;
    const char* (*narrow)(const char*);
    const char16_t* (*wide)(const char16_t*);
    const char* input;
    const char* expected;  // null: the function gives null
  } cases[] = {
      {"Delete middle", [](const char* t) { return nemboStringA_Delete(t, 1, 2); },
       [](const char16_t* t) { return nemboStringW_Delete(t, 1, 2); }, "abcde", "ade"},
      {"Delete past end", [](const char* t) { return nemboStringA_Delete(t, 2, 10); },
       [](const char16_t* t) { return nemboStringW_Delete(t, 2, 10); }, "abcde", "ab"},
      {"Delete bad index", [](const char* t) { return nemboStringA_Delete(t, 5, 1); },
       [](const char16_t* t) { return nemboStringW_Delete(t, 5, 1); }, "abcde", "abcde"},
      {"Insert", [](const char* t) { return nemboStringA_Insert(t, 1, "XY"); },
       [](const char16_t* t) { return nemboStringW_Insert(t, 1, u"XY"); }, "abc", "aXYbc"},
      {"Insert at end", [](const char* t) { return nemboStringA_Insert(t, 3, "XY"); },
       [](const char16_t* t) { return nemboStringW_Insert(t, 3, u"XY"); }, "abc", "abc"},
      {"Insert below 0", [](const char* t) { return nemboStringA_Insert(t, -1, "XY"); },
       [](const char16_t* t) { return nemboStringW_Insert(t, -1, u"XY"); }, "abc", "abc"},
      {"Left", [](const char* t) { return nemboStringA_Left(t, 2); },
       [](const char16_t* t) { return nemboStringW_Left(t, 2); }, "abc", "ab"},
      {"Left long", [](const char* t) { return nemboStringA_Left(t, 9); },
       [](const char16_t* t) { return nemboStringW_Left(t, 9); }, "abc", "abc"},
      {"Right", [](const char* t) { return nemboStringA_Right(t, 2); },
       [](const char16_t* t) { return nemboStringW_Right(t, 2); }, "abc", "bc"},
      {"Right long", [](const char* t) { return nemboStringA_Right(t, 9); },
       [](const char16_t* t) { return nemboStringW_Right(t, 9); }, "abc", "abc"},
      {"MakeLower", nemboStringA_MakeLower, nemboStringW_MakeLower, "AbC-1\xC3\x89", "abc-1\xC3\x89"},
      {"MakeUpper", nemboStringA_MakeUpper, nemboStringW_MakeUpper, "aBc-1", "ABC-1"},
      {"Mid", [](const char* t) { return nemboStringA_Mid(t, 1, 2); },
       [](const char16_t* t) { return nemboStringW_Mid(t, 1, 2); }, "abcd", "bc"},
      {"Mid clipped", [](const char* t) { return nemboStringA_Mid(t, 2, 9); },
       [](const char16_t* t) { return nemboStringW_Mid(t, 2, 9); }, "abcd", "cd"},
      {"Mid negative start", [](const char* t) { return nemboStringA_Mid(t, -3, 2); },
       [](const char16_t* t) { return nemboStringW_Mid(t, -3, 2); }, "abcd", "ab"},
      {"Mid past end", [](const char* t) { return nemboStringA_Mid(t, 4, 1); },
       [](const char16_t* t) { return nemboStringW_Mid(t, 4, 1); }, "abcd", nullptr},
      {"Mid negative count", [](const char* t) { return nemboStringA_Mid(t, 1, -1); },
       [](const char16_t* t) { return nemboStringW_Mid(t, 1, -1); }, "abcd", nullptr},
      {"Remove", [](const char* t) { return nemboStringA_Remove(t, 'a'); },
       [](const char16_t* t) { return nemboStringW_Remove(t, u'a'); }, "banana", "bnn"},
      {"Replace", [](const char* t) { return nemboStringA_Replace(t, "aa", "b"); },
       [](const char16_t* t) { return nemboStringW_Replace(t, u"aa", u"b"); }, "aaa", "ba"},
      {"Replace growing", [](const char* t) { return nemboStringA_Replace(t, "a", "xyz"); },
       [](const char16_t* t) { return nemboStringW_Replace(t, u"a", u"xyz"); }, "aba", "xyzbxyz"},
      {"Replace empty old", [](const char* t) { return nemboStringA_Replace(t, "", "b"); },
       [](const char16_t* t) { return nemboStringW_Replace(t, u"", u"b"); }, "aaa", "aaa"},
      {"Replace short text", [](const char* t) { return nemboStringA_Replace(t, "abcd", "b"); },
       [](const char16_t* t) { return nemboStringW_Replace(t, u"abcd", u"b"); }, "ab", "ab"},
      {"Trim", nemboStringA_Trim, nemboStringW_Trim, " \t\r\n\fab c \t", "ab c"},
      {"Trim keeps vertical tab", nemboStringA_Trim, nemboStringW_Trim, "\v ab \v", "\v ab \v"},
      {"Trim nothing left", nemboStringA_Trim, nemboStringW_Trim, " \t \t", nullptr},
      {"Trim empty", nemboStringA_Trim, nemboStringW_Trim, "", nullptr},
      {"TrimLeft", nemboStringA_TrimLeft, nemboStringW_TrimLeft, "  ab  ", "ab  "},
      {"TrimRight", nemboStringA_TrimRight, nemboStringW_TrimRight, "  ab  ", "  ab"},
      {"TrimChar", [](const char* t) { return nemboStringA_TrimChar(t, "xy"); },
       [](const char16_t* t) { return nemboStringW_TrimChar(t, u"xy"); }, "xyaxbyx", "axb"},
      {"TrimChar all", [](const char* t) { return nemboStringA_TrimChar(t, "xy"); },
       [](const char16_t* t) { return nemboStringW_TrimChar(t, u"xy"); }, "xyyx", nullptr},
      {"TrimLeftChar", [](const char* t) { return nemboStringA_TrimLeftChar(t, "x"); },
       [](const char16_t* t) { return nemboStringW_TrimLeftChar(t, u"x"); }, "xxaxx", "axx"},
      {"TrimRightChar", [](const char* t) { return nemboStringA_TrimRightChar(t, "x"); },
       [](const char16_t* t) { return nemboStringW_TrimRightChar(t, u"x"); }, "xxaxx", "xxa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* narrow = c.narrow(c.input);
    // The widened input is a temporary that is gone after this statement, so the result must not
    // point into it. Input and expectation are widened the same way, which is why the two high
    // bytes in the MakeLower row compare equal without being decoded.
    const char16_t* wide = c.wide(widen(c.input).c_str());
    if (c.expected == nullptr) {
      // Null is checked by pointer because an empty atom would be a different answer: Trim and Mid
      // return null when nothing is left, and callers can tell the two apart.
      EXPECT_EQ(narrow, nullptr) << show(narrow);
      EXPECT_EQ(wide, nullptr) << show(wide);
    } else {
      EXPECT_EQ(narrow, nemboStringA(c.expected)) << show(narrow);  // interned: compare pointers
      EXPECT_EQ(wide, nemboStringW(widen(c.expected).c_str())) << show(wide);
    }
  }
}

TEST(TextFunctions, UnchangedAndEqualResultsAreTheSamePointer) {
  const char* atom = nemboStringA("same");
  // An empty search text returns the input interned again, and interning an atom's text gives the
  // same atom. Inserting at 4, the length of "same", takes the same route.
  EXPECT_EQ(nemboStringA_Replace(atom, "", "x"), atom);
  EXPECT_EQ(nemboStringA_Insert(atom, 4, "x"), atom);
  EXPECT_EQ(nemboStringA_Left("abc", 2), nemboStringA("ab"));
  // An array on the stack, so its address cannot be an atom. The search text is longer than the
  // array's text, which sends Replace down its early return; that path has to intern as well.
  char notInterned[] = "ab";
  const char* shortResult = nemboStringA_Replace(notInterned, "abc", "x");
  EXPECT_NE(shortResult, notInterned);  // always an atom, never the caller's buffer
  EXPECT_EQ(shortResult, nemboStringA("ab"));
}

// In ",a,,b" the first call skips the comma, takes a from 1 to 2 and leaves 3, one past the
// delimiter. The second skips another comma, takes b from 4 to 5 and leaves 6, one past the
// length, which the next call turns into null and -1. Runs of delimiters therefore give no empty
// tokens, and ",,," gives none at all.
TEST(TextFunctions, TokenizeWalksTokensAndEndsAtMinusOne) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, int>> steps;  // token, position after it
  } cases[] = {
      {",a,,b", {{"a", 3}, {"b", 6}}}, {",ab", {{"ab", 4}}}, {"a b", {{"a", 2}, {"b", 4}}}, {",,,", {}}, {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The position is all that carries over from one call to the next, so each form needs its own.
    int position = 0, widePosition = 0;
    std::u16string wide = widen(c.text);
    for (const auto& [token, after] : c.steps) {
      EXPECT_EQ(nemboStringA_Tokenize(c.text, ", ", &position), nemboStringA(token.c_str()));
      EXPECT_EQ(position, after);
      EXPECT_EQ(nemboStringW_Tokenize(wide.c_str(), u", ", &widePosition), nemboStringW(widen(token.c_str()).c_str()));
      EXPECT_EQ(widePosition, after);
    }
    // For the rows without steps this is the first call, so it also covers a text that holds no
    // token from the start.
    EXPECT_EQ(nemboStringA_Tokenize(c.text, ", ", &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(nemboStringW_Tokenize(wide.c_str(), u", ", &widePosition), nullptr);
    EXPECT_EQ(widePosition, -1);
  }
}

TEST(TextFunctions, FormatUsesEachFormsConversions) {
  // Comparing pointers is enough because the formatted text is interned as well; the formatting
  // buffer itself is never returned.
  EXPECT_EQ(nemboStringA_Format("%s=%03d", "page", 7), nemboStringA("page=007"));
  // %s reads UTF-16 text in this form and 8-bit text in the other, so a narrow argument must not
  // be passed here. %ld needs the long 12L, and %X prints 255 in capitals as FF.
  EXPECT_EQ(nemboStringW_Format(u"%s/%ld/%X", u"쪽", 12L, 255u), nemboStringW(u"쪽/12/FF"));
}

}  // namespace
