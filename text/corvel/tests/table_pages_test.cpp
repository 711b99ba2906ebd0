// A table row taller than a page, drawn page by page: each cell goes on in
// its own column on the pages after, so every line of every cell is shown
// on the page, once and in order, and the text after the table follows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/table.xhtml";
constexpr int32_t kPageHeight = 240;

std::string cellOf(const std::string& word, int count) {
  std::string cell = "<td>";
  for (int i = 1; i <= count; ++i) cell += "<p>" + word + " " + std::to_string(i) + ".</p>";
  return cell + "</td>";
}

struct TallRowCase {
  const char* name;
  int left, right;  // paragraphs in each cell
};

void PrintTo(const TallRowCase& c, std::ostream* out) { *out << c.name; }

class TallTableRows : public ::testing::TestWithParam<TallRowCase> {};

// The paragraphs each word numbers, in the order the pages show them: lines
// drawn outside the page are not shown.
TEST_P(TallTableRows, ShowEveryLineOfEveryCellOnceInOrder) {
  const TallRowCase& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>Before.</p><table><tr>" + cellOf("Left", c.left) + cellOf("Right", c.right) +
                                           "</tr></table><p>After.</p>",
                                       "<style>body, p { margin: 0 } table { width: 100% }</style>")));
  static const std::regex kWord(R"((Left|Right) (\d+)\.|(Before|After)\.)");
  std::vector<int> left, right;
  std::vector<std::string> around;
  // The pages showing "Before." and each cell's first line: the row starts
  // where it stands, below the text before it.
  std::vector<int32_t> firstPages;
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  for (int32_t page = 0; page < pages; ++page) {
    std::string shown;
    for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
      if (run.top >= 0 && run.top + run.size <= kPageHeight) shown += run.text + " ";
    for (std::sregex_iterator m(shown.begin(), shown.end(), kWord), end; m != end; ++m) {
      if ((*m)[3].matched) {
        around.push_back((*m)[3]);
        if (around.back() == "Before") firstPages.push_back(page);
      } else {
        ((*m)[1] == "Left" ? left : right).push_back(std::stoi((*m)[2]));
        if ((*m)[2] == "1") firstPages.push_back(page);
      }
    }
  }
  EXPECT_EQ(firstPages, std::vector<int32_t>(3, 0));
  std::vector<int> wantedLeft(size_t(c.left)), wantedRight(size_t(c.right));
  for (int i = 0; i < c.left; ++i) wantedLeft[size_t(i)] = i + 1;
  for (int i = 0; i < c.right; ++i) wantedRight[size_t(i)] = i + 1;
  EXPECT_EQ(left, wantedLeft);
  EXPECT_EQ(right, wantedRight);
  EXPECT_EQ(around, (std::vector<std::string>{"Before", "After"}));
}

INSTANTIATE_TEST_SUITE_P(Cells, TallTableRows,
                         ::testing::Values(TallRowCase{"long_left_cell", 200, 1},
                                           TallRowCase{"long_right_cell", 1, 200}, TallRowCase{"both_long", 200, 130},
                                           TallRowCase{"fits", 3, 4}),
                         [](const ::testing::TestParamInfo<TallRowCase>& info) {
                           return std::string(info.param.name);
                         });

// A line of a cell, "Left 100." or "Right 1.", in a row of so many paragraphs.
struct CellPosition {
  const char* name;
  int left, right;
  const char* word;
  int number;
};

void PrintTo(const CellPosition& c, std::ostream* out) { *out << c.name; }

class TallRowPositions : public ::testing::TestWithParam<CellPosition> {};

struct ScrapPart {
  int32_t part;
  RECT rect;
};

// A position anywhere in a row that goes on over pages (a bookmark, a note,
// a search hit, the reading place) finds the page that draws it, and on
// that page its point answers it and its highlight is painted over it.
TEST_P(TallRowPositions, FindThePageThatDrawsThem) {
  const CellPosition& c = GetParam();
  RenderFixture fixture(300, kPageHeight);
  ASSERT_TRUE(fixture.load(kDoc, xhtml("<p>Before.</p><table><tr>" + cellOf("Left", c.left) + cellOf("Right", c.right) +
                                           "</tr></table><p>After.</p>",
                                       "<style>body, p { margin: 0 } table { width: 100% }</style>")));
  const std::string line = std::string(c.word) + " " + std::to_string(c.number) + ".";
  struct Hit {
    int32_t page = -1, objectIndex = -1;
    int count = 0;
  } hit;
  auto found = [](void* data, const char16_t*, int32_t, int32_t page, int32_t objectIndex, const char16_t*) {
    if (page < 0) return true;
    auto& kept = *static_cast<Hit*>(data);
    kept = {page, objectIndex, kept.count + 1};
    return true;
  };
  const std::u16string searched(line.begin(), line.end());
  ASSERT_EQ(EpubRender_search(fixture.render, kDoc, nullptr, 0, searched.c_str(), found, &hit), 1);
  const int32_t page = EpubRender_getPageOfObject(fixture.render, kDoc, hit.objectIndex);
  EXPECT_EQ(hit.page, page);
  EXPECT_EQ(EpubRender_getPageOfObjectUTF8(fixture.render, kDoc,
                                           EpubRender_convertObjectIndexUTF8(fixture.render, kDoc, hit.objectIndex)),
            page);

  std::vector<DrawnText> drawn;
  for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
    if (run.text == line && run.top >= 0 && run.top + run.size <= kPageHeight) drawn.push_back(run);
  ASSERT_EQ(drawn.size(), 1u) << line << " is not drawn on page " << page;

  const POINT point{drawn[0].left + 2, drawn[0].top + 2};
  EpubObjectInfo info{};
  ASSERT_TRUE(EpubRender_getObjectInfo(fixture.render, kDoc, page, &point, &info, 0));
  EXPECT_EQ(info.first, hit.objectIndex);

  EpubRender_addScrap(fixture.render, kDoc, EPUB_SCRAP_FILL, hit.objectIndex, hit.objectIndex + int32_t(line.size()),
                      RGB(255, 255, 0), 0);
  std::vector<ScrapPart> parts;
  auto report = [](void* data, int32_t part, const RECT* rect, int32_t, int32_t) {
    static_cast<std::vector<ScrapPart>*>(data)->push_back({part, *rect});
  };
  auto dc = lumeno::DeviceContext::createRecording();
  ASSERT_TRUE(EpubRender_draw(fixture.render, kDoc, page, dc.get(), &fixture.page, report, &parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].part, EPUB_SCRAP_PART_ENDS);
  EXPECT_EQ(parts[0].rect.left, drawn[0].left);
  EXPECT_EQ(parts[0].rect.top, drawn[0].top);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TallRowPositions,
    ::testing::Values(
        CellPosition{"long_left_first", 200, 1, "Left", 1}, CellPosition{"long_left_middle", 200, 1, "Left", 100},
        CellPosition{"long_left_last", 200, 1, "Left", 200}, CellPosition{"long_left_beside", 200, 1, "Right", 1},
        CellPosition{"long_right_first", 1, 200, "Right", 1}, CellPosition{"long_right_middle", 1, 200, "Right", 100},
        CellPosition{"long_right_last", 1, 200, "Right", 200}, CellPosition{"long_right_beside", 1, 200, "Left", 1},
        CellPosition{"both_left_first", 200, 130, "Left", 1}, CellPosition{"both_left_middle", 200, 130, "Left", 100},
        CellPosition{"both_left_last", 200, 130, "Left", 200}, CellPosition{"both_right_first", 200, 130, "Right", 1},
        CellPosition{"both_right_middle", 200, 130, "Right", 65},
        CellPosition{"both_right_last", 200, 130, "Right", 130}),
    [](const ::testing::TestParamInfo<CellPosition>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Qorin
