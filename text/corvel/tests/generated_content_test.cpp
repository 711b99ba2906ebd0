// Text that ::before and ::after rules generate: drawn where CSS puts it,
// in the pseudo-element's style, but never counted, so every object index
// and UTF-8 offset of the book stays what it is without the rules.
#include <gtest/gtest.h>

#include "layout_test_support.h"

namespace Qorin {
namespace {

// The texts of the laid-out runs, in order, as they were cut.
std::u16string laidOutText(PageLayout& layout) {
  std::u16string text;
  for (IBox* box : boxesOfKind(layout, kAnonymousBox))
    if (const CMarothText* run = static_cast<CAnonymousBox*>(box)->text()) text += run->text;
  return text;
}

TEST(GeneratedContent, IsDrawnButCountsAsNoObject) {
  struct Case {
    const char* css;
    const char* body;
    const char16_t* drawn;
  };
  const Case cases[] = {
      {".dir::before { content: \"(\" } .dir::after { content: \")\" }", "<p><i class='dir'>Exits.</i> Night.</p>",
       u"(Exits.) Night."},
      // A play's stage directions, as Standard Ebooks marks them.
      {"@namespace epub \"http://www.idpf.org/2007/ops\"; "
       "i[epub|type~=\"z3998:stage-direction\"]::before { content: \"(\"; font-style: normal } "
       "i[epub|type~=\"z3998:stage-direction\"]::after { content: \")\" }",
       "<p xmlns:epub='http://www.idpf.org/2007/ops'>Hamlet <i epub:type='z3998:stage-direction'>aside</i></p>",
       u"Hamlet (aside)"},
      {"abbr[title]::after { content: \" (\" attr(title) \")\" }", "<p><abbr title='et cetera'>etc.</abbr></p>",
       u"etc. (et cetera)"},
      {"p.note:before { content: 'Note: ' } blockquote::before { content: \"\\201C\" }",
       "<p class='note'>read</p><blockquote>quoted</blockquote>", u"Note: read\u201Cquoted"},
      // Keys of every form reach the element: its id, one of its classes,
      // none (an attribute test alone); the later key's content wins.
      {"[title]::before { content: '*' } p#k::after { content: '!' } .note::before { content: '>' } "
       "#k::before { content: '#' }",
       "<p id='k' class='x note' title='t'>a</p><p class='x'>b</p>", u">a!b"},
      // A dictionary's parts of speech: a compound's classes must all be
      // among the entry's, whichever comes last.
      {"dfn::after { content: '.' } dt.noun > dfn::after { content: ', n.' } "
       "dt.adjective > dfn::after { content: ', adj.' } "
       "dt.adjective.noun > dfn::after { content: ', adj. and n.' }",
       "<dl><dt class='noun'><dfn>Abacot</dfn></dt><dt class='adjective noun'><dfn>White</dfn></dt>"
       "<dt class='adjective'><dfn>Able</dfn></dt><dt class='verb'><dfn>Go</dfn></dt></dl>",
       u"Abacot, n.White, adj. and n.Able, adj.Go."},
      // Both spellings name one pseudo-element: the later rule wins.
      {"p::after { content: '!' } p:after { content: '?' }", "<p>what</p>", u"what?"},
      {".a::before { content: \"say \\\"hi\\\" \" }", "<p class='a'>x</p>", u"say \"hi\" x"},
      {"p::before { content: none } p::after { content: normal }", "<p>plain</p>", u"plain"},
      {".h::before { content: \"x\" } span::after { content: \"!\" }",
       "<p>a<span class='h' style='display: none'>b</span><span/></p>", u"a!"},
      // The engine draws a quotation's marks as its text already.
      {"q::before { content: open-quote } q::after { content: close-quote }", "<p><q>hi</q></p>", u"\u201Chi\u201D"},
  };
  for (const Case& c : cases) {
    LayoutFixture withRules(300, 400);
    withRules.package.addFile(u"doc.xhtml", std::string("<html><head><style>") + c.css + "</style></head><body>" +
                                                c.body + "</body></html>");
    LaidOutDocument drawn = withRules.layOut(u"doc.xhtml");
    LayoutFixture without(300, 400);
    LaidOutDocument plain = without.layOutBody(c.body);
    EXPECT_EQ(laidOutText(*drawn.layout), c.drawn) << c.css;
    EXPECT_EQ(drawn.layout->totalObjects(), plain.layout->totalObjects()) << c.css;
    EXPECT_EQ(drawn.layout->utf8IndexOfPage(drawn.layout->pageCount()),
              plain.layout->utf8IndexOfPage(plain.layout->pageCount()))
        << c.css;
    EXPECT_EQ(layoutProblems(*drawn.document, *drawn.layout, withRules.package.dictionary()),
              std::vector<std::string>{})
        << c.css;
  }
}

// The generated text is set in the pseudo-element's style, on the line
// before the element's own text, and takes room there.
TEST(GeneratedContent, TakesItsOwnStyleAndRoom) {
  LayoutFixture fixture(300, 400);
  LaidOutDocument laidOut =
      fixture.layOutBody("<p><i>aside</i></p>", "i::before { content: \"((\"; font-style: normal; color: red }");
  std::vector<IBox*> runs = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->getNode()->name, u"::before");
  EXPECT_EQ(styleOf(runs[0]->getNode()).font.italicCode, 0);
  EXPECT_EQ(styleOf(runs[0]->getNode()).font.colorValue, RGB(255, 0, 0));
  EXPECT_EQ(static_cast<CAnonymousBox*>(runs[0])->objectCount, 0);
  EXPECT_EQ(runs[1]->x, 2 * 8);  // after the two parentheses
  EXPECT_EQ(static_cast<CAnonymousBox*>(runs[1])->objectCount, 5);
}

// An opening parenthesis a ::before draws never ends a line: it goes down
// with the first word of the element's content.
TEST(GeneratedContent, AnOpeningParenthesisStaysWithTheWordAfterIt) {
  LayoutFixture fixture(50, 400);  // "abcd (" fits in 44 px, "abcd (ef" does not
  LaidOutDocument laidOut = fixture.layOutBody("<p>abcd <i>ef</i></p>", "i::before { content: \"(\" }");
  std::vector<IBox*> runs = boxesOfKind(*laidOut.layout, kAnonymousBox);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(static_cast<CAnonymousBox*>(runs[1])->text()->text, u"(");
  EXPECT_EQ(runs[1]->x, 0);
  EXPECT_EQ(runs[2]->x, 8);
}

// Each generated text of the document, in document order.
std::vector<std::u16string> generatedTexts(const RenderDocument& document) {
  std::vector<std::u16string> texts;
  for (const auto& node : document.nodes)
    if (auto found = document.generatedContent.find(asElement(node.get())); found != document.generatedContent.end())
      for (const GeneratedText* side : {&found->second.before, &found->second.after})
        if (side->text) texts.push_back(side->text->text);
  return texts;
}

// A document's generated text together is no longer than its budget (here
// the floor: the documents are small): the pseudo-element that reaches it
// is cut there, whatever its strings and attr() values repeat, never inside
// a surrogate pair or a counter's numbers, and the ones after it generate
// nothing.
TEST(GeneratedContent, IsCutAtTheDocumentsBudget) {
  ASSERT_EQ(kGeneratedTextFloor, 4096u);
  const std::string longTitle(2000, 't');
  std::string smiles = "a";
  std::u16string smilesCut = u"a";
  for (int i = 0; i < 3000; ++i) smiles += "\U0001F600";
  for (int i = 0; i < 2047; ++i) smilesCut += u"\U0001F600";
  struct Case {
    std::string css, body;
    std::vector<std::u16string> generated;
  };
  const Case cases[] = {
      {"p::after { content: '" + std::string(5000, 'x') + "' }", "<p>a</p><p>b</p>", {std::u16string(4096, u'x')}},
      {"abbr::after { content: attr(title) attr(title) attr(title) }",
       "<p><abbr title='" + longTitle + "'>a</abbr> <abbr title='u'>b</abbr></p>",
       {std::u16string(4096, u't')}},
      {"p::before { content: '" + smiles + "' }", "<p>a</p>", {smilesCut}},
      {"p::before { content: '12' } p::after { content: '" + std::string(5000, 'x') + "' }",
       "<p>a</p><p>b</p>",
       {u"12", std::u16string(4094, u'x')}},
      // What a counter writes is cut before its numbers, never inside them
      // (the names read, "n" and " 1069", were paid first).
      {"p { counter-increment: n 1069 } p::before { content: '" + std::string(4087, 'x') + "' counter(n) }",
       "<p>a</p>",
       {std::u16string(4087, u'x')}},
      {"div { counter-reset: n } p { counter-increment: n } p::before { content: '" + std::string(4091, 'x') +
           "' counters(n, '.') }",
       "<div><div><p>a</p></div></div>",
       {std::u16string(4091, u'x')}},
  };
  for (const Case& c : cases) {
    LayoutFixture fixture(300, 400);
    fixture.package.addFile(u"s.css", c.css);
    fixture.package.addFile(
        u"doc.xhtml", "<html><head><link rel='stylesheet' href='s.css'/></head><body>" + c.body + "</body></html>");
    LaidOutDocument laidOut = fixture.layOut(u"doc.xhtml");
    EXPECT_EQ(generatedTexts(*laidOut.document), c.generated) << c.css.substr(0, 40);
    size_t units = 0;
    for (const std::u16string& text : c.generated) units += text.size();
    EXPECT_EQ(laidOut.document->generatedTextUnits, units) << c.css.substr(0, 40);
  }
}

// The shape of a hostile book: a 100 KB string after each of 10,000
// paragraphs lays out one cut copy, as long as the document, not a
// gigabyte; the paragraphs keep their objects.
TEST(GeneratedContent, AHundredKilobyteStringOverTenThousandParagraphsIsCutOnce) {
  std::string body;
  for (int i = 0; i < 10000; ++i) body += "<p>x</p>\n";
  const std::string document =
      "<html><head><link rel='stylesheet' href='s.css'/></head><body>" + body + "</body></html>";
  LayoutFixture fixture(600, 800);
  fixture.package.addFile(u"s.css", "p::after { content: \"" + std::string(100 * 1024, 'A') + "\" }");
  fixture.package.addFile(u"doc.xhtml", document);
  LaidOutDocument laidOut = fixture.layOut(u"doc.xhtml");
  EXPECT_EQ(generatedTexts(*laidOut.document), std::vector<std::u16string>{std::u16string(document.size(), u'A')});
  EXPECT_EQ(laidOut.layout->totalObjects(), 10000);
}

}  // namespace
}  // namespace Qorin
