// The "/screenshot:" picture is the window as its last paint left it: the
// pixels of that paint, in their colours, not a new rendering of the window.
#include "reader_app/shown_window_png.h"

#include <QPainter>
#include <QWidget>

#include "platform/image_codec.h"
#include "window_fixture.h"

namespace Qorin::testing {
namespace {

// Paints bands of pure colours, each paint's own (its number in one
// channel), with a child on top: a picture made by painting again differs
// from the one shown.
class CountingWindow : public QWidget {
 public:
  int paints = 0;

  CountingWindow() {
    auto* child = new QWidget(this);
    child->setGeometry(10, 10, 20, 20);
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, QColor(1, 2, 3));
    child->setPalette(palette);
  }

  static uint32_t Band(int band, int paint) {
    const uint32_t colours[] = {0xFFFF0000u | uint32_t(paint), 0xFF00FF00u | uint32_t(paint),
                                0xFF0000FFu | uint32_t(paint) << 16};
    return colours[band];
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter painter(this);
    for (int band = 0; band < 3; ++band)
      painter.fillRect(0, band * 30, width(), 30, QColor::fromRgb(Band(band, paints)));
  }
};

TEST(ShownWindowPng, SavesThePixelsTheLastPaintLeftWithoutPaintingAgain) {
  TestApplication();
  CountingWindow window;
  window.resize(120, 90);
  window.show();
  ASSERT_TRUE(WaitUntil([&] { return window.paints > 0; }));
  window.repaint();
  const int paints = window.paints;
  lumeno::testing::ScratchFolder folder;
  const std::filesystem::path file = folder.path() / "shown.png";
  ASSERT_TRUE(SaveShownWindowPng(window, QString::fromStdString(file.string())));
  EXPECT_EQ(window.paints, paints) << "the window was painted again";
  const auto saved = lumeno::decodeImageFile(file);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->width(), 120);
  ASSERT_EQ(saved->height(), 90);
  for (int band = 0; band < 3; ++band)
    EXPECT_EQ(saved->pixel(60, band * 30 + 15), CountingWindow::Band(band, paints)) << "band " << band;
  EXPECT_EQ(saved->pixel(15, 15), 0xFF010203u) << "the child";
}

}  // namespace
}  // namespace Qorin::testing
