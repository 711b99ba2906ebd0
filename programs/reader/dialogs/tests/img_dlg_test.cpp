// The full-size picture viewer: the view limited to the screen, dragging
// clamped to the picture's edges, resizing back to the top-left corner,
// a picture that does not decode, and the right button closing it.
#include "reading_dialogs/img_dlg.h"

#include <QBuffer>
#include <QMouseEvent>
#include <QPainter>

#include "dialog_bench.h"

namespace Qorin {
namespace {

std::vector<uint8_t> Png(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(QColor(0x30, 0x60, 0xC0));
  QPainter painter(&image);
  painter.fillRect(20, 20, width - 40, height - 40, QColor(0xF0, 0xC0, 0x40));
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(0, 0, 30, 30, Qt::transparent);  // shown white
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

void Drag(QWidget& widget, QPoint from, QPoint to) {
  Mouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(widget, QEvent::MouseMove, from, Qt::NoButton, Qt::LeftButton);
  Mouse(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  Mouse(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

class ImageViewer : public ::testing::Test {
 protected:
  QApplication& application = testing::DialogApplication();  // before any widget
  QWidget owner;
};

TEST_F(ImageViewer, DragsALargePictureWithinItsEdges) {
  CImgDlg viewer(&owner);
  viewer.SetScreenLimit(QSize(1920, 1040));
  viewer.SetPicture(u"", Png(3000, 2000));
  viewer.LoadPicture();
  ASSERT_TRUE(viewer.Loaded());
  EXPECT_EQ(viewer.ImageSize(), QSize(3000, 2000));
  EXPECT_EQ(viewer.ViewSize(), QSize(1920, 1040));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("원본 이미지 - 마우스 우클릭시 창 닫힘"));
  viewer.show();

  const struct {
    QPoint from, to, scroll;
  } drags[] = {
      {{500, 500}, {400, 450}, {100, 50}},     // dragging left and up shows more to the right and below
      {{500, 500}, {1500, 900}, {0, 0}},       // clamped at the top-left corner
      {{1900, 1000}, {0, 0}, {1080, 960}},     // clamped at the far corner
      {{100, 100}, {150, 100}, {1030, 960}},
  };
  for (const auto& drag : drags) {
    Drag(viewer, drag.from, drag.to);
    EXPECT_EQ(viewer.ScrollPosition(), drag.scroll) << drag.to.x();
    EXPECT_EQ(viewer.DragState(), 0);
  }
  // Resizing shows the picture from its top-left corner again, never beyond its size.
  viewer.resize(800, 600);
  EXPECT_EQ(viewer.ScrollPosition(), QPoint(0, 0));
  EXPECT_EQ(viewer.ViewSize(), QSize(800, 600));
  EXPECT_EQ(viewer.maximumSize(), QSize(3000, 2000));
  EXPECT_EQ(viewer.minimumSize(), QSize(100, 100));
  Drag(viewer, {700, 500}, {0, 0});
  EXPECT_EQ(viewer.ScrollPosition(), QPoint(700, 500));

  Mouse(viewer, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(viewer.isVisible());
  EXPECT_EQ(viewer.result(), 1);
}

TEST_F(ImageViewer, SmallPictureDoesNotScrollAndBrokenOneShowsNothing) {
  CImgDlg viewer(&owner);
  viewer.SetScreenLimit(QSize(1920, 1040));
  viewer.SetPicture(u"", Png(240, 160));
  viewer.show();
  viewer.grab();  // a paint loads the picture
  ASSERT_TRUE(viewer.Loaded());
  EXPECT_EQ(viewer.size(), QSize(240, 160));
  Drag(viewer, {200, 150}, {10, 10});
  EXPECT_EQ(viewer.ScrollPosition(), QPoint(0, 0));
  const QImage shown = viewer.grab().toImage();
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::white));
  EXPECT_EQ(shown.pixelColor(100, 80), QColor(0xF0, 0xC0, 0x40));
  testing::SaveShot(viewer, "image_viewer.png");

  viewer.SetPicture(u"/nonexistent/picture.png", {});
  EXPECT_FALSE(viewer.Loaded());
  viewer.SetPicture(u"", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  viewer.LoadPicture();
  EXPECT_FALSE(viewer.Loaded());
}

}  // namespace
}  // namespace Qorin
