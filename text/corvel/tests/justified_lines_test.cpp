// Justification widens a line's word spaces only: every letter keeps its
// advance, a line with spaces reaches the right edge, and a line without a
// space (a long identifier, an address) stays as laid out, never spread
// letter by letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "layout_test_support.h"
#include "line_alignment.h"
#include "platform/text.h"

namespace Qorin {
namespace {

struct JustifiedCase {
  const char* name;
  const char* body;
  int32_t width;
  int32_t spreadLines;  // lines whose spaces take the extra
  int32_t keptLines;    // lines without a space, left as laid out
};

void PrintTo(const JustifiedCase& c, std::ostream* out) { *out << c.name; }

// The text boxes of a line, inline boxes descended.
void collectRuns(IBox& parent, std::vector<CAnonymousBox*>& runs) {
  for (IBox* child = parent.firstChild; child; child = child->nextSibling) {
    if (child->kind == kInlineBox) collectRuns(*child, runs);
    if (child->kind == kAnonymousBox && static_cast<CAnonymousBox*>(child)->text())
      runs.push_back(static_cast<CAnonymousBox*>(child));
  }
}

class JustifiedLines : public ::testing::TestWithParam<JustifiedCase> {};

TEST_P(JustifiedLines, WidenTheirSpacesOnly) {
  const JustifiedCase& c = GetParam();
  LayoutFixture fixture(c.width, 2000);
  LaidOutDocument laidOut =
      fixture.layOutBody(c.body, "p, td { text-align: justify; margin: 0; padding: 0 } table { border-spacing: 0 }");
  int32_t spread = 0, kept = 0;
  for (IBox* box : boxesOfKind(*laidOut.layout, kLineBox)) {
    auto& line = static_cast<CLineBox&>(*box);
    std::vector<CAnonymousBox*> runs;
    collectRuns(line, runs);
    if (runs.empty() || line.alignedAsLast()) continue;
    std::vector<int32_t> lefts;
    std::u16string shown;
    for (CAnonymousBox* run : runs) {
      lefts.push_back(run->x);
      shown += run->text()->visibleText();
    }
    alignLine(line, EPUB_TEXT_ALIGN_JUSTIFY);
    for (CAnonymousBox* run : runs) {
      const std::u16string visible = run->text()->visibleText();
      std::vector<int32_t> natural(visible.size());
      Tavik_getAdvance(run->font, visible.data(), int32_t(visible.size()), natural.data(), int32_t(natural.size()));
      const std::vector<int32_t> drawn = drawnAdvances(*run);
      ASSERT_EQ(drawn.size(), natural.size()) << lumeno::utf16ToUtf8(visible);
      for (size_t i = 0; i < visible.size(); ++i)
        if (visible[i] != u' ')
          EXPECT_EQ(drawn[i], natural[i]) << "letter " << i << " of \"" << lumeno::utf16ToUtf8(visible) << "\"";
    }
    const std::u16string trimmed = shown.substr(0, shown.find_last_not_of(u' ') + 1);
    if (trimmed.find(u' ') == std::u16string::npos) {
      ++kept;
      for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i]->x, lefts[i]) << lumeno::utf16ToUtf8(shown);
    } else {
      ++spread;
      CAnonymousBox& last = *runs.back();
      EXPECT_EQ(last.x + last.outerWidth(), line.x + line.contentWidth) << lumeno::utf16ToUtf8(shown);
    }
  }
  EXPECT_EQ(spread, c.spreadLines);
  EXPECT_EQ(kept, c.keptLines);
}

// The fixture's letters are 8 px wide, its spaces 4 px.
INSTANTIATE_TEST_SUITE_P(
    Shapes, JustifiedLines,
    ::testing::Values(
        JustifiedCase{"words_of_a_paragraph", "<p>the cat sat on the mat and then it ran off to see the dog</p>", 100,
                      4, 0},
        JustifiedCase{"a_line_without_spaces", "<p>Implicit[NumericConversions]Everywhere then more</p>", 100, 0, 3},
        JustifiedCase{"a_cell_of_code",
                      "<table><tr><td><code>java.util.Random</code> and <code>https://example.org/a/b</code> "
                      "here</td></tr></table>",
                      100, 1, 3},
        JustifiedCase{"words_across_elements", "<p>a <b>bold</b> and <i>some italic</i> words <code>x</code> here</p>",
                      90, 2, 0}),
    [](const ::testing::TestParamInfo<JustifiedCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
