// The image page drawing: spreads, fit / scroll / focus placement as
// tables, composition, failed and awaited pages, and the view state written
// to the reading-position file.  With LUMENO_TEST_SCRATCH set, the drawn
// pages are also written as PNGs under imagebook-pages/ for looking at.
#include "imagebook/image_page_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "image_book_fixture.h"
#include "platform/image_codec.h"
#include "platform/ini_file.h"

namespace Qorin {
namespace {

// Turns a rectangle into text such as "(125,0,375,500)", so that EXPECT_EQ can compare two of them
// and a failure shows all four sides.
std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// A right page of 0 means there is none. Page numbers outside the book are held to its ends: 9 of
// 5 becomes 5, and 0 becomes 1. With two pages, 3 and 4 both give the spread 3 and 4, while 5 of 5
// stands alone because page 6 does not exist.
TEST(ImageSpreadTest, PairsEvenPagesWithTheirLeftNeighbour) {
  struct Case {
    int32_t image, count;
    bool twoPages;
    int32_t left, right;
  } cases[] = {
      {1, 5, false, 1, 0}, {9, 5, false, 5, 0}, {0, 5, false, 1, 0}, {4, 5, true, 3, 4},
      {3, 5, true, 3, 4},  {5, 5, true, 5, 0},  {6, 6, true, 5, 6}, {1, 1, true, 1, 0},
  };
  for (const Case& c : cases) {
    const ImageSpread spread = SpreadOfImage(c.image, c.count, c.twoPages);
    EXPECT_EQ(spread.left, c.left) << c.image;
    EXPECT_EQ(spread.right, c.right) << c.image;
  }
}

// A ratio of 0 asks for a fit, which never enlarges. A 1000 x 2000 picture in a 500 x 500 window
// gets the smaller of 0.5 and 0.25, so it is drawn 250 x 500 with (500 - 250) / 2 = 125 pixels
// free at each side. A 200 x 300 picture in 800 x 600 could double but stays at 1.
TEST(ImagePlacementTest, FitsScrollsAndFocusesComposedPages) {
  struct Case {
    const char* name;
    SIZE picture, client;
    double ratio;
    // Offsets are in picture pixels and are held to what the window can show. At ratio 1 a 500 x
    // 500 window over a 2000 x 1000 picture allows at most 1500 across and 500 down, so 1800 and
    // 700 come back as 1500 and 500.
    int32_t offsetX, offsetY;
    bool refit;
    // These matter in the rows with refit set. Scale 1 drops the old ratio and offsets and fits
    // again; scale 0 keeps the ratio, and the focus then picks the part shown. Focus 1 starts at
    // 2000 - 500 = 1500, the right edge of the picture.
    int32_t scale, focus;
    // The destination is in window pixels, the source in picture pixels. At ratio 0.1 the 2000 x
    // 1000 picture covers 200 x 100, centred at (150, 200), and the whole of it is the source.
    RECT destination, source;
    double newRatio;
    // In these rows this is set wherever the resulting ratio is 1, even for the small page that
    // fits the window whole, and unset at 0.25, 0.1 and 0.
    bool enlarged;
  } cases[] = {
      {"a large page fits", {1000, 2000}, {500, 500}, 0, 0, 0, false, 0, 0, {125, 0, 375, 500}, {0, 0, 1000, 2000},
       0.25, false},
      {"a small page stays at ratio 1, centred", {200, 300}, {800, 600}, 0, 0, 0, false, 0, 0,
       {300, 150, 500, 450}, {0, 0, 200, 300}, 1.0, true},
      {"scale 1 fits the new page", {2000, 1000}, {500, 500}, 1.0, 300, 0, true, 1, 0, {0, 125, 500, 375},
       {0, 0, 2000, 1000}, 0.25, false},
      {"scale 0, focus 1 shows the right edge", {2000, 1000}, {500, 500}, 1.0, 0, 0, true, 0, 1, {0, 0, 500, 500},
       {1500, 0, 2000, 500}, 1.0, true},
      {"scale 0, focus 2 keeps the offsets", {2000, 1000}, {500, 500}, 1.0, 100, 50, true, 0, 2, {0, 0, 500, 500},
       {100, 50, 600, 550}, 1.0, true},
      {"scale 0, other focus shows the top-left", {2000, 1000}, {500, 500}, 1.0, 100, 50, true, 0, 0,
       {0, 0, 500, 500}, {0, 0, 500, 500}, 1.0, true},
      {"scrolling past the right edge is pulled back", {2000, 1000}, {500, 500}, 1.0, 1800, 700, false, 0, 0,
       {0, 0, 500, 500}, {1500, 500, 2000, 1000}, 1.0, true},
      {"negative offsets become 0", {2000, 1000}, {500, 500}, 1.0, -40, -1, false, 0, 0, {0, 0, 500, 500},
       {0, 0, 500, 500}, 1.0, true},
      {"zoomed out, the picture is centred", {2000, 1000}, {500, 500}, 0.1, 0, 0, false, 0, 0, {150, 200, 350, 300},
       {0, 0, 2000, 1000}, 0.1, false},
      {"an empty picture places nothing", {0, 0}, {500, 500}, 0, 0, 0, false, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, 0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImagePlacement place =
        PlaceComposedPage(c.picture, c.client, c.ratio, c.offsetX, c.offsetY, c.refit, c.scale, c.focus);
    EXPECT_EQ(Text(place.destination), Text(c.destination));
    EXPECT_EQ(Text(place.source), Text(c.source));
    EXPECT_DOUBLE_EQ(place.ratio, c.newRatio);
    // The table has no column for the returned offsets, since they have to agree with the top-left
    // corner of the source part actually shown, after any pulling back.
    EXPECT_EQ(place.offsetX, c.source.left);
    EXPECT_EQ(place.offsetY, c.source.top);
    EXPECT_EQ(place.enlarged, c.enlarged);
  }
}

// Unlike a composed page, a placeholder at ratio 0 fills the width and may run past the bottom.
// 1600 x 2400 in 800 x 600 gives ratio 0.5, so the window shows 1200 of the 2400 rows and an
// offset of 5000 is pulled back to 1200. An explicit ratio of 0.1 gives 160 x 240, centred at
// (320, 180).
TEST(ImagePlacementTest, PlaceholdersFitTheWindowWidth) {
  struct Case {
    SIZE picture, client;
    double ratio;
    int32_t offsetY;
    RECT destination, source;
  } cases[] = {
      {{1600, 2400}, {800, 600}, 0, 0, {0, 0, 800, 600}, {0, 0, 1600, 1200}},
      {{1600, 2400}, {800, 600}, 0, 5000, {0, 0, 800, 600}, {0, 1200, 1600, 2400}},
      {{3200, 2400}, {800, 600}, 0, 0, {0, 0, 800, 600}, {0, 0, 3200, 2400}},
      {{1600, 2400}, {800, 600}, 0.1, 0, {320, 180, 480, 420}, {0, 0, 1600, 2400}},
  };
  for (const Case& c : cases) {
    const ImagePlacement place = PlaceBlankPage(c.picture, c.client, c.ratio, 0, c.offsetY);
    EXPECT_EQ(Text(place.destination), Text(c.destination));
    EXPECT_EQ(Text(place.source), Text(c.source));
  }
}

// pixelOf is needed because a COLORREF keeps red in its lowest byte, while the bitmap's pixels
// read as alpha, red, green, blue: RGB(255, 0, 0) is expected back as 0xFFFF0000.
std::unique_ptr<lumeno::Bitmap> Filled(int width, int height, COLORREF color) {
  auto bitmap = lumeno::Bitmap::create(width, height);
  bitmap->fill(lumeno::pixelOf(color));
  return bitmap;
}

TEST(ComposeSpreadTest, PutsPagesSideBySideOnWhite) {
  const auto leftPicture = Filled(30, 40, RGB(255, 0, 0));
  const auto rightPicture = Filled(20, 50, RGB(0, 255, 0));
  // A SpreadPage holds a plain pointer to its picture, so the bitmaps above have to outlive the
  // ComposeSpread calls.
  const SpreadPage left{leftPicture.get(), SIZE{30, 40}, SIZE{30, 40}};
  const SpreadPage right{rightPicture.get(), SIZE{20, 50}, SIZE{20, 50}};
  const auto both = ComposeSpread(left, &right, true);
  ASSERT_TRUE(both);
  // The widths add up, 30 + 20, and the height is that of the taller page, 50. The left page thus
  // covers columns 0 to 29, and the dividing line falls on column 30, the first of the right page.
  EXPECT_EQ(both->width(), 50);
  EXPECT_EQ(both->height(), 50);
  EXPECT_EQ(both->pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(both->pixel(40, 10), 0xFF00FF00u);
  EXPECT_EQ(both->pixel(30, 20), 0xFF000000u);  // the line between them
  EXPECT_EQ(both->pixel(10, 45), 0xFFFFFFFFu);  // below the lower page

  const auto alone = ComposeSpread(left, nullptr, true);  // the last page of an odd count
  ASSERT_TRUE(alone);
  // In two-page view a page without a partner still takes the room of two, 2 x 30, and its empty
  // half is white. Without the two-page flag, below, the result is just the page.
  EXPECT_EQ(alone->width(), 60);
  EXPECT_EQ(alone->pixel(45, 10), 0xFFFFFFFFu);
  const auto single = ComposeSpread(left, nullptr, false);
  EXPECT_EQ(single->width(), 30);
  EXPECT_EQ(single->height(), 40);
}

// A four-page book in a known state without a network: pages 1 and 2 are real 300 x 400 pictures,
// page 3 is a file that cannot be decoded, and page 4 has no file. No test here starts the
// downloader; the page states are set by hand in its place.
class ImagePageDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::Description d;
    d.last = u"0004";
    book_ = std::make_unique<testing::DescribedBook>(books_.path(), "12345678901.bbi", d,
                                                     u"http://images.example/ib/12345678901.bbi");
    ASSERT_TRUE(book_->Open());
    const COLORREF colors[] = {RGB(40, 80, 160), RGB(160, 40, 80)};
    for (int32_t page = 1; page <= 2; ++page) {
      auto picture = Filled(300, 400, colors[page - 1]);
      // Declared after the picture it draws on, so it is destroyed first and never holds a bitmap
      // that is gone.
      lumeno::DeviceContext dc;
      dc.selectBitmap(picture.get());
      // The band covers rows 20 to 59 of the picture. Colour samples in the tests have to miss it,
      // or they would read white.
      dc.fillRect(RECT{20, 20, 280, 60}, RGB(255, 255, 255));  // a "title" band
      ASSERT_TRUE(lumeno::writePng(*picture, lumeno::toNativePath(images().PagePath(page, u'H', kPageFile))));
      images().SetPageState(page, kPageOnDisk);
    }
    lumeno::testing::writeFile(lumeno::toNativePath(images().PagePath(3, u'H', kPageFile)), "not a picture");
    images().SetPageState(3, kPageOnDisk);
  }

  QzxImageBook& images() { return *book_->book; }
  // Reads a key of the [iBook] section back from the reading-position file. A key that was not
  // written comes back empty, so it cannot pass for a stored "0" or "0%".
  std::u16string ViewKey(const char16_t* key) {
    return lumeno::getPrivateProfileString(u"iBook", key, u"", lumeno::toNativePath(images().ReadInfoPath()));
  }
  void Keep(const QzxImagePageDrawing& drawing, const char* name) {
    const char* scratch = std::getenv("LUMENO_TEST_SCRATCH");
    // Does nothing unless a scratch folder is named, so the checks do not depend on the pictures
    // written here.
    if (!scratch || !drawing.PageBitmap()) return;
    std::filesystem::create_directories(std::filesystem::path(scratch) / "imagebook-pages");
    lumeno::writePng(*drawing.PageBitmap(), std::filesystem::path(scratch) / "imagebook-pages" / name);
  }

  lumeno::testing::TemporaryHome home_;
  lumeno::testing::ScratchFolder books_;
  std::unique_ptr<testing::DescribedBook> book_;
  QzxImagePageDrawing drawing_;
};

TEST_F(ImagePageDrawingTest, DrawsATwoPageSpreadFittedAndCentred) {
  ImageViewOptions options;
  options.twoPageView = true;
  options.showImagePage = true;
  options.showImageRatio = true;
  int32_t current = 2;
  // The 600 x 400 spread fits 800 x 600 without being enlarged, leaving a margin of 100 on every
  // side. The sample at (150, 300) is therefore column 50 of page 1, (650, 300) is column 250 of
  // page 2, and (50, 50) lies in the margin.
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{800, 600}, options), QzxImagePageDrawing::kDrawn);
  Keep(drawing_, "spread.png");
  ASSERT_TRUE(images().composed.bitmap);
  EXPECT_EQ(images().composed.bitmap->width(), 600);
  EXPECT_EQ(images().composed.bitmap->height(), 400);
  EXPECT_TRUE(images().composed.key.ends_with(u"0001.qzi12"));
  const lumeno::Bitmap& page = *drawing_.PageBitmap();
  EXPECT_EQ(page.pixel(150, 300), lumeno::pixelOf(RGB(40, 80, 160)));
  EXPECT_EQ(page.pixel(650, 300), lumeno::pixelOf(RGB(160, 40, 80)));
  EXPECT_EQ(page.pixel(50, 50), lumeno::pixelOf(QzxImagePageDrawing::kMarginColor));
  // Page 2 was asked for, but the page reported is the left one of its spread.
  EXPECT_EQ(drawing_.ShownPage(), 1);
  EXPECT_EQ(ViewKey(u"ShowRatio"), u"0%");  // fitted, at 100%
  EXPECT_EQ(ViewKey(u"SrcCutPtX"), u"0");
  EXPECT_EQ(ViewKey(u"SrcCutPtY"), u"0");

  // Zoomed and scrolled, the same spread is reused and the offsets kept.
  const lumeno::Bitmap* composed = images().composed.bitmap.get();
  // At ratio 2 the window covers 400 x 300 picture pixels of the 600 x 400 spread. The offsets can
  // reach at most 200 and 100, so 250 is pulled back to 200 and 100 stays.
  images().showRatio = 2.0;
  images().cropX = 250;
  images().cropY = 100;
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{800, 600}, options), QzxImagePageDrawing::kDrawn);
  Keep(drawing_, "spread-zoomed.png");
  // The same bitmap object, so changing only the ratio and offsets does not compose the spread
  // again.
  EXPECT_EQ(images().composed.bitmap.get(), composed);
  EXPECT_EQ(ViewKey(u"ShowRatio"), u"200%");
  EXPECT_EQ(ViewKey(u"SrcCutPtX"), u"200");  // pulled back: 400 source pixels end at the picture's edge
  EXPECT_EQ(ViewKey(u"SrcCutPtY"), u"100");
  EXPECT_TRUE(images().enlarged);
}

// A page far larger than the window is held at about the size it is drawn
// at, and at the zoom's size when zoomed; the ratio and offsets the reader
// sees stay those of the picture.
TEST_F(ImagePageDrawingTest, ALargePageIsHeldAtTheSizeItIsDrawnAt) {
  constexpr COLORREF kTop = RGB(40, 120, 60), kBottom = RGB(200, 200, 40);
  auto large = Filled(2400, 1800, kTop);
  lumeno::DeviceContext dc;
  dc.selectBitmap(large.get());
  // The colours meet at picture row 900. Each step samples one point on either side of where that
  // row lands in the window, which catches a wrong scale as well as a wrong offset.
  dc.fillRect(RECT{0, 900, 2400, 1800}, kBottom);
  ASSERT_TRUE(lumeno::writePng(*large, lumeno::toNativePath(images().PagePath(4, u'H', kPageFile))));
  images().SetPageState(4, kPageOnDisk);
  struct Step {
    const char* name;
    double ratio;
    int32_t cropX, cropY;
    // The expected size of the bitmap kept in memory, which is the picture times the ratio in use:
    // a fit at 1/3 gives 800 x 600, ratio 1 gives 2400 x 1800, and a half gives 1200 x 900.
    SIZE held;
    const char16_t *shownRatio, *cutX, *cutY;
    // Row 900 lands at 900 / 3 = 300 when fitted, at 900 - 850 = 50 when scrolled at full size,
    // and at 450 at a half. The samples lie above and below those rows.
    POINT topSample, bottomSample;
  } steps[] = {
      {"fitted", 0, 0, 0, SIZE{800, 600}, u"0%", u"0", u"0", POINT{400, 150}, POINT{400, 450}},
      {"zoomed to its own size and scrolled", 1.0, 1000, 850, SIZE{2400, 1800}, u"100%", u"1000", u"850",
       POINT{400, 20}, POINT{400, 100}},
      {"zoomed to a half", 0.5, 0, 0, SIZE{1200, 900}, u"50%", u"0", u"0", POINT{400, 400}, POINT{400, 500}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Set anew for each step, because drawing writes the ratio it used back into the book; the 0
    // of the first step is what asks for a fit.
    images().showRatio = step.ratio;
    images().cropX = step.cropX;
    images().cropY = step.cropY;
    int32_t current = 4;
    ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{800, 600}, ImageViewOptions{}),
              QzxImagePageDrawing::kDrawn);
    ASSERT_TRUE(images().composed.bitmap);
    // The composed size stays that of the picture at every zoom, while the bitmap beside it
    // changes. Offsets are counted in this size, so 1000 and 850 are stored unchanged although
    // other steps hold a smaller bitmap.
    EXPECT_EQ(images().composed.size.cx, 2400);
    EXPECT_EQ(images().composed.size.cy, 1800);
    EXPECT_EQ(images().composed.bitmap->width(), step.held.cx);
    EXPECT_EQ(images().composed.bitmap->height(), step.held.cy);
    EXPECT_EQ(ViewKey(u"ShowRatio"), step.shownRatio);
    EXPECT_EQ(ViewKey(u"SrcCutPtX"), step.cutX);
    EXPECT_EQ(ViewKey(u"SrcCutPtY"), step.cutY);
    const lumeno::Bitmap& page = *drawing_.PageBitmap();
    EXPECT_EQ(page.pixel(step.topSample.x, step.topSample.y), lumeno::pixelOf(kTop));
    EXPECT_EQ(page.pixel(step.bottomSample.x, step.bottomSample.y), lumeno::pixelOf(kBottom));
  }
  Keep(drawing_, "large-zoomed.png");
}

TEST_F(ImagePageDrawingTest, AnUndecodablePageIsDrawnAsAFailedPageWithItsNumber) {
  ImageViewOptions options;
  int32_t current = 3;
  // The page is marked as on disk, so the trouble shows only when its file is decoded. The call
  // still returns kDrawn, because a failed page is a finished drawing and not one to wait for.
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{600, 800}, options), QzxImagePageDrawing::kDrawn);
  Keep(drawing_, "failed.png");
  EXPECT_EQ(images().PageState(3), kPageUnusable);  // the store gave it: no network failure
  EXPECT_EQ(images().composed.key, u"black");
  EXPECT_EQ(images().composed.bitmap->width(), 1600);  // nothing decoded yet: the default size
  EXPECT_EQ(images().composed.bitmap->height(), 2400);
  EXPECT_EQ(drawing_.PageBitmap()->pixel(20, 20), lumeno::pixelOf(QzxImagePageDrawing::kFailedColor));
  // The number is drawn in the middle of the page.
  bool numberDrawn = false;
  // The exact shape of the digit depends on the font, so one row is searched over the 40 columns
  // around the middle of the 600-pixel window for a pixel that is not background.
  for (int x = 280; x < 320 && !numberDrawn; ++x)
    numberDrawn = drawing_.PageBitmap()->pixel(x, 385) != lumeno::pixelOf(QzxImagePageDrawing::kFailedColor);
  EXPECT_TRUE(numberDrawn);
}

// What the store gave that is no picture to show marks the page unusable;
// a page file that is gone marks it failed, as a download that never came.
TEST_F(ImagePageDrawingTest, APageTheStoreGaveThatCannotBeShownIsUnusable) {
  // A PNG header naming a picture over the largest size drawn.
  std::string huge("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Appends the width and then the height, highest byte first: 100000 is 0x000186A0 and goes in as
  // 00 01 86 A0. Only the header claims this size; no picture data follows.
  for (const uint32_t side : {100000u, 100000u})
    for (int shift = 24; shift >= 0; shift -= 8) huge.push_back(char((side >> shift) & 0xFF));
  // The length is given because the text contains zero bytes, at which a plain C string would end.
  huge += std::string("\x08\x06\0\0\0\xa8\x52\x0b\xc8", 9);  // with the chunk's CRC
  const struct {
    const char* what;
    // Without a value no file is written at all, which is the one case here that counts as failed
    // and not as unusable.
    std::optional<std::string> file;
    int32_t state;
  } cases[] = {
      {"a web page", "<html><body>점검 중</body></html>", kPageUnusable},
      {"bytes that are no picture", std::string("\0\x01\x02garbage", 10), kPageUnusable},
      {"a picture too large", huge, kPageUnusable},
      {"a cut picture", std::string("\x89PNG\r\n\x1a\n", 8), kPageUnusable},
      {"no file", std::nullopt, kPageFailed},
  };
  const std::filesystem::path file = lumeno::toNativePath(images().PagePath(4, u'H', kPageFile));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.file) lumeno::testing::writeFile(file, *c.file);
    // The case before left page 4 unusable, so its state is put back and the composed drawing
    // released; otherwise this case might not read its own file.
    images().SetPageState(4, kPageOnDisk);
    images().ReleaseDrawing();
    int32_t current = 4;
    EXPECT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{600, 800}, ImageViewOptions{}),
              QzxImagePageDrawing::kDrawn);
    EXPECT_EQ(images().PageState(4), c.state);
    EXPECT_EQ(drawing_.PageBitmap()->pixel(20, 20), lumeno::pixelOf(QzxImagePageDrawing::kFailedColor));
  }
}

// The placeholder drawn while a page is on its way has its own scale; the
// page that follows is fitted to the window, and a fitted view is kept as
// "fit", so the book opened again in another window fits that one.
TEST_F(ImagePageDrawingTest, APageFollowingItsPlaceholderIsFittedToTheWindowItOpensIn) {
  const COLORREF kPicture = RGB(40, 80, 160);  // page 1's colour, 300 x 400
  // The picture file is already there, but the state decides: a page still being fetched is drawn
  // as a placeholder and its file is not shown.
  images().SetPageState(1, kPageFetching);
  int32_t current = 1;
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{1200, 900}, ImageViewOptions{}),
            QzxImagePageDrawing::kLoading);
  images().SetPageState(1, kPageOnDisk);
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{1200, 900}, ImageViewOptions{}),
            QzxImagePageDrawing::kDrawn);
  Keep(drawing_, "after-placeholder.png");
  // Never enlarged: at its own size, centred.
  EXPECT_DOUBLE_EQ(images().showRatio, 1.0);
  // At its own size the page covers columns 450 to 749 and rows 250 to 649 of the 1200 x 900
  // window. The two samples lie near opposite corners, so a scale left over from the placeholder
  // or a shifted position would miss one of them.
  EXPECT_EQ(drawing_.PageBitmap()->pixel(455, 350), lumeno::pixelOf(kPicture));
  EXPECT_EQ(drawing_.PageBitmap()->pixel(745, 640), lumeno::pixelOf(kPicture));
  // The ratio in memory is 1, yet what is stored is the wish to fit. A stored 100% would hold the
  // page at that size in a smaller window too.
  EXPECT_EQ(ViewKey(u"ShowRatio"), u"0%");

  // Opened again in a window that is smaller, then in one that is larger.
  const struct {
    SIZE window;
    double ratio;
    POINT inside, outside;
  } windows[] = {
      {{200, 200}, 0.5, {26, 2}, {20, 100}},
      {{1600, 1000}, 1.0, {652, 302}, {640, 500}},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.window.cx);
    testing::Description d;
    d.last = u"0004";
    // A second book over the same files, with a drawing of its own below, so the view can come
    // only from the reading-position file. Page states are not taken from the first book and are
    // set again.
    testing::DescribedBook again(books_.path(), "12345678901.bbi", d, u"http://images.example/ib/12345678901.bbi");
    ASSERT_TRUE(again.Open());
    again.book->SetPageState(1, kPageOnDisk);
    QzxImagePageDrawing drawing;
    int32_t first = 1;
    ASSERT_EQ(drawing.DrawImagePage(again.book.get(), first, w.window, ImageViewOptions{}),
              QzxImagePageDrawing::kDrawn);
    EXPECT_DOUBLE_EQ(again.book->showRatio, w.ratio);
    EXPECT_EQ(drawing.PageBitmap()->pixel(w.inside.x, w.inside.y), lumeno::pixelOf(kPicture));
    EXPECT_EQ(drawing.PageBitmap()->pixel(w.outside.x, w.outside.y),
              lumeno::pixelOf(QzxImagePageDrawing::kMarginColor));
  }

  // A ratio the reader chose is kept as chosen.
  images().showRatio = 0.5;
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{1200, 900}, ImageViewOptions{}),
            QzxImagePageDrawing::kDrawn);
  EXPECT_EQ(ViewKey(u"ShowRatio"), u"50%");
}

TEST_F(ImagePageDrawingTest, APageOnItsWayIsRequestedAndDrawnAsLoading) {
  ImageViewOptions options;
  options.twoPageView = true;
  int32_t current = 4;  // pages 3 and 4; page 4 is not there yet
  images().SetPageState(3, kPageOnDisk);
  ASSERT_EQ(drawing_.DrawImagePage(&images(), current, SIZE{800, 600}, options), QzxImagePageDrawing::kLoading);
  Keep(drawing_, "loading.png");
  // The page asked for is the missing one, not the left page of the spread, which is already
  // marked as on disk.
  EXPECT_EQ(images().RequestedPage(), 4);
  EXPECT_EQ(images().composed.key, u"loading2");
  // Column 200 belongs to the left half, so one missing page turns the whole spread into the
  // loading picture.
  EXPECT_EQ(drawing_.PageBitmap()->pixel(200, 10), lumeno::pixelOf(QzxImagePageDrawing::kLoadingColor));

  int32_t outside = 99;
  // A missing book and a window without width are both answered with kNoBook; a single side of 0
  // is enough.
  EXPECT_EQ(drawing_.DrawImagePage(nullptr, outside, SIZE{800, 600}, options), QzxImagePageDrawing::kNoBook);
  EXPECT_EQ(drawing_.DrawImagePage(&images(), outside, SIZE{0, 600}, options), QzxImagePageDrawing::kNoBook);
}

}  // namespace
}  // namespace Qorin

namespace Qorin {
namespace {

// A book package holding the pictures it was given.
struct PicturePackage final : QzxPackage {
  std::map<std::u16string, std::string> entries;
  std::optional<std::string> ReadFirstEntry() override { return std::nullopt; }
  // An entry that was not put in gives no value, which is how a test makes a page unreadable. The
  // name is copied into a string because the map cannot be searched with a view.
  std::optional<std::string> ReadEntry(std::u16string_view name) override {
    const auto it = entries.find(std::u16string(name));
    return it == entries.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<std::u16string> ReadMetadata(std::u16string_view) override { return std::nullopt; }
};

// One page of a package image book: the size the book declares and the
// colour of its stored 300 x 400 picture (none: the package lacks it).
struct PackagePage {
  int32_t width = 300, height = 400;
  // Left empty, the page is still declared in the book with its size, but its picture is not put
  // into the package.
  std::optional<COLORREF> color;
};

// Makes `model` a package image book of `pages`.
void MakePackageBook(QzxBook& model, std::initializer_list<PackagePage> pages) {
  model.type = 15;
  auto package = std::make_unique<PicturePackage>();
  int page = 0;
  for (const PackagePage& described : pages) {
    const std::u16string path = lumeno::u16format(u"img/p%d.png", page + 1);
    model.objects.emplace_back();
    model.objects.back().media = std::make_unique<QzxMedia>(QzxMedia{path, described.width, described.height});
    // Stores the index of the object just added and then moves on. Objects and images grow
    // together, so index and page stay in step; the file names count from 1 and the indexes from
    // 0.
    model.images.push_back(page++);
    // The stored picture is 300 x 400 whatever size the page declares, so the two can be made to
    // disagree.
    if (described.color) package->entries[path] = *lumeno::encodePng(*Filled(300, 400, *described.color));
  }
  model.package = std::move(package);
}

TEST(PackageImagePageTest, ComposesPackagePicturesAndLeavesUnreadableOnesGrey) {
  lumeno::testing::TemporaryHome home;
  QzxBook model;
  const COLORREF colors[] = {RGB(200, 60, 40), RGB(40, 160, 90)};
  MakePackageBook(model, {{.color = colors[0]}, {.color = colors[1]}, {}});
  // Takes a pointer to the model, which is declared first and so outlives the image book.
  QzxImageBook images(&model);
  ASSERT_TRUE(images.SetSource(u"IMAGEBOOK"));
  ASSERT_TRUE(images.Open());

  QzxImagePageDrawing drawing;
  ImageViewOptions options;
  options.twoPageView = true;
  int32_t current = 1;
  ASSERT_EQ(drawing.DrawImagePage(&images, current, SIZE{800, 600}, options), QzxImagePageDrawing::kDrawn);
  ASSERT_TRUE(images.composed.bitmap);
  EXPECT_EQ(images.composed.bitmap->width(), 600);
  EXPECT_EQ(images.composed.bitmap->pixel(100, 100), lumeno::pixelOf(colors[0]));
  EXPECT_EQ(images.composed.bitmap->pixel(500, 100), lumeno::pixelOf(colors[1]));
  EXPECT_EQ(images.composed.key, u"IMAGEBOOK12");

  // The last page of an odd count alone, and unreadable: grey beside white.
  current = 3;
  // Page 3 has no partner, so its declared width of 300 is doubled to 600. The missing picture
  // does not hold up the drawing: the result is kDrawn, not kLoading.
  ASSERT_EQ(drawing.DrawImagePage(&images, current, SIZE{800, 600}, options), QzxImagePageDrawing::kDrawn);
  EXPECT_EQ(images.composed.bitmap->width(), 600);
  EXPECT_EQ(images.composed.bitmap->pixel(100, 100), lumeno::pixelOf(QzxImagePageDrawing::kFailedColor));
  EXPECT_EQ(images.composed.bitmap->pixel(500, 100), 0xFFFFFFFFu);
}

// A page declaring a size no picture can have is laid out at the largest
// picture side, and the spread still drawn.
TEST(PackageImagePageTest, AnImpossibleDeclaredSizeIsHeldToTheLargestPictureSide) {
  lumeno::testing::TemporaryHome home;
  QzxBook model;
  // 2147483647 is the largest int32_t, so adding the neighbour's 300 to it would overflow. Each
  // page therefore has to be held to the limit before the widths are added.
  MakePackageBook(model, {{2147483647, 2147483647, RGB(200, 60, 40)}, {300, 400, RGB(200, 60, 40)}});
  QzxImageBook images(&model);
  ASSERT_TRUE(images.SetSource(u"IMAGEBOOK"));
  ASSERT_TRUE(images.Open());
  QzxImagePageDrawing drawing;
  ImageViewOptions options;
  options.twoPageView = true;
  int32_t current = 1;
  ASSERT_EQ(drawing.DrawImagePage(&images, current, SIZE{800, 600}, options), QzxImagePageDrawing::kDrawn);
  // Only the impossible page is cut down; its neighbour keeps its 300. The sum is wider than one
  // bitmap may be, yet a bitmap has to exist, as the composed size is kept apart from the size
  // held in memory.
  EXPECT_EQ(images.composed.size.cx, lumeno::Bitmap::kMaxSide + 300);
  EXPECT_EQ(images.composed.size.cy, lumeno::Bitmap::kMaxSide);
  ASSERT_TRUE(images.composed.bitmap);
}

}  // namespace
}  // namespace Qorin
