// font-variant: small-caps: lower-case letters are drawn as capitals of a
// smaller font, the others as they are, and the text keeps its objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "render_fixture.h"
#include "small_caps.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/caps.xhtml";

// "TEXT@SIZE" for each run drawn on the first page.
std::vector<std::string> drawnRuns(const std::string& body, int32_t* objects) {
  RenderFixture fixture;
  EXPECT_TRUE(fixture.load(kDoc, xhtml(body, "<style>body, p { margin: 0 }</style>")));
  std::vector<std::string> runs;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) runs.push_back(run.text + "@" + std::to_string(run.size));
  *objects = EpubRender_getObjectCount(fixture.render, kDoc, 0);
  return runs;
}

// The runs expected in drawing order, and the object count, which is that of the text as written
// whether or not its letters are drawn as capitals.
struct CapsCase {
  const char* name;
  const char* body;
  std::vector<std::string> runs;
  int32_t objects;
};

// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const CapsCase& c, std::ostream* out) { *out << c.name; }

class SmallCaps : public ::testing::TestWithParam<CapsCase> {};

TEST_P(SmallCaps, LowerCaseLettersAreSmallerCapitals) {
  int32_t objects = 0;
  // This must come before the check of objects, which drawnRuns fills in.
  EXPECT_EQ(drawnRuns(GetParam().body, &objects), GetParam().runs);
  EXPECT_EQ(objects, GetParam().objects);
}

// Reduced letters go from 20 to 14. A space stays at full size and joins a capital after it, so
// "Hello World" gives "H", "ELLO", " W" and "ORLD". The names become part of the test names, so
// they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, SmallCaps,
    ::testing::Values(
        CapsCase{"span", R"(<p><span style="font-variant: small-caps">Hello World</span></p>)",
                 {"H@20", "ELLO@14", " W@20", "ORLD@14"}, 11},
        CapsCase{"inherited_by_the_text_of_a_child",
                 R"(<p style="font-variant: small-caps">a<b>Bc</b></p>)", {"A@14", "B@20", "C@14"}, 3},
        CapsCase{"normal_again_inside",
                 R"(<p style="font-variant: small-caps">ab <span style="font-variant: normal">cd</span></p>)",
                 {"AB@14", " @20", "cd@20"}, 5},
        CapsCase{"digits_and_capitals_keep_their_size", R"(<p style="font-variant: small-caps">AD 1066</p>)",
                 {"AD 1066@20"}, 7},
        CapsCase{"font_shorthand", R"(<p style="font: small-caps bold 1em serif">Hello</p>)", {"H@20", "ELLO@14"}, 5},
        CapsCase{"font_shorthand_in_capitals", R"(<p style="font: Small-Caps 20px serif">ab</p>)", {"AB@14"}, 2},
        CapsCase{"without_the_variant", "<p>Hello World</p>", {"Hello World@20"}, 11}),
    [](const ::testing::TestParamInfo<CapsCase>& info) { return info.param.name; });

TEST(SmallCapsPieces, CutWhereTheCaseChanges) {
  const std::vector<CasePiece> pieces = smallCapsPieces(u"Éte 9x");
  // Stops here on a wrong count, since the checks below index four pieces.
  ASSERT_EQ(pieces.size(), 4u);
  // The pieces are "É", "te", " 9" and "x": the space and the digit share one unreduced piece, and
  // the lengths add up to the six characters of the text.
  EXPECT_EQ((std::vector<size_t>{pieces[0].length, pieces[1].length, pieces[2].length, pieces[3].length}),
            (std::vector<size_t>{1, 2, 2, 1}));
  EXPECT_EQ((std::vector<bool>{pieces[0].reduced, pieces[1].reduced, pieces[2].reduced, pieces[3].reduced}),
            (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace Qorin
