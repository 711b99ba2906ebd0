// An `object` whose data is a picture the host draws is drawn as an `img`
// of it, and what it holds (its fallback) is not; the fallback is drawn
// only when the data cannot be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/text/page.xhtml";

struct ObjectCase {
  const char* name;
  const char* body;
  std::vector<std::u16string> pictures;  // drawn, in order
  std::vector<std::string> texts;        // drawn, in order
};

void PrintTo(const ObjectCase& c, std::ostream* out) { *out << c.name; }

class EmbeddedObjects : public ::testing::TestWithParam<ObjectCase> {};

TEST_P(EmbeddedObjects, DrawTheirPictureOrElseTheirFallback) {
  const ObjectCase& c = GetParam();
  RenderFixture fixture;
  fixture.imageSizes[u"OEBPS/images/drawing.svg"] = SIZE{100, 50};
  fixture.imageSizes[u"OEBPS/images/photo.png"] = SIZE{80, 40};
  ASSERT_TRUE(fixture.load(kDoc, xhtml(c.body, "<style>body, p { margin: 0 }</style>")));
  std::vector<std::string> texts;
  for (const DrawnText& run : drawnTexts(fixture, kDoc)) texts.push_back(run.text);
  std::vector<std::u16string> pictures;
  for (const auto& [path, rect] : fixture.drawnImages) pictures.push_back(path);
  EXPECT_EQ(pictures, c.pictures);
  EXPECT_EQ(texts, c.texts);
}

INSTANTIATE_TEST_SUITE_P(
    Data, EmbeddedObjects,
    ::testing::Values(
        ObjectCase{"svg_drawing",
                   "<p><object data=\"../images/drawing.svg\" type=\"image/svg+xml\">No SVG</object></p><p>After</p>",
                   {u"OEBPS/images/drawing.svg"},
                   {"After"}},
        ObjectCase{"png_picture",
                   "<p>Before <object data=\"../images/photo.png\">No picture</object> after</p>",
                   {u"OEBPS/images/photo.png"},
                   {"Before ", "after"}},
        ObjectCase{"self_closed",
                   "<p><object data=\"../images/photo.png\"/>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"data_not_in_the_book",
                   "<p><object data=\"../images/missing.png\">Fallback</object></p>",
                   {},
                   {"Fallback"}},
        ObjectCase{"no_data", "<p><object type=\"image/png\">Fallback</object></p>", {}, {"Fallback"}},
        // Fallbacks nest: the first drawable picture is drawn, and only the
        // fallbacks around it.
        ObjectCase{"drawable_inside_undrawable",
                   "<p><object data=\"../images/missing.svg\"><object data=\"../images/photo.png\">Inner"
                   "</object>Outer</object></p>",
                   {u"OEBPS/images/photo.png"},
                   {"Outer"}},
        ObjectCase{"drawable_around_drawable",
                   "<p><object data=\"../images/drawing.svg\"><OBJECT data=\"../images/photo.png\">Inner"
                   "</OBJECT>Outer</object>Tail</p>",
                   {u"OEBPS/images/drawing.svg"},
                   {"Tail"}},
        // The fallback's end is found as its tags are read: an end tag in a
        // comment or CDATA section ends nothing, names are read whole, and a
        // quoted value may hold "/>" or "</object>".
        ObjectCase{"end_tag_in_a_comment",
                   "<p><object data=\"../images/photo.png\"><!-- old </object> note -->Fallback</object>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"end_tag_in_cdata",
                   "<p><object data=\"../images/photo.png\"><![CDATA[ </object> ]]>Fallback</object>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"less_than_sign",
                   "<p><object data=\"../images/photo.png\">1 < 2</object>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"longer_name_left_open",
                   "<p><object data=\"../images/photo.png\"><objectx>Fallback</object></p><p>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"longer_end_tag",
                   "<p><object data=\"../images/photo.png\"><objectx></objectx>Fallback</object>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}},
        ObjectCase{"quoted_values",
                   "<p><object data=\"../images/photo.png\"><object title=\"a/>b\" name='</object>'>Inner</object>"
                   "Fallback</object>After</p>",
                   {u"OEBPS/images/photo.png"},
                   {"After"}}),
    [](const ::testing::TestParamInfo<ObjectCase>& info) { return info.param.name; });

}  // namespace
}  // namespace Qorin
