// The Flash window for real: Ruffle in the web engine, offscreen, playing a
// generated movie from a book package opened by the own-format player.
// The movie shows one colour per frame, so a picture of the window tells
// which frame plays.  As root the engine needs its sandbox off
// (scripts/web-engine.md explains); the test switches it off for itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bookpackage/package_writer.h"
#include "platform/device_context.h"
#include "platform/paths.h"
#include "reader_flash_web/flash_web_view.h"
#include "reader_xml/qzx_player.h"
#include "swf_writer/swf_writer.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

// Chromium inside the web engine frees some objects through a base class
// of another size, which AddressSanitizer would stop the test for; that
// check alone is off here (the options of the run keep every other one).
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}

namespace Qorin {
namespace {

constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00c000, kBlue = 0xff0000ff, kYellow = 0xffffc000, kWhite = 0xffffffff;

QApplication& application() {
  static int argc = 1;
  static char name[] = "reader_flash_web_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    RegisterFlashScheme();
    return new QApplication(argc, argv);
  }();
  return *app;
}

bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = lumeno::testing::kStateWaitLimit) {
  return lumeno::testing::waitForState(condition, [] { QApplication::processEvents(QEventLoop::AllEvents, 20); },
                                       limit);
}

void settle(int milliseconds) { waitFor([] { return false; }, std::chrono::milliseconds(milliseconds)); }

class FlashWebWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    const char* programFolder = std::getenv("LUMENO_PROGRAM_FOLDER");
    ASSERT_NE(programFolder, nullptr);
    const std::filesystem::path ruffle = std::filesystem::path(programFolder) / "ruffle";
    ASSERT_TRUE(std::filesystem::exists(ruffle / "ruffle.js")) << "Ruffle is missing: run scripts/install-deps";
    mainWindow_ = std::make_unique<QWidget>();
    mainWindow_->resize(400, 360);
    mainWindow_->show();
    services_.flashView = [this, ruffle] {
      // The page surface starts below a band of the main window.
      auto view = std::make_unique<FlashWebView>(QString::fromStdString(ruffle.string()), mainWindow_.get(),
                                                 [] { return QPoint(5, 20); });
      view_ = view.get();
      return view;
    };
    surface_ = lumeno::Bitmap::create(400, 360);
    dc_.selectBitmap(surface_.get());
  }
  void TearDown() override { mainWindow_.reset(); }

  // A Flash package of `movies` (entry name, bytes), the first the main
  // one: one movie makes it type 11, more type 13.
  std::u16string writeFlashBook(const std::string& name, const std::vector<lumeno::bookpackage::Entry>& movies) {
    const std::filesystem::path file = scratch_.path() / name;
    std::string document = "<book><dc:title>영화</dc:title><dc:format>application/x-shockwave-flash</dc:format>";
    for (const auto& movie : movies) document += "<fig uri=\"" + movie.name + "\" sizex=\"160\" sizey=\"120\"/>";
    std::vector<lumeno::bookpackage::Entry> entries{{"book.xml", document + "</book>"}};
    entries.insert(entries.end(), movies.begin(), movies.end());
    std::string error;
    EXPECT_TRUE(lumeno::bookpackage::writeBookPackage(file, entries, {{"title", "영화"}}, &error)) << error;
    return lumeno::fromNativePath(file);
  }
  std::u16string writeFlashBook(const std::string& name, const std::string& movie) {
    return writeFlashBook(name, {{"movies/colours.swf", movie}});
  }

  std::unique_ptr<CQzxPlayer> openAndDraw(const std::u16string& path) {
    auto player = std::make_unique<CQzxPlayer>(path);
    player->UseServices(services_);
    player->SetDC(&dc_);
    player->SetClientSize(400, 360);
    if (!player->IsReady() || !player->PrepareBook() || !player->ReadBook() || !player->BuildBook()) return nullptr;
    player->Paginate();
    player->DrawPage(&dc_, RECT{0, 0, 400, 360});
    return player;
  }

  QRgb centre() {
    const QImage picture = view_->GrabMovie();
    return picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2);
  }

  bool waitForColour(QRgb colour) {
    return waitFor([&] { return centre() == colour; });
  }

  // The colour of the copy of the last frame the page lays over a stopped
  // movie, 0 while there is none (playing, or loaded stopped and not yet
  // drawn).  Asked after the control's own calls, so it answers for them.
  QRgb heldColour() {
    auto* web = view_->Window()->findChild<QWebEngineView*>();
    if (!web) return 0;
    auto answer = std::make_shared<std::optional<QRgb>>();
    web->page()->runJavaScript(QStringLiteral(R"((function () {
      const still = document.getElementById("still");
      if (!still) return 0;
      const p = still.getContext("2d").getImageData(still.width >> 1, still.height >> 1, 1, 1).data;
      return ((p[3] << 24) | (p[0] << 16) | (p[1] << 8) | p[2]) >>> 0;
    })())"),
                               [answer](const QVariant& value) { *answer = QRgb(value.toUInt()); });
    return waitFor([&] { return answer->has_value(); }) ? **answer : 0;
  }

  // Waits until the page holds a stopped movie's picture and the window
  // shows it; answers that colour (0 when it never does).
  QRgb waitForHeldPicture() {
    QRgb held = 0;
    if (!waitFor([&] { return (held = heldColour()) != 0; })) return 0;
    return waitForColour(held) ? held : 0;
  }

  lumeno::testing::ScratchFolder scratch_;
  std::unique_ptr<QWidget> mainWindow_;
  FlashWebView* view_ = nullptr;
  std::unique_ptr<lumeno::Bitmap> surface_;
  lumeno::DeviceContext dc_;
  ReaderServices services_;
};

TEST_F(FlashWebWindow, PlaysStopsAndRewindsAPackageMovieAndTheColourFollowsTheFrame) {
  lumeno::swf::ColourMoviePlan plan;
  plan.framesPerSecond = 2;
  plan.frameColours = {0xff0000, 0x00c000, 0x0000ff, 0xffc000};
  auto player = openAndDraw(writeFlashBook("colours.qzz", lumeno::swf::WriteColourMovie(plan)));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(view_, nullptr);
  EXPECT_TRUE(player->CheckFlashWindow(0, 0));
  // Laid over the page area below the title band, inside a small frame.
  EXPECT_EQ(view_->Window()->geometry(), QRect(7, 110, 396, 260));
  EXPECT_TRUE(view_->IsWindowVisible());

  ASSERT_TRUE(waitFor([&] { return view_->MovieKnown(); })) << "Ruffle never read the movie";
  CShockwaveflash& control = player->FlashWindow().Control();
  EXPECT_EQ(view_->TotalFrames(), 4);

  // Stopped and rewound: the first frame, and it stays.
  control.StopPlay();
  control.Rewind();
  EXPECT_EQ(view_->FrameNum(), 1);
  EXPECT_FALSE(view_->IsPlaying());
  ASSERT_EQ(waitForHeldPicture(), kRed) << std::hex << centre();
  settle(1200);
  EXPECT_EQ(centre(), kRed);

  // Playing moves on to the next frames' colours (the window may be blank
  // for a moment while the player draws again).
  control.Play();
  QRgb moved = 0;
  const bool moves = waitFor([&] {
    moved = centre();
    return moved == kGreen || moved == kBlue || moved == kYellow;
  });
  EXPECT_TRUE(moves) << std::hex << moved;

  // Stopped, the colour holds.
  control.StopPlay();
  const QRgb held = waitForHeldPicture();
  ASSERT_NE(held, 0u) << std::hex << centre();
  settle(1200);
  EXPECT_EQ(centre(), held);

  // The first-page key rewinds and plays again from red.
  EXPECT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
  EXPECT_TRUE(view_->IsPlaying());
  control.StopPlay();
  control.Rewind();
  ASSERT_EQ(waitForHeldPicture(), kRed) << std::hex << centre();

  // The player's hide and show stop and restart the movie with the window.
  player->HideFlash();
  EXPECT_FALSE(view_->IsWindowVisible());
  EXPECT_FALSE(view_->IsPlaying());
  player->ShowFlash();
  EXPECT_TRUE(view_->IsWindowVisible());
  EXPECT_TRUE(view_->IsPlaying());

  player->CloseBook();
  EXPECT_FALSE(player->CheckFlashWindow(0, 0));
}

TEST_F(FlashWebWindow, DamagedMovieShowsAnEmptyWindowAndTheNextBookPlays) {
  auto damaged = openAndDraw(writeFlashBook("damaged.qzz", "FWS\x08 this is no movie, only a few words"));
  ASSERT_NE(damaged, nullptr);
  ASSERT_NE(view_, nullptr);
  settle(3000);
  EXPECT_FALSE(view_->MovieKnown());
  EXPECT_EQ(centre(), kWhite);
  damaged->CloseBook();

  lumeno::swf::ColourMoviePlan plan;
  plan.frameColours = {0x0000ff};
  auto good = openAndDraw(writeFlashBook("blue.qzz", lumeno::swf::WriteColourMovie(plan)));
  ASSERT_NE(good, nullptr);
  ASSERT_TRUE(waitForColour(kBlue)) << std::hex << centre();
  EXPECT_EQ(view_->TotalFrames(), 1);
}

TEST_F(FlashWebWindow, AMovieThatStopsItselfIsSeenToStop) {
  lumeno::swf::ColourMoviePlan plan;
  plan.framesPerSecond = 4;
  plan.frameColours = {0xff0000, 0x00c000, 0x0000ff};
  plan.stoppingFrames = {2};
  auto player = openAndDraw(writeFlashBook("stops.qzz", lumeno::swf::WriteColourMovie(plan)));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(view_, nullptr);
  // Known from the movie's own header before Ruffle has read it.
  EXPECT_EQ(view_->TotalFrames(), 3);
  ASSERT_TRUE(waitForColour(kGreen)) << std::hex << centre();
  settle(1500);
  EXPECT_EQ(centre(), kGreen);
  EXPECT_EQ(view_->FrameNum(), 2);
  EXPECT_FALSE(view_->IsPlaying());

  // Ruffle's play never undoes the movie's own stop, and the count agrees.
  player->FlashWindow().Control().Play();
  settle(1000);
  EXPECT_EQ(centre(), kGreen);
  EXPECT_EQ(view_->FrameNum(), 2);
  EXPECT_FALSE(view_->IsPlaying());
}

TEST_F(FlashWebWindow, AMultiMovieBookPlaysTheMovieItsMainMovieLoads) {
  lumeno::swf::ColourMoviePlan main;
  main.frameColours = {0xff0000};
  main.replacedBy = "다음.swf";
  lumeno::swf::ColourMoviePlan next;
  next.frameColours = {0x0000ff};
  // The book names its movies in two folders; they lie side by side.
  auto player = openAndDraw(writeFlashBook("many.qzz", {{"movies/main.swf", lumeno::swf::WriteColourMovie(main)},
                                                        {"more/다음.swf", lumeno::swf::WriteColourMovie(next)}}));
  ASSERT_NE(player, nullptr);
  ASSERT_NE(view_, nullptr);
  EXPECT_EQ(player->FlashWindow().CurrentPath(), u"main.swf");
  ASSERT_TRUE(waitForColour(kBlue)) << std::hex << centre();
}

}  // namespace
}  // namespace Qorin
