// The Flash window as the reader gets it: the window's library, loaded only
// when a movie first needs it (after the application and its windows exist),
// plays the movie.  As root
// the engine needs its sandbox off (scripts/web-engine.md).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "bookpackage/package_writer.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "reader_flash/flash_web_module.h"
#include "reader_xml/qzx_player.h"
#include "swf_writer/swf_writer.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

// Chromium frees some objects through a base class of another size (see
// flash_web_test.cpp); that check alone is off.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

namespace Qorin {
namespace {

std::filesystem::path programFolder() {
  const char* folder = std::getenv("LUMENO_PROGRAM_FOLDER");
  return folder ? folder : "";
}

TEST(FlashWebLibrary, LoadedWhenAMovieFirstNeedsItPlaysTheMovie) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  static int argc = 1;
  static char name[] = "reader_flash_web_library_tests";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ASSERT_TRUE(std::filesystem::exists(programFolder() / "ruffle" / "ruffle.js")) << "run scripts/install-deps";

  QWidget mainWindow;
  mainWindow.resize(400, 360);
  mainWindow.show();
  int made = 0;
  ReaderServices services;
  services.flashView = [maker = FlashWebViewMakerOnDemand(lumeno::fromNativePath(programFolder()), &mainWindow,
                                                          [] { return QPoint(0, 0); }),
                        &made] {
    auto view = maker();
    made += view != nullptr;
    return view;
  };

  lumeno::testing::ScratchFolder scratch;
  const std::filesystem::path book = scratch.path() / "red.qzz";
  lumeno::swf::ColourMoviePlan plan;
  plan.frameColours = {0xff0000};
  std::string error;
  ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(
      book,
      {{"book.xml",
        "<book><dc:title>영화</dc:title><dc:format>application/x-shockwave-flash</dc:format>"
        "<fig uri=\"movies/red.swf\" sizex=\"160\" sizey=\"120\"/></book>"},
       {"movies/red.swf", lumeno::swf::WriteColourMovie(plan)}},
      {{"title", "영화"}}, &error))
      << error;
  auto surface = lumeno::Bitmap::create(400, 360);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  {
    CQzxPlayer player(lumeno::fromNativePath(book));
    player.UseServices(services);
    player.SetDC(&dc);
    player.SetClientSize(400, 360);
    ASSERT_TRUE(player.IsReady() && player.PrepareBook() && player.ReadBook() && player.BuildBook());
    player.Paginate();
    player.DrawPage(&dc, RECT{0, 0, 400, 360});
    EXPECT_EQ(made, 1);

    // The web view shows the movie's one colour in its middle.
    QWidget* web = nullptr;
    auto redInTheMiddle = [&] {
      for (QWidget* child : mainWindow.findChildren<QWidget*>())
        if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWebEngineView")) web = child;
      if (!web || !web->isVisible()) return false;
      const QImage picture = web->grab().toImage();
      return !picture.isNull() && picture.pixel(picture.width() / 2, picture.height() / 2) == 0xffff0000;
    };
    EXPECT_TRUE(lumeno::testing::waitForState(redInTheMiddle,
                                              [] { QApplication::processEvents(QEventLoop::AllEvents, 20); }))
        << "the movie never showed";
  }
  dc.selectBitmap(nullptr);
}

}  // namespace
}  // namespace Qorin
