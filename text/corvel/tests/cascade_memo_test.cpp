// An element styled while the document is read takes the record of an
// element before it only when its cascade was given the same: an element
// beside it that differs in any input the cascade reads gets its own values.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace Qorin {
namespace {

std::vector<const CPellin*> elementsNamed(const RenderDocument& document, std::u16string_view name) {
  std::vector<const CPellin*> found;
  for (const auto& node : document.nodes)
    if (const CPellin* element = asElement(node.get()); element && element->name == name) found.push_back(element);
  return found;
}

TEST(CascadeMemo, AnElementGivenAnythingElseThanTheOneBeforeItKeepsItsOwnValues) {
  struct Case {
    const char* what;
    std::string body;
    std::string css;
    const char16_t* name;  // the first and the last element of this name are compared
    std::function<bool(const StyleRecord& first, const StyleRecord& last)> differ;
  };
  const auto colour = [](const StyleRecord& a, const StyleRecord& b) { return a.font.color != b.font.color; };
  const std::vector<Case> cases = {
      {"hidden attribute", "<p>a</p><p hidden=\"\">b</p>", "", u"p",
       [](const StyleRecord& a, const StyleRecord& b) { return a.box.displayCode != b.box.displayCode; }},
      {"dir attribute", "<p>a</p><p dir=\"rtl\">b</p>", "", u"p",
       [](const StyleRecord& a, const StyleRecord& b) { return a.text.rtl() != b.text.rtl(); }},
      {"style attribute", "<p>a</p><p style=\"color: red\">b</p>", "", u"p", colour},
      {"another class", "<p>a</p><p class=\"x\">b</p>", "p.x { color: red }", u"p", colour},
      {"a place rule", "<p>a</p><p>b</p>", "p + p { color: red }", u"p", colour},
      {"another parent", "<div><p>a</p></div><div class=\"x\"><p>b</p></div>", "div.x { color: red }", u"p", colour},
      {"a rule merged into a matched one after it",
       "<p>a</p><style>p { color: red }</style><p>b</p>", "p { color: blue }", u"p", colour},
      // The same parent record around both lists; only the inner one is
      // inside another list.
      {"a list inside another list",
       "<div class=\"x\"><ul><li>a</li></ul></div><ul><li><div class=\"x\"><ul><li>b</li></ul></div></li></ul>", "",
       u"ul",
       [](const StyleRecord& a, const StyleRecord& b) { return a.list.markerCode != b.list.markerCode; }},
  };
  for (const Case& test : cases) {
    LayoutFixture fixture(300, 400);
    LaidOutDocument laidOut = fixture.layOutBody(test.body, test.css);
    ASSERT_TRUE(laidOut.document) << test.what;
    const std::vector<const CPellin*> found = elementsNamed(*laidOut.document, test.name);
    ASSERT_GE(found.size(), 2u) << test.what;
    EXPECT_TRUE(test.differ(styleOf(found.front()), styleOf(found.back()))) << test.what;
  }
}

TEST(CascadeMemo, ParagraphsTakeTheValuesOfTheirOwnCellInEveryRowOfATable) {
  LayoutFixture fixture(300, 400);
  std::string body = "<table>";
  for (int row = 0; row < 50; ++row) body += "<tr><td class=\"a\"><p>a</p></td><td class=\"b\"><p>b</p></td></tr>";
  LaidOutDocument laidOut = fixture.layOutBody(body + "</table>", "td.a { width: 30% } td.b { color: red }");
  ASSERT_TRUE(laidOut.document);
  const std::vector<const CPellin*> paragraphs = elementsNamed(*laidOut.document, u"p");
  ASSERT_EQ(paragraphs.size(), 100u);
  // Under the red cells the paragraphs are red; under the others they are not.
  for (size_t at = 0; at < paragraphs.size(); ++at)
    EXPECT_EQ(styleOf(paragraphs[at]).font.color.empty(), at % 2 == 0) << at;
}

}  // namespace
}  // namespace Qorin
