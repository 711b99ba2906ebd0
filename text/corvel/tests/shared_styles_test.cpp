// Elements whose cascade gives the same values hold one computed style
// record, and each still reads its own: the pixel sizes the layout writes
// for one element, and a style sheet linked late, change no other element.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "layout_test_support.h"

namespace Qorin {
namespace {

std::vector<CPellin*> elementsNamed(RenderDocument& document, std::u16string_view name) {
  std::vector<CPellin*> found;
  for (const auto& node : document.nodes)
    if (CPellin* element = asElement(node.get()); element && element->name == name) found.push_back(element);
  return found;
}

CBlockBox* blockOf(PageLayout& layout, const CPellin* element) {
  for (IBox* box : boxesOfKind(layout, kBlockBox))
    if (box->getNode() == element) return static_cast<CBlockBox*>(box);
  return nullptr;
}

TEST(SharedStyles, ATableOfOneKindOfRowHoldsAFewRecordsHoweverLong) {
  for (const int rows : {10, 1000}) {
    LayoutFixture fixture(300, 400);
    std::string body = "<table>";
    for (int row = 0; row < rows; ++row)
      body += "<tr><td class=\"a\"><p>Item " + std::to_string(row) +
              "</p></td><td class=\"b\"><p>Boils water.</p></td></tr>";
    LaidOutDocument laidOut =
        fixture.layOutBody(body + "</table>", "td { border: 1px solid #000; padding: 2px } td.a { width: 30% }");
    ASSERT_TRUE(laidOut.document);
    std::set<const StyleRecord*> records;
    size_t elements = 0;
    for (const auto& node : laidOut.document->nodes)
      if (const CPellin* element = asElement(node.get())) {
        records.insert(element->style.get());
        ++elements;
      }
    EXPECT_GE(elements, static_cast<size_t>(5 * rows)) << rows << " rows";
    EXPECT_LE(records.size(), 12u) << rows << " rows: one record for each kind of element";
    // The cells still take their own column's widths.
    const std::vector<CPellin*> cells = elementsNamed(*laidOut.document, u"td");
    ASSERT_EQ(cells.size(), static_cast<size_t>(2 * rows));
    CBlockBox* first = blockOf(*laidOut.layout, cells[0]);
    CBlockBox* second = blockOf(*laidOut.layout, cells[1]);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->outerWidth(), second->outerWidth());
    EXPECT_EQ(styleOf(cells[0]).box.border[kSideLeft].width, 1);
  }
}

// The same paragraph style in blocks of different widths: each paragraph's
// margins and width are its own block's share, whichever was laid out
// first, and a paragraph in a block as wide as another's shares its record.
TEST(SharedStyles, EachElementKeepsThePixelsOfItsOwnBlock) {
  LayoutFixture fixture(400, 600);
  LaidOutDocument laidOut = fixture.layOutBody(
      "<div style=\"width: 100px\"><p>One</p></div><div style=\"width: 200px\"><p>Two</p></div>"
      "<div style=\"width: 200px\"><p>Three</p></div><p>Four</p>",
      "p { margin: 0 10%; width: 50% } div { margin: 0 }");
  ASSERT_TRUE(laidOut.document);
  const std::vector<CPellin*> paragraphs = elementsNamed(*laidOut.document, u"p");
  ASSERT_EQ(paragraphs.size(), 4u);
  struct Expected {
    int32_t margin, width;
  };
  const Expected expected[] = {{10, 50}, {20, 100}, {20, 100}, {40, 200}};
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const BoxStyle& box = styleOf(paragraphs[i]).box;
    EXPECT_EQ(box.marginPx[kSideLeft], expected[i].margin) << "paragraph " << i;
    EXPECT_EQ(box.widthPx, expected[i].width) << "paragraph " << i;
    CBlockBox* block = blockOf(*laidOut.layout, paragraphs[i]);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->marginLeft, expected[i].margin) << "paragraph " << i;
    EXPECT_EQ(block->contentWidth, expected[i].width) << "paragraph " << i;
  }
  EXPECT_EQ(paragraphs[1]->style.get(), paragraphs[2]->style.get());
  EXPECT_NE(paragraphs[0]->style.get(), paragraphs[1]->style.get());

  // Laid out again on a narrower page, the page-wide paragraph follows it
  // and the others keep their blocks' pixels.
  PageLayout narrow(200, 600);
  fixture.host.pageWidth = 200;
  layoutDocument(fixture.host, *laidOut.document, narrow);
  EXPECT_EQ(styleOf(paragraphs[3]).box.widthPx, 100);
  EXPECT_EQ(styleOf(paragraphs[3]).box.marginPx[kSideLeft], 20);
  EXPECT_EQ(styleOf(paragraphs[0]).box.widthPx, 50);
  EXPECT_EQ(styleOf(paragraphs[1]).box.widthPx, 100);
}

// Paragraphs that shared a record before a style sheet linked in the body
// each take what its rules give: the late sheet's rule for one class
// colours only the paragraphs of that class, wherever they stand.
TEST(SharedStyles, AStyleSheetLinkedLateStylesOnlyTheElementsItsRulesMatch) {
  LayoutFixture fixture(300, 400);
  fixture.package.addFile(u"late.css", "p.x { color: #ff0000; margin-left: 7px }");
  LaidOutDocument laidOut = fixture.layOutBody(
      "<p class=\"x\">Red</p><p class=\"y\">Plain</p><link rel=\"stylesheet\" href=\"late.css\"/>"
      "<p class=\"y\">Plain after</p><p class=\"x\">Red after</p>");
  ASSERT_TRUE(laidOut.document);
  const std::vector<CPellin*> paragraphs = elementsNamed(*laidOut.document, u"p");
  ASSERT_EQ(paragraphs.size(), 4u);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const bool red = paragraphs[i]->classes.holds(u"x");
    const StyleRecord& style = styleOf(paragraphs[i]);
    EXPECT_EQ(style.font.colorValue, red ? COLORREF(0x0000FF) : COLORREF(0)) << "paragraph " << i;
    EXPECT_EQ(style.box.marginPx[kSideLeft], red ? 7 : 0) << "paragraph " << i;
  }
}

}  // namespace
}  // namespace Qorin
