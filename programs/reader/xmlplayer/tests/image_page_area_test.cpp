// An image book's page fitted to what the window shows: the page surface
// is seen below the title band, so a fitted page must end above the band's
// height from the surface's bottom, and a fitted view fits again when the
// window's size changes, while a zoom the reader chose is kept.
#include "bookpackage/package_writer.h"
#include "platform/image_codec.h"
#include "platform/paths.h"
#include "player_fixture.h"

namespace Qorin::testing {
namespace {

using ImagePageAreaTest = QzxPlayerTest;

constexpr COLORREF kPageColour = RGB(40, 80, 160);
constexpr COLORREF kFootColour = RGB(200, 60, 40);

// A one-page image book of a 300 by 600 picture whose lowest 20 rows are
// the foot colour.
std::u16string WriteImageBook(const std::filesystem::path& file) {
  std::unique_ptr<lumeno::Bitmap> picture = lumeno::Bitmap::create(300, 600);
  picture->fill(lumeno::pixelOf(kPageColour));
  for (int y = 580; y < 600; ++y)
    for (int x = 0; x < 300; ++x) picture->row(y)[x] = lumeno::pixelOf(kFootColour);
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<book><dc:format>application/xml+image</dc:format>"
      "<fig uri=\"img/p1.png\" sizex=\"300\" sizey=\"600\"/></book>\n";
  std::string error;
  EXPECT_TRUE(lumeno::bookpackage::writeBookPackage(
      file, {{"book.xml", document}, {"img/p1.png", lumeno::encodePng(*picture).value_or("")}}, {{"title", "그림"}},
      &error))
      << error;
  return lumeno::fromNativePath(file);
}

TEST_F(ImagePageAreaTest, AFittedPageFitsTheAreaTheWindowShows) {
  const struct {
    bool widePageView;
    int32_t shownHeight;
  } cases[] = {{false, kHeight - 88}, {true, kHeight}};
  for (const auto& c : cases) {
    std::unique_ptr<CQzxPlayer> player = Open(WriteImageBook(folder / (c.widePageView ? "wide.qzb" : "banded.qzb")));
    ASSERT_TRUE(player && player->GetImageBook());
    player->SetWidePageView(c.widePageView);
    Draw(*player);
    EXPECT_DOUBLE_EQ(player->GetZoom(), c.shownHeight / 600.0) << c.widePageView;
    // The page's foot is seen just above the last row the window shows.
    EXPECT_EQ(surface->pixel(kWidth / 2, c.shownHeight - 5), lumeno::pixelOf(kFootColour)) << c.widePageView;
  }
}

TEST_F(ImagePageAreaTest, AFittedViewFitsAgainAfterAResizeAndAChosenZoomStays) {
  std::unique_ptr<CQzxPlayer> player = Open(WriteImageBook(folder / "resized.qzb"));
  ASSERT_TRUE(player && player->GetImageBook());
  Draw(*player);
  EXPECT_DOUBLE_EQ(player->GetZoom(), (kHeight - 88) / 600.0);

  constexpr int32_t kLower = 400;
  player->DrawPage(&dc, RECT{0, 0, kWidth, kLower});
  EXPECT_DOUBLE_EQ(player->GetZoom(), (kLower - 88) / 600.0);
  EXPECT_EQ(surface->pixel(kWidth / 2, kLower - 88 - 5), lumeno::pixelOf(kFootColour));

  player->SetZoom(0.7);
  player->DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
  EXPECT_DOUBLE_EQ(player->GetZoom(), 0.7);
}

}  // namespace
}  // namespace Qorin::testing
