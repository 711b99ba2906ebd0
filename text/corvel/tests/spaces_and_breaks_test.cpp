// Word spaces the count drops but the page still shows, and where lines may
// not break, measured with the fixed-advance renderers (17 px font: letters
// 8 px, spaces 4 px, Hangul 17 px).
#include <gtest/gtest.h>

#include "layout_test_support.h"

namespace Qorin {
namespace {

struct GapCase {
  const char* body;
  int32_t objects;  // every object of the document: what the count always was
  int32_t lastX;    // x of the last text box
};

void expectGaps(const GapCase& c, const std::string& css = "") {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut = fixture.layOutBody(c.body, css);
  EXPECT_EQ(laidOut.layout->totalObjects(), c.objects) << c.body;
  auto anonymous = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_FALSE(anonymous.empty()) << c.body;
  EXPECT_EQ(anonymous.back()->x, c.lastX) << c.body;
  EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
            std::vector<std::string>{})
      << c.body;
}

// The space after a picture set beside text directly in a block is no
// object, yet the caption after it stands a word space (4 px) away from it.
TEST(SpacesAndBreaks, TheSpaceAfterAnInlineImageIsDrawn) {
  const GapCase cases[] = {
      {"<p><img src=\"images/icon.png\"/> caption</p>", 8, 20 + 4},
      {"<div><img src=\"images/icon.png\"/>\ncaption</div>", 8, 20 + 4},
      {"<figure><img src=\"images/icon.png\"/> <span>caption</span></figure>", 8, 20 + 4},
      {"<p><img src=\"images/icon.png\"/>caption</p>", 8, 20},
      {"<p><span>a<img src=\"images/icon.png\"/> caption</span></p>", 10, 8 + 20},
  };
  for (const GapCase& c : cases) expectGaps(c, "figure { margin: 0 }");
}

// The word space after an element not shown is drawn (as a gap that counts
// as nothing) where white space is kept too; there it never starts a line.
TEST(SpacesAndBreaks, TheSpaceAfterAHiddenElementIsDrawnWhereWhiteSpaceIsKept) {
  const GapCase cases[] = {
      {"<pre>word<span class=\"hidden\">x</span> next</pre>", 8, 4 * 8 + 4},
      {"<p class=\"wrap\">word<span class=\"hidden\">x</span> next</p>", 8, 4 * 8 + 4},
      {"<p class=\"line\">word<span class=\"hidden\">x</span> next</p>", 8, 4 * 8 + 4},
      {"<p class=\"wrap\">word<span class=\"hidden\">x</span>\nnext</p>", 8, 4 * 8 + 4},
      {"<pre>word <span class=\"hidden\">x</span> next</pre>", 9, 4 * 8 + 4},
      {"<pre>word<span class=\"hidden\">x</span>next</pre>", 8, 4 * 8},
  };
  for (const GapCase& c : cases)
    expectGaps(c, ".hidden { display: none } pre { margin: 0 } .wrap { white-space: pre-wrap } "
                  ".line { white-space: pre-line }");
}

// Runs of spaces and tabs that white-space keeps are drawn as written (a
// tab stop every 32 px), their objects and the layout's invariants those of
// the collapsed text; tabs inside `pre` stay objects of their own.
TEST(SpacesAndBreaks, KeptRunsOfWhiteSpaceKeepTheCount) {
  const GapCase cases[] = {
      {"<p class=\"pre\">a   b</p>", 3, 8 + 8},
      {"<p class=\"wrap\">a\tb</p>", 3, 32 - 4},
      {"<p class=\"break\">a \t b</p>", 3, 32 + 4 - 4},
      {"<p>x <span class=\"pre\">a   b</span> y</p>", 7, 12 + 8 + 8 + 12},
      {"<pre>a\tb</pre>", 3, 32},
      {"<p class=\"pre\">a  <b>b</b>  c</p>", 5, 8 + 4 + 4 + 8 + 4},
  };
  for (const GapCase& c : cases)
    expectGaps(c, "pre { margin: 0 } .pre { white-space: pre } .wrap { white-space: pre-wrap } "
                  ".break { white-space: break-spaces }");
}

struct LineCase {
  const char* body;
  int32_t pageWidth;
  std::vector<std::u16string> lines;
};

// No line begins with closing punctuation after an inline element, nor
// breaks inside a decimal number or a host name (each split into text
// nodes at its full stops), nor, where keep-all asks, inside a Korean word.
TEST(SpacesAndBreaks, LinesBreakOnlyWhereTheTextAllows) {
  const LineCase cases[] = {
      // "see version 2." is 104 px; "25 " would need 20 more.
      {"<p>see version 2.25 now</p>", 112, {u"see version", u"2.25 now"}},
      {"<p>go to www.example.com now</p>", 130, {u"go to", u"www.example.com", u"now"}},
      // "www.example.com" is 120 px: the blank after it hangs past the line.
      {"<p>go to www.example.com now</p>", 121, {u"go to", u"www.example.com", u"now"}},
      {"<p>go to <a href=\"#\">www.</a>example.com now</p>", 121, {u"go to", u"www.example.com", u"now"}},
      {"<p>www.example.com now</p>", 121, {u"www.example.com", u"now"}},
      // A long address still breaks after a slash.
      {"<p>go to www.example.com/aaaa/bbbb now</p>", 130, {u"go to", u"www.example.com/", u"aaaa/bbbb now"}},
      {"<p>End.\nNext</p>", 40, {u"End.", u"Next"}},
      // "aaaa bbbb," is 76 px and needs room to spare; the blank after it
      // may hang past the line.
      {"<p>aaaa <i>bbbb</i>, cccc</p>", 76, {u"aaaa", u"bbbb,", u"cccc"}},
      {"<p>aaaa <math><mi>bbbb</mi></math>, cccc</p>", 76, {u"aaaa", u"bbbb,", u"cccc"}},
      {"<p>aaaa <i>bbbb</i>, cccc</p>", 77, {u"aaaa bbbb,", u"cccc"}},
      {"<p>aaaa <i>bbbb</i>, cccc</p>", 81, {u"aaaa bbbb,", u"cccc"}},
      // "그 할머니" is 72 px; keep-all moves the whole word down.
      {"<p class=\"keep\">\xea\xb7\xb8 \xed\x95\xa0\xeb\xa8\xb8\xeb\x8b\x88\xeb\x8a\x94</p>", 80,
       {u"\uADF8", u"\uD560\uBA38\uB2C8\uB294"}},
      {"<p>\xea\xb7\xb8 \xed\x95\xa0\xeb\xa8\xb8\xeb\x8b\x88\xeb\x8a\x94</p>", 80,
       {u"\uADF8 \uD560\uBA38\uB2C8", u"\uB294"}},
  };
  for (const LineCase& c : cases) {
    LayoutFixture fixture(c.pageWidth, 400);
    LaidOutDocument laidOut = fixture.layOutBody(c.body, ".keep { word-break: keep-all }");
    EXPECT_EQ(lineTexts(*laidOut.layout), c.lines) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

}  // namespace
}  // namespace Qorin
