// What the player's tests share: a temporary home with the sample book in
// it, a page surface, and a player opened the way the reading host opens
// one (open steps, then layout), measuring with fixed metrics so that page
// figures are exact.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_xml/qzx_player.h"
#include "testing/scratch.h"

namespace Qorin::testing {

class QzxPlayerTest : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 600;
  static constexpr int32_t kHeight = 600;
  static constexpr int kParagraphs = 24;

  void SetUp() override;
  // The sample book at `name` in the test's folder (written when missing).
  std::u16string Book(const std::string& name = "sample.qzb");
  // A player for `path` after the open steps and layout; null on failure.
  std::unique_ptr<CQzxPlayer> Open(const std::u16string& path, bool twoPageView = false, bool fixedMetrics = true);
  void Draw(CQzxPlayer& player);
  RECT PageRect() const { return RECT{0, 0, kWidth, kHeight}; }

  lumeno::testing::TemporaryHome home;
  std::filesystem::path folder;
  std::unique_ptr<lumeno::Bitmap> surface;
  lumeno::DeviceContext dc;
};

}  // namespace Qorin::testing
