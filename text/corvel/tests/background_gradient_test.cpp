// linear-gradient() background images, checked on the drawn pixels of a
// small box: hard-edged stripes tiled into a grid, smooth blends, angles,
// corners, sizes and repeats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvel/epub_render.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "render_fixture.h"

namespace Qorin {
namespace {

const char16_t* kDoc = u"OEBPS/page.xhtml";

// A 100 pixels wide box at the page's corner, over 60 tall, coloured by `style`, its text colour blue.
std::unique_ptr<lumeno::Bitmap> drawnBox(const std::string& style) {
  RenderFixture fixture;
  const std::string page = xhtml("<div class=\"box\">&#160;</div>",
                                 "<style>body { margin: 0 } .box { width: 100px; line-height: 20px; "
                                 "padding-bottom: 40px; color: #0000FF; " +
                                     style + " }</style>");
  EXPECT_TRUE(fixture.load(kDoc, page));
  auto bitmap = lumeno::Bitmap::create(300, 240);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  dc.fillRect(RECT{0, 0, 300, 240}, 0xFFFFFF);
  const RECT area{0, 0, 300, 240};
  EXPECT_TRUE(EpubRender_draw(fixture.render, kDoc, 0, &dc, &area, nullptr, nullptr));
  return bitmap;
}

uint32_t rgb(const lumeno::Bitmap& bitmap, int x, int y) { return bitmap.pixel(x, y) & 0xFFFFFF; }

TEST(BackgroundGradient, PaintsItsLayersTiledOverTheBox) {
  struct Probe {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB
  };
  struct Case {
    const char* name;
    std::string style;
    std::vector<Probe> probes;
  };
  const std::string grid =
      "background-color: white; background-size: 20px 20px; background-image: "
      "linear-gradient(currentColor 1px, transparent 1px), linear-gradient(to right, currentColor 1px, transparent "
      "1px)";
  const Case cases[] = {
      // Two hard-edged layers: a line across the top and down the left of
      // every 20 x 20 tile, in the text colour, on white.
      {"grid",
       grid,
       {{0, 0, 0x0000FF},
        {10, 0, 0x0000FF},
        {0, 10, 0x0000FF},
        {10, 10, 0xFFFFFF},
        {10, 1, 0xFFFFFF},
        {20, 10, 0x0000FF},
        {10, 40, 0x0000FF},
        {99, 59, 0xFFFFFF},
        {100, 40, 0xFFFFFF}}},
      // Smooth from black to white across 100 pixels; the middle is grey.
      {"to right",
       "background-image: linear-gradient(to right, #000000, #FFFFFF)",
       {{0, 30, 0x010101}, {49, 30, 0x7E7E7E}, {99, 30, 0xFEFEFE}}},
      {"90deg", "background-image: linear-gradient(90deg, #000000, #FFFFFF)", {{49, 5, 0x7E7E7E}}},
      {"0.25turn", "background-image: linear-gradient(0.25turn, #000000, #FFFFFF)", {{49, 5, 0x7E7E7E}}},
      // Two stops at one place make an edge: red above the middle, blue below.
      {"halves",
       "background-image: linear-gradient(to right, #FF0000 50%, #0000FF 50%)",
       {{49, 5, 0xFF0000}, {50, 5, 0x0000FF}}},
      // Towards a corner of each 20 x 20 tile: the diagonal between the two
      // other corners is the middle.
      {"corner",
       "background-size: 20px 20px; background-image: linear-gradient(to bottom right, #000000, #FFFFFF)",
       {{0, 0, 0x060606}, {19, 0, 0x808080}, {0, 19, 0x808080}, {19, 19, 0xF9F9F9}, {39, 20, 0x808080}}},
      // Not repeated: one 20 x 20 tile, then the background colour.
      {"no-repeat",
       "background-color: #00FF00; background-image: linear-gradient(#FF0000, #FF0000); background-size: 20px "
       "20px; background-repeat: no-repeat",
       {{5, 5, 0xFF0000}, {25, 5, 0x00FF00}, {5, 25, 0x00FF00}}},
      // Half transparent over green.
      {"transparent",
       "background-color: #00FF00; background-image: linear-gradient(transparent, transparent)",
       {{50, 30, 0x00FF00}}},
      // What is not a linear gradient paints nothing over the colour.
      {"url", "background-color: #00FF00; background-image: url(none.png)", {{50, 30, 0x00FF00}}},
      {"wrong stop",
       "background-color: #00FF00; background-image: linear-gradient(#FF0000 1em, #FF0000)",
       {{50, 30, 0x00FF00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bitmap = drawnBox(c.style);
    for (const Probe& probe : c.probes)
      EXPECT_EQ(rgb(*bitmap, probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
  }
}

}  // namespace
}  // namespace Qorin
