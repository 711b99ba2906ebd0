// Documents that give up their nodes and boxes beyond the kept number: they
// answer page counts, positions and links without being read again, and when
// drawn or asked about they are laid out again into the very pages they had,
// highlights included, at the page size their pages were made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const RECT kArea{0, 0, 300, 240};
const std::vector<std::u16string> kNames = {u"a.xhtml", u"b.xhtml", u"c.xhtml"};

// Three documents of several pages each, the second with an anchor past its
// first page, a link and Hangul; the same highlight over the second.
void loadBook(RenderFixture& fixture) {
  std::string body;
  for (int i = 1; i <= 24; ++i) {
    body += "<p>Paragraph " + std::to_string(i) + " has some words in it.</p>";
    if (i == 12) body += "<p id=\"mid\">한글 <a href=\"a.xhtml\">link</a></p>";
  }
  ASSERT_TRUE(fixture.load(kNames[0], paragraphs(30)));
  ASSERT_TRUE(fixture.load(kNames[1], xhtml(body)));
  ASSERT_TRUE(fixture.load(kNames[2], paragraphs(12)));
  EpubRender_addScrap(fixture.render, kNames[1].c_str(), EPUB_SCRAP_FILL, 3, 40, 0x00FFFF, 100);
}

struct ScrapCall {
  int32_t part;
  RECT rect;
  int32_t first, end;
  bool operator==(const ScrapCall& o) const {
    return part == o.part && first == o.first && end == o.end && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom;
  }
};

void recordScrap(void* data, int32_t part, const RECT* rect, int32_t first, int32_t end) {
  static_cast<std::vector<ScrapCall>*>(data)->push_back({part, *rect, first, end});
}

// Everything the exports answer about one document, page by page.
struct DocumentAnswers {
  int32_t pages = 0;
  std::vector<int32_t> positions;  // object and UTF-8 indexes and counts per page
  std::vector<std::vector<std::string>> drawings;
  std::vector<ScrapCall> scraps;
  int32_t anchorPage = 0;
  bool operator==(const DocumentAnswers&) const = default;
};

std::vector<int32_t> positionsOf(EpubRender* render, const char16_t* name) {
  std::vector<int32_t> positions;
  const int32_t pages = EpubRender_getPageLength(render, name);
  for (int32_t page = 0; page <= pages; ++page) {
    positions.push_back(EpubRender_getObjectIndex(render, name, page));
    positions.push_back(EpubRender_getObjectCount(render, name, page));
    positions.push_back(EpubRender_getObjectIndexUTF8(render, name, page));
    positions.push_back(EpubRender_getObjectCountUTF8(render, name, page));
  }
  return positions;
}

DocumentAnswers answersOf(EpubRender* render, const std::u16string& name) {
  DocumentAnswers answers;
  answers.pages = EpubRender_getPageLength(render, name.c_str());
  answers.positions = positionsOf(render, name.c_str());
  answers.anchorPage = EpubRender_getLink(render, name.c_str(), u"mid");
  for (int32_t page = 0; page < answers.pages; ++page) {
    auto dc = lumeno::DeviceContext::createRecording();
    EXPECT_TRUE(EpubRender_draw(render, name.c_str(), page, dc.get(), &kArea, recordScrap, &answers.scraps));
    answers.drawings.push_back(dc->recorded());
  }
  return answers;
}

int readsOf(const RenderFixture& fixture, const std::u16string& name) {
  return int(std::count(fixture.reads.begin(), fixture.reads.end(), name));
}

TEST(KeptLayouts, DroppedDocumentsAnswerWithoutRereadingAndDrawTheirOwnPagesAgain) {
  RenderFixture whole;
  RenderFixture light(300, 240, u"20px", 1);
  loadBook(whole);
  loadBook(light);
  for (const std::u16string& name : kNames) ASSERT_GT(EpubRender_getPageLength(whole.render, name.c_str()), 1);

  // Only c keeps its boxes: a and b answer counts and positions as laid out.
  for (const std::u16string& name : kNames) {
    EXPECT_EQ(EpubRender_getPageLength(light.render, name.c_str()),
              EpubRender_getPageLength(whole.render, name.c_str()));
    EXPECT_EQ(positionsOf(light.render, name.c_str()), positionsOf(whole.render, name.c_str()));
    EXPECT_EQ(EpubRender_getLink(light.render, name.c_str(), u"mid"),
              EpubRender_getLink(whole.render, name.c_str(), u"mid"));
  }
  EXPECT_GT(EpubRender_getLink(light.render, kNames[1].c_str(), u"mid"), 0);
  EXPECT_TRUE(light.reads.empty()) << "nothing was read again";

  // Drawn, each is laid out again from the host's bytes, highlight and all;
  // the second time round, each again.
  for (int round = 1; round <= 2; ++round) {
    for (const std::u16string& name : kNames) {
      const DocumentAnswers expected = answersOf(whole.render, name);
      EXPECT_EQ(answersOf(light.render, name), expected) << round;
    }
  }
  EXPECT_EQ(readsOf(light, kNames[1]), 2);
  EXPECT_FALSE(answersOf(light.render, kNames[1]).scraps.empty());
}

TEST(KeptLayouts, ADroppedDocumentKeepsItsPageSizeUntilItsOwnRelayout) {
  RenderFixture whole;
  RenderFixture light(300, 240, u"20px", 1);
  for (RenderFixture* fixture : {&whole, &light}) {
    loadBook(*fixture);
    // A narrower page, the documents left at the old one for now.
    const SIZE narrow{200, 240};
    EpubRender_calcPageSize(fixture->render, &narrow, 0);
  }
  // a, dropped, is laid out again at the size of the pages it answers for.
  EXPECT_EQ(answersOf(light.render, kNames[0]), answersOf(whole.render, kNames[0]));
  // Its own relayout, and then a whole one, bring the new size.
  for (RenderFixture* fixture : {&whole, &light})
    ASSERT_TRUE(EpubRender_relayoutDocument(fixture->render, kNames[1].c_str()));
  EXPECT_EQ(answersOf(light.render, kNames[1]), answersOf(whole.render, kNames[1]));
  for (RenderFixture* fixture : {&whole, &light}) {
    const SIZE wide{280, 200};
    EpubRender_calcPageSize(fixture->render, &wide, 1);
  }
  for (const std::u16string& name : kNames) EXPECT_EQ(answersOf(light.render, name), answersOf(whole.render, name));
}

TEST(KeptLayouts, ADroppedDocumentTheHostNoLongerServesDrawsNothingButKeepsItsPositions) {
  RenderFixture light(300, 240, u"20px", 1);
  loadBook(light);
  const std::vector<int32_t> positions = positionsOf(light.render, kNames[0].c_str());
  light.files.erase(kNames[0]);
  auto dc = lumeno::DeviceContext::createRecording();
  EXPECT_FALSE(EpubRender_draw(light.render, kNames[0].c_str(), 0, dc.get(), &kArea, nullptr, nullptr));
  EXPECT_EQ(EpubRender_getScrapText(light.render, kNames[0].c_str(), 0, 5), nullptr);
  EXPECT_EQ(positionsOf(light.render, kNames[0].c_str()), positions);
  // The others still draw.
  EXPECT_TRUE(EpubRender_draw(light.render, kNames[1].c_str(), 0, dc.get(), &kArea, nullptr, nullptr));
}

// A spread's two pages keep their boxes while the layout goes on through
// other documents (as the idle layout does between the reader's paints), so
// drawing them again reads nothing; the documents laid out since, shown
// nowhere, are still dropped beyond the kept number.
TEST(KeptLayouts, TheShownPagesKeepTheirBoxesWhileOtherDocumentsAreLaidOut) {
  RenderFixture light(300, 240, u"20px", 1);
  loadBook(light);
  const RECT right{300, 0, 600, 240};
  const auto drawSpread = [&] {
    auto dc = lumeno::DeviceContext::createRecording();
    EXPECT_TRUE(EpubRender_draw(light.render, kNames[0].c_str(), 0, dc.get(), &kArea, nullptr, nullptr));
    EXPECT_TRUE(EpubRender_draw(light.render, kNames[1].c_str(), 0, dc.get(), &right, nullptr, nullptr));
  };
  drawSpread();
  light.reads.clear();
  const std::vector<std::u16string> later = {u"d.xhtml", u"e.xhtml", u"f.xhtml"};
  for (const std::u16string& name : later) ASSERT_TRUE(light.load(name, paragraphs(20)));
  drawSpread();
  EXPECT_TRUE(light.reads.empty()) << "a shown page was laid out again";
  // The last one laid out is the one kept; the others gave theirs up.
  auto dc = lumeno::DeviceContext::createRecording();
  for (auto name = later.rbegin(); name != later.rend(); ++name)
    EXPECT_TRUE(EpubRender_draw(light.render, name->c_str(), 0, dc.get(), &kArea, nullptr, nullptr));
  EXPECT_EQ(readsOf(light, later[0]), 1);
  EXPECT_EQ(readsOf(light, later[1]), 1);
  EXPECT_EQ(readsOf(light, later[2]), 0);
}

}  // namespace
}  // namespace Qorin
