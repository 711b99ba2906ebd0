// Drawing slices' work once a frame: however many slices ask before the
// drawing runs, it runs once, in a turn of the window's event loop of its
// own (never inside the asking slice); an ask after it asks for the next
// one, and a dropped ask draws nothing.
#include "reader_app/frame_pacer.h"

#include <QWidget>

#include "window_fixture.h"

namespace Qorin::testing {
namespace {

TEST(FramePacerTest, AsksBeforeTheDrawingAreDrawnOnceInATurnOfTheirOwn) {
  TestApplication();
  QWidget window;
  int drawn = 0;
  FramePacer frames(window, [&] { ++drawn; });
  for (int ask = 0; ask < 5; ++ask) frames.Ask();
  EXPECT_EQ(drawn, 0) << "not inside the asking slice";
  EXPECT_TRUE(frames.Waiting());
  ASSERT_TRUE(WaitUntil([&] { return !frames.Waiting(); }));
  EXPECT_EQ(drawn, 1);

  frames.Ask();
  frames.Ask();
  EXPECT_EQ(drawn, 1);
  ASSERT_TRUE(WaitUntil([&] { return !frames.Waiting(); }));
  EXPECT_EQ(drawn, 2);

  frames.Ask();
  frames.Drop();
  EXPECT_FALSE(frames.Waiting());
  QApplication::processEvents();
  EXPECT_EQ(drawn, 2);
}

}  // namespace
}  // namespace Qorin::testing
