// Word spaces the count drops but the page still shows, and where lines may
// not break, measured with the fixed-advance renderers (17 px font: letters
// 8 px, spaces 4 px, Hangul 17 px).
#include <gtest/gtest.h>

#include "layout_test_support.h"
#include "platform/text.h"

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

// No line begins with closing punctuation (after an inline element or a
// space) or ends with opening punctuation, nor breaks inside a decimal
// number or a host name (each split into text nodes at its full stops), nor,
// where keep-all asks, inside a Korean word; an ideographic space hangs.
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
      // A note's back-link "↩" (17 px) stays with the full stop before it:
      // "aaaa simpler." is 100 px.
      {"<p>aaaa simpler.<a href=\"#n\">\xe2\x86\xa9</a></p>", 110, {u"aaaa", u"simpler.\u21A9"}},
      {"<p>aaaa simpler.<a href=\"#n\">\xe2\x86\xa9\xef\xb8\x8e</a></p>", 130,
       {u"aaaa", u"simpler.\u21A9\uFE0E"}},
      {"<p>aaaa simpler.<a href=\"#n\">\xe2\x86\xa9</a></p>", 118, {u"aaaa simpler.\u21A9"}},
      // Colons and semicolons never begin a line, even after a space, in a
      // text or after an inline element ("cc aaaa" is 52 px).
      {"<p>cc aaaa ; bbbb</p>", 60, {u"cc", u"aaaa ;", u"bbbb"}},
      {"<p>cc aaaa : bbbb</p>", 60, {u"cc", u"aaaa :", u"bbbb"}},
      {"<p>cc <i>aaaa</i> ; bbbb</p>", 60, {u"cc", u"aaaa ;", u"bbbb"}},
      // An ideographic space after an ideographic full stop hangs at the end
      // of the line ("一二。" is 51 px).
      {"<p>\xe4\xb8\x80\xe4\xba\x8c\xe3\x80\x82\xe3\x80\x80\xe4\xb8\x89\xe5\x9b\x9b</p>", 60,
       {u"\u4E00\u4E8C\u3002\u3000", u"\u4E09\u56DB"}},
      // Opening punctuation never ends a line, before an inline element too
      // ("aaaa (" is 44 px), in a right-to-left block as in any other.
      {"<p dir=\"rtl\">aaaa (<span>bbbb</span>) cc</p>", 50, {u"aaaa", u"(bbbb)", u"cc"}},
      {"<p dir=\"rtl\">aaaa (<a href=\"#n\">bbbb</a>) cc</p>", 50, {u"aaaa", u"(bbbb)", u"cc"}},
      {"<p dir=\"rtl\">aaaa (<span><b>bbbb</b></span>) cc</p>", 50, {u"aaaa", u"(bbbb)", u"cc"}},
      // Nor before a space ("( bbbb)" is 52 px), also the drawn space of a
      // line break in the markup.
      {"<p dir=\"rtl\">aaaa (\n<span>bbbb</span>) cc</p>", 60, {u"aaaa", u"(bbbb)", u"cc"}},
      {"<p dir=\"rtl\">aaaa ( <span>bbbb</span>) cc</p>", 60, {u"aaaa", u"( bbbb)", u"cc"}},
      // The drawn space before the inline element counts in the room the
      // kept words need ("aaaa (" 44 px, the space 4, "bbbb)" 40).
      {"<p dir=\"rtl\">aaaa (\n<span>bbbb</span>) cc</p>", 86, {u"aaaa", u"(bbbb) cc"}},
      {"<p>aaaa bbbb\n<i>, cc</i></p>", 76, {u"aaaa", u"bbbb, cc"}},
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

// Text that does not wrap (`nowrap`, `pre`) goes to the next line whole
// where the line has no room left for it, across its elements and kept
// white space too; wider than a whole line, it breaks at its blanks as
// running text does, and no run reaches past the line's side.
TEST(SpacesAndBreaks, TextThatDoesNotWrapBreaksOnlyWhereNoLineHoldsIt) {
  const LineCase cases[] = {
      // "aaaa bbbb cccc" is 104 px, "cccc dddd" 68.
      {"<p>aaaa bbbb <span class=\"n\">cccc dddd</span> eeee</p>", 120, {u"aaaa bbbb", u"cccc dddd eeee"}},
      {"<p>aaaa bbbb <span class=\"n\">cccc <b>dddd</b></span> eeee</p>", 120, {u"aaaa bbbb", u"cccc dddd eeee"}},
      {"<p>aaaa bbbb <span class=\"n\"><i>cccc</i> <b>dd</b>dd</span> eeee</p>", 120,
       {u"aaaa bbbb", u"cccc dddd eeee"}},
      // The word before it goes down with it where no blank parts them.
      {"<p>aaaa bbbb x<span class=\"n\">cccc dddd</span> eeee</p>", 120, {u"aaaa bbbb", u"xcccc dddd eeee"}},
      // Set in small capitals, whose pieces change fonts.
      {"<p>aaaa bbbb <span class=\"n sc\">Cccc Dddd</span> ee</p>", 120, {u"aaaa bbbb", u"CCCC DDDD ee"}},
      // Nor at a line break between its elements, drawn as a space.
      {"<p>aa <span class=\"n\"><b>bbbb</b>\n<b>cccc</b></span> dd</p>", 80, {u"aa", u"bbbbcccc", u"dd"}},
      // White space kept as written: the run and what follows it go down
      // together ("x  = f(a);" is 84 px).
      {"<p>aaaa bbbb <code class=\"p\">x  = f(a);</code> cc</p>", 130, {u"aaaa bbbb", u"x = f(a); cc"}},
      // A source line of `pre` text after other text on its line.
      {"<p>aaaa <span class=\"p\">bbbb cccc\ndddd</span></p>", 100, {u"aaaa", u"bbbb cccc", u"dddd"}},
      // Wider than the line: the run starts a line and fills each line it
      // takes, breaking at its blanks (176 px in a 100 px line).
      {"<p>aa <span class=\"n\">bbbb cccc dddd eeee ffff</span> gg</p>", 100,
       {u"aa", u"bbbb cccc", u"dddd eeee", u"ffff gg"}},
      {"<p>aa <span class=\"n\"><b>bbbb</b> cccc dddd <i>eeee</i> ffff</span> gg</p>", 100,
       {u"aa", u"bbbb cccc", u"dddd eeee", u"ffff gg"}},
      {"<p>aa <span class=\"n\">bbbb <b>cccc</b>, <b>dddd</b> eeee</span></p>", 100,
       {u"aa", u"bbbb cccc,", u"dddd eeee"}},
      // Breaking so, it keeps a word across an element's edge whole.
      {"<p>aa <span class=\"n\">bbbb cccc <b>dd</b><i>ee</i></span></p>", 100, {u"aa", u"bbbb cccc", u"ddee"}},
      // A word wider than the line in it still breaks between its letters.
      {"<p>aa <span class=\"n\">bb ccccccccccccccc</span></p>", 100, {u"aa", u"bb", u"cccccccccccc", u"ccc"}},
  };
  for (const LineCase& c : cases) {
    LayoutFixture fixture(c.pageWidth, 400);
    LaidOutDocument laidOut = fixture.layOutBody(
        c.body, ".n { white-space: nowrap } .p { white-space: pre } .sc { font-variant: small-caps }");
    EXPECT_EQ(lineTexts(*laidOut.layout), c.lines) << c.body;
    for (IBox* run : boxesOfKind(*laidOut.layout, kAnonymousBox))
      EXPECT_LE(run->x + run->outerWidth(), c.pageWidth) << c.body;
    EXPECT_EQ(layoutProblems(*laidOut.document, *laidOut.layout, fixture.package.dictionary()),
              std::vector<std::string>{})
        << c.body;
  }
}

// The words of a text as written, split at its spaces.
std::vector<std::u16string> wordsOf(std::u16string_view text) {
  std::vector<std::u16string> words;
  forEachWord(text, [&](std::u16string_view word) { words.emplace_back(word); });
  return words;
}

// Lays out `body` (tags and all) in a paragraph at 22 widths from
// `narrowest` (wider than any word) and expects the words read from the
// lines to be the words written.
void expectWordsWhole(const std::string& body, int32_t narrowest) {
  std::string text;
  bool inTag = false;
  for (const char c : body) {
    inTag = inTag ? c != '>' : c == '<';
    if (!inTag && c != '>') text += c == '\n' ? ' ' : c;
  }
  const std::vector<std::u16string> words = wordsOf(lumeno::utf8ToUtf16(text));
  for (int32_t width = narrowest; width < narrowest + 22 * 12; width += 12) {
    LayoutFixture fixture(width, 400);
    LaidOutDocument laidOut = fixture.layOutBody("<p>" + body + "</p>");
    std::u16string lines;
    for (const std::u16string& line : lineTexts(*laidOut.layout)) lines += line + u' ';
    EXPECT_EQ(wordsOf(lines), words) << body << " at " << width;
  }
}

// A quotation mark stays with the word it stands against, before it (an
// elision: ’em, ’tis) or after it, at a line's start and end, in a text
// and across inline elements: lines break only at the blanks between the
// words, at every width, so the words read from the lines are the words
// written.  `Q` stands for the mark.
TEST(SpacesAndBreaks, QuotationMarksStayWithTheirWords) {
  const char* const marks[] = {"\xe2\x80\x99", "\xe2\x80\x98", "\xe2\x80\x9c", "\xe2\x80\x9d", "'", "\""};
  const std::string shapes[] = {
      "aaaa bbbb. Qcccc dd eeeeQ, ffff Qgg.",
      "aaaa <i>bbbb.</i> Qcccc dd <i>eeee</i>Q ffff <i>hh</i> Qgg.",
      "aaaa bbbb<i>.</i> Qcccc <b>dd</b> QeeeeQ <i>ffff.</i> Qgg Qhh.",
      "aaaa bb <i>Qcccc</i> dd <i>QeeeeQ</i> ff, <i>Qgg</i>Q hh.",
      // The mark ends one element's text and the word begins the next
      // element, or the mark stands alone in one.
      "aaaa bbbb Q<i>cccc</i> dd eeee Q<b>ff</b>Q gg Q<i>hh.</i>",
      "aaaa <i>bbbb Q</i>cccc dd <b>eeee</b> <i>Q</i>ffff <i>gg</i> Q<i>hh</i>.",
      // A closing mark right after an element's word, before a blank.
      "aaaa <i>bbbb</i>Q cccc <b>dd</b>Q<i> eeee</i> <i>ff</i>Q, gg.",
      // A mark between an element's word and the letters after it (an
      // apostrophe: <i>John</i>’s), or alone between two elements.
      "aaaa <code>bbbb</code>Qs cccc <i>dd</i>Qeeee <b>ffff</b>Qgg, hh.",
      "aaaa <i>bbbb</i>Q<b>cc</b> dddd <i>ee</i>Q<i>ffff</i> gg.",
  };
  for (const char* mark : marks)
    for (const std::string& shape : shapes) {
      std::string body;
      for (const char c : shape) body += c == 'Q' ? mark : std::string(1, c);
      expectWordsWhole(body, 80);
    }
}

// A word keeps what is written against it across an element's edge: its
// footnote marker, the letters of a word set in spans one by one, a run of
// words in bold, italic and code with nothing between them.  Lines break
// only at the blanks, at every width where each word fits.
TEST(SpacesAndBreaks, WordsStayWholeAcrossElementEdges) {
  const char* const shapes[] = {
      "the treaty<sup><a href=\"#n1\">1</a></sup> was signed that year<sup>23</sup> in peace<sup>4</sup>, so.",
      "The <span>f</span><span>i</span><span>r</span><span>s</span><span>t</span> day and the "
      "<span>s</span><span>e</span><span>c</span><span>o</span><span>n</span><span>d</span> night.",
      "a <b>bold</b><i>italic</i><code>code</code> run and <i>more</i><b>words</b> here.",
      "the tr<b>eat</b>y<sup>5</sup> and some<i>thing</i>s of <i>o</i>ld<b>en</b> days.",
  };
  for (const char* shape : shapes) expectWordsWhole(shape, 128);
  // At 80 px the first line holds "the treaty" but not its marker.
  LayoutFixture fixture(80, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p>the treaty<sup><a>1</a></sup> was</p>");
  EXPECT_EQ(lineTexts(*laidOut.layout), (std::vector<std::u16string>{u"the", u"treaty1", u"was"}));
}

// A word of spans wider than the line has no earlier break: it fills each
// line and breaks at the edge where it must, never a letter a line.
TEST(SpacesAndBreaks, AWordOfSpansWiderThanTheLineFillsIt) {
  std::string letters;
  for (char c = 'a'; c <= 'y'; ++c) letters += std::string("<span>") + c + "</span>";
  LayoutFixture fixture(84, 400);
  LaidOutDocument laidOut = fixture.layOutBody("<p>x " + letters + "</p>");
  EXPECT_EQ(lineTexts(*laidOut.layout),
            (std::vector<std::u16string>{u"x", u"abcdefghij", u"klmnopqrst", u"uvwxy"}));
}

}  // namespace
}  // namespace Qorin
