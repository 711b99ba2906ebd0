// The image cache: the budget holds after every call, the least recently
// used image goes first, evicted images come back with the same pixels, and
// sizes and failures are answered without decoding again.
#include "platform/image_cache.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/image_codec.h"

namespace lumeno {
namespace {

std::span<const uint8_t> bytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A PNG of `width` x `height` whose every pixel is `argb`.
std::string solidPng(int width, int height, uint32_t argb) {
  auto image = Bitmap::create(width, height);
  image->fill(argb);
  return *encodePng(*image);
}

// A 10x10 image costs 400 bytes: a budget of 1000 holds two.
constexpr size_t kImageBytes = 10 * 10 * 4;
constexpr size_t kBudget = 1000;

struct Book {
  std::vector<std::u16string> names;
  std::vector<std::string> files;
  std::vector<uint32_t> colours;
};

Book bookOf(int images) {
  Book book;
  for (int i = 0; i < images; ++i) {
    book.names.push_back(u"images/" + std::u16string(1, char16_t(u'a' + i)) + u".png");
    book.colours.push_back(0xFF000000u | uint32_t(i * 0x0A0B0C));
    book.files.push_back(solidPng(10, 10, book.colours.back()));
  }
  return book;
}

TEST(ImageCacheTest, StaysWithinTheBudgetAndDrawsTheSamePixels) {
  const Book book = bookOf(20);
  ImageCache cache(kBudget);
  // Three passes over every image, then back and forth: every answer has the
  // image's own pixels, and the held bytes never pass the budget.
  std::vector<size_t> order;
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < book.names.size(); ++i) order.push_back(i);
  }
  for (size_t i = book.names.size(); i-- > 0;) order.push_back(i);
  for (size_t i : order) {
    const auto image = cache.image(book.names[i], bytesOf(book.files[i]));
    ASSERT_NE(image, nullptr) << i;
    EXPECT_EQ(image->pixel(0, 0), book.colours[i]) << i;
    EXPECT_EQ(image->pixel(9, 9), book.colours[i]) << i;
    EXPECT_LE(cache.heldBytes(), kBudget);
  }
  EXPECT_EQ(cache.heldBytes(), 2 * kImageBytes);
}

TEST(ImageCacheTest, EvictsTheLeastRecentlyUsedImage) {
  const Book book = bookOf(3);
  ImageCache cache(kBudget);
  auto use = [&](size_t i) { return cache.image(book.names[i], bytesOf(book.files[i])); };
  struct Step {
    size_t image;
    uint64_t decodesAfter;
  } steps[] = {
      {0, 1}, {1, 2}, {0, 2},  // both held; using 0 makes 1 the oldest
      {2, 3},                  // 1 goes
      {0, 3}, {2, 3},          // still held
      {1, 4},                  // decoded again; 0 goes
      {0, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.image);
    ASSERT_NE(use(step.image), nullptr);
    EXPECT_EQ(cache.decodeCount(), step.decodesAfter);
  }
}

TEST(ImageCacheTest, HeldImageOutlivesItsEviction) {
  const Book book = bookOf(4);
  ImageCache cache(kBudget);
  const auto first = cache.image(book.names[0], bytesOf(book.files[0]));
  for (size_t i = 1; i < 4; ++i) cache.image(book.names[i], bytesOf(book.files[i]));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->pixel(5, 5), book.colours[0]);
  EXPECT_LE(cache.heldBytes(), kBudget);
}

TEST(ImageCacheTest, ImageOverTheWholeBudgetIsDecodedButNotKept) {
  const std::string big = solidPng(20, 20, 0xFF102030);  // 1600 bytes of pixels
  ImageCache cache(kBudget);
  for (uint64_t round = 1; round <= 2; ++round) {
    const auto image = cache.image(u"big.png", bytesOf(big));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixel(19, 19), 0xFF102030u);
    EXPECT_EQ(cache.heldBytes(), 0u);
    EXPECT_EQ(cache.decodeCount(), round);
  }
}

TEST(ImageCacheTest, AnswersSizesFromHeadersAndFailuresOnce) {
  const std::string png = solidPng(40, 30, 0xFFFFFFFF);
  const std::string damaged = png.substr(0, 60);  // header intact, pixels gone
  ImageCache cache;
  struct Case {
    const char16_t* name;
    std::string bytes;
    std::optional<SIZE> size;
    bool decodes;
  } cases[] = {
      {u"whole.png", png, SIZE{40, 30}, true},
      {u"damaged.png", damaged, SIZE{40, 30}, false},
      {u"text.png", "not an image", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    for (int repeat = 0; repeat < 2; ++repeat) {
      const auto size = cache.size(c.name, bytesOf(c.bytes));
      ASSERT_EQ(size.has_value(), c.size.has_value());
      if (size) {
        EXPECT_EQ(size->cx, c.size->cx);
        EXPECT_EQ(size->cy, c.size->cy);
      }
      const uint64_t before = cache.decodeCount();
      EXPECT_EQ(cache.image(c.name, bytesOf(c.bytes)) != nullptr, c.decodes);
      // A second ask of a held or undecodable image decodes nothing.
      if (repeat == 1) {
        EXPECT_EQ(cache.decodeCount(), before);
      }
    }
  }
  EXPECT_EQ(cache.decodeCount(), 3u);
}

TEST(ImageCacheTest, APictureFittedToABoxIsHeldAtThatSizeOncePerBox) {
  const std::string png = solidPng(400, 300, 0xFF2040A0u);
  ImageCache cache(kBudget * 10);
  const auto small = cache.image(u"big.png", bytesOf(png), SIZE{40, 30});
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->width(), 40);
  EXPECT_EQ(small->height(), 30);
  EXPECT_EQ(small->pixel(20, 15), 0xFF2040A0u);
  EXPECT_EQ(cache.heldBytes(), 40u * 30u * 4u);
  EXPECT_EQ(cache.image(u"big.png", bytesOf(png), SIZE{40, 30}), small) << "held, not decoded again";
  const auto larger = cache.image(u"big.png", bytesOf(png), SIZE{100, 75});
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(larger->width(), 100);
  EXPECT_EQ(cache.decodeCount(), 2u);
  // The whole picture is over this budget: decoded for its caller, not kept.
  EXPECT_EQ(cache.image(u"big.png", bytesOf(png))->width(), 400);
  EXPECT_LE(cache.heldBytes(), cache.budget());
}

}  // namespace
}  // namespace lumeno
