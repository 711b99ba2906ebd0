// A table row taller than a page, drawn page by page: each cell goes on in
// its own column on the pages after, so every line of every cell is shown
// on the page, once and in order, and the text after the table follows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "corvel/epub_render.h"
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
  const int32_t pages = EpubRender_getPageLength(fixture.render, kDoc);
  for (int32_t page = 0; page < pages; ++page) {
    std::string shown;
    for (const DrawnText& run : drawnTexts(fixture, kDoc, page))
      if (run.top >= 0 && run.top + run.size <= kPageHeight) shown += run.text + " ";
    for (std::sregex_iterator m(shown.begin(), shown.end(), kWord), end; m != end; ++m) {
      if ((*m)[3].matched)
        around.push_back((*m)[3]);
      else
        ((*m)[1] == "Left" ? left : right).push_back(std::stoi((*m)[2]));
    }
  }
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

}  // namespace
}  // namespace Qorin
