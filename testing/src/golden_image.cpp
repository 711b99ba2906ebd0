// Golden-image comparison; see golden_image.h.
#include "testing/golden_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/image_codec.h"

namespace lumeno::testing {

// Compares a drawn bitmap with a stored PNG, or, while LUMENO_UPDATE_GOLDENS is set to any value,
// writes the bitmap there and compares nothing. Sizes must match first, since the loop reads both
// images at the same coordinates.
void expectMatchesGolden(const Bitmap& drawn, const std::filesystem::path& golden) {
  if (std::getenv("LUMENO_UPDATE_GOLDENS")) {
    EXPECT_TRUE(writePng(drawn, golden)) << golden;
    return;
  }
  const auto expected = decodeImageFile(golden);
  ASSERT_NE(expected, nullptr) << golden;
  ASSERT_EQ(drawn.width(), expected->width()) << golden;
  ASSERT_EQ(drawn.height(), expected->height()) << golden;
  int64_t differing = 0, total = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      int largest = 0;
      // The byte at bits 24 to 31 is not compared.
      for (int shift : {0, 8, 16}) {
        const int channel =
            std::abs(int((drawn.pixel(x, y) >> shift) & 0xFF) - int((expected->pixel(x, y) >> shift) & 0xFF));
        largest = std::max(largest, channel);
        total += channel;
      }
      if (largest > 48) ++differing;
    }
  }
  const int64_t pixels = int64_t(drawn.width()) * drawn.height();
  // Integer division: 200 by 100 pixels allow 100 differing ones, an image under 200 pixels none.
  EXPECT_LE(differing, pixels / 200) << golden;
  EXPECT_LT(double(total) / (3.0 * double(pixels)), 3.0) << golden;
}

}  // namespace lumeno::testing
