// The owner-drawn controls on their own: the track bar's drag and its
// single release, the two-state button's hover rule, the subtitle area's
// lines of Korean text drawn through Tavik.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "bi_btn_ctrl.h"
#include "formatted_text.h"
#include "player_fixture.h"
#include "progress_bar.h"

namespace lumeno::sonaro {
namespace {

// Drives the track bar, the two-state button and the subtitle area without the player window,
// sending them synthetic events and reading back signals, getters and grabbed images. SetUp comes
// before each test body because a QWidget cannot be built without a QApplication.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication(); }
};

TEST_F(Controls, ADragLeavingTheTrackIsReleasedOnce) {
  QWidget parent;
  CProgressBar bar(&parent);
  bar.SetBitmaps(218, 221, 222);
  bar.SetMargins(4, 4);
  bar.SetMax(1000);
  bar.setGeometry(0, 0, 208, 22);
  QSignalSpy clicked(&bar, &CProgressBar::clicked), dragged(&bar, &CProgressBar::dragged),
      released(&bar, &CProgressBar::released);
  const QRect track = bar.TrackRect();
  // The width 208 less a margin of 4 on both sides gives 200; the height 14 is the knob bitmap's.
  ASSERT_EQ(track, QRect(4, 4, 200, 14));

  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(2, 10));
  EXPECT_EQ(clicked.count(), 0) << "a press beside the track does nothing";
  // x 104 is 100 pixels into the 200-pixel track, half of the maximum 1000, hence position 500.
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(104, 10));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(bar.GetPos(), 500);
  QTest::mouseMove(&bar, QPoint(154, 10));
  ASSERT_EQ(dragged.count(), 1);
  EXPECT_EQ(dragged.at(0).at(0).toInt(), 750);
  // The track covers rows 4 to 17, so y 20 ends the drag while the button is still down.
  QTest::mouseMove(&bar, QPoint(154, 20));
  EXPECT_EQ(released.count(), 1);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(154, 20));
  EXPECT_EQ(released.count(), 1) << "the drag had already ended";
}

TEST_F(Controls, ABarWithoutALengthDrawsNothingPlayed) {
  CProgressBar bar(nullptr);
  bar.SetBitmaps(218, 221, 222);
  bar.SetMargins(4, 4);
  bar.setGeometry(0, 0, 208, 22);
  bar.SetMax(0);
  bar.SetPos(10);
  const QImage image = bar.grab().toImage();
  // The sampled pixel lies inside the track near its left end, where a played part would show
  // first.
  EXPECT_NE(image.pixelColor(6 + 7, 11), QColor(0xF1, 0x65, 0x30)) << "no played colour";
  // x 100 is on the track, so the press does move the position: from 10 to 0, the only value a
  // zero maximum allows.
  QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 10));
  EXPECT_EQ(bar.GetPos(), 0);
}

TEST_F(Controls, OnlyAButtonWithBothHoverImagesTracksThePointer) {
  QWidget parent;
  CBiBtnCtrl plain(&parent), hovering(&parent);
  // Four identifiers here against six below; the last two make the difference to TracksHover.
  plain.SetBitmaps(211, 227, 229, 230);
  hovering.SetBitmaps(215, 214, 228, 231, 234, 235);
  EXPECT_FALSE(plain.TracksHover());
  EXPECT_TRUE(hovering.TracksHover());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&plain, &enter);
  QApplication::sendEvent(&hovering, &enter);
  EXPECT_FALSE(plain.IsHovering());
  EXPECT_TRUE(hovering.IsHovering());
}

TEST_F(Controls, SubtitleLinesFitTheWidthAndDrawKorean) {
  CFormattedText text(nullptr);
  text.setGeometry(0, 0, 234, 165);
  text.SetLineGap(5);
  text.SetText(u"");
  EXPECT_TRUE(text.Lines().empty());
  const std::u16string line = u"한글 자막이 여러 줄로 나뉘어 그려지는지 보는 꽤 긴 문장입니다.   ";
  text.SetText(line);
  ASSERT_GE(text.Lines().size(), 2u);
  // start indexes the original string, so this fails if a wrapped line begins with the space it
  // broke at, or if the trailing spaces form a line of their own.
  for (const TextLine& piece : text.Lines()) EXPECT_NE(line[piece.start], u' ');
  const QImage image = text.grab().toImage();
  int white = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < image.width(); ++x) white += image.pixelColor(x, y).lightness() > 200;
  EXPECT_GT(white, 50) << "glyphs drawn";
  testing::saveScreenshot(text, "subtitle-area");
}

}  // namespace
}  // namespace lumeno::sonaro
