// An image book opened as the reader opens it: the store simulator's
// eight-page book through the player factory and the reading host, its
// first page drawn as "loading" while the page is on its way and drawn
// again when the downloader's page callback asks the window to, page
// turns and a bookmark, closing with the image written to the ".bri"
// beside the view state the drawing wrote, and reopening from disk,
// without the address the store gave, at the same image with the cached
// pages kept.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "imagebook/image_page_drawing.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader/reader_host.h"
#include "reader_testing/hosted_reader.h"
#include "reader_xml/qzx_player.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"
#include "testing/store_simulator.h"

namespace Qorin {
namespace {

using lumeno::testing::StoreSimulatorProcess;

constexpr char kImageAddress[] = "/ibook/100000002/10000000202.bbi";

class ImageBookHostTest : public ::testing::Test, protected testing::HostedReader {
 protected:
  void SetUp() override {
    RegisterQzxPlayers(services);
    folder = home.path() / "books";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(simulator.fixtures() / "ibook" / "100000002" / "10000000202.bbi",
                               folder / "10000000202.bbi");
    Start([](ReaderConfig& settings) {
      settings.view.twoPageView = settings.view.imageTwoPageView = false;
      settings.view.showIBPage = true;
    });
    host->SetPageRedrawnFunction([this] { ++redrawn; });
  }
  void TearDown() override { host.reset(); }

  int32_t Open(std::u16string address) {
    config->urlArg = std::move(address);
    return HostedReader::Open(BookPath());
  }
  std::u16string BookPath() const { return lumeno::fromNativePath(folder / "10000000202.bbi"); }
  std::filesystem::path ReadInfo() const { return folder / "10000000202.qzb.bri"; }

  // The colour under the middle of the page the window shows (the surface
  // above its title band's height), a little below the page number a
  // placeholder carries there.
  COLORREF MiddleColour() const {
    const lumeno::Bitmap& surface = *host->SurfaceBitmap();
    const RECT& page = host->PageRect();
    const int32_t shownBottom = page.bottom - QzxTitleBand(false);
    const uint32_t pixel = surface.pixel((page.left + page.right) / 2, (page.top + shownBottom) / 2 + 20);
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  // Runs the window's queue until the player asked for its page again.
  void WaitForRedraw() {
    const int32_t before = redrawn;
    ASSERT_TRUE(queue.RunUntil([&] { return redrawn > before; }));
  }
  // The cached pages and when each was written.
  static std::map<std::filesystem::path, std::filesystem::file_time_type> CachedPages() {
    std::map<std::filesystem::path, std::filesystem::file_time_type> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QzxImageBook::CacheRoot()))
      if (entry.is_regular_file()) pages[entry.path()] = entry.last_write_time();
    return pages;
  }

  StoreSimulatorProcess simulator;
  lumeno::testing::TemporaryHome home;
  std::filesystem::path folder;
  int32_t redrawn = 0;
};

TEST_F(ImageBookHostTest, LoadsDrawsTurnsClosesAndReopensFromTheCacheAtTheSamePage) {
  // The first page's body stalls a while, so the window draws before it arrives.
  ASSERT_TRUE(simulator.setFault("stall", "imagebook.page", 1500, 1));
  ASSERT_EQ(Open(simulator.url16(kImageAddress)), 100) << (messages.empty() ? "" : lumeno::utf16ToUtf8(messages[0]));
  auto* player = dynamic_cast<CQzxPlayer*>(host->CurrentPlayer());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetViewKind(), kViewQzxImage);
  QzxImageBook* images = player->GetImageBook();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(host->PageCount(), 8);
  EXPECT_EQ(player->GetShownPage(), 1);

  host->Redraw();
  EXPECT_EQ(MiddleColour(), QzxImagePageDrawing::kLoadingColor);
  WaitForRedraw();
  EXPECT_EQ(images->PageState(1), kPageOnDisk);
  const COLORREF firstPage = MiddleColour();
  EXPECT_NE(firstPage, QzxImagePageDrawing::kLoadingColor);
  EXPECT_NE(firstPage, QzxImagePageDrawing::kFailedColor);
  EXPECT_NE(firstPage, QzxImagePageDrawing::kMarginColor);

  // Every page on disk, turning pages draws them at once.
  ASSERT_TRUE(lumeno::testing::waitForState([&] { return !images->IsDownloading(); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
  struct Turn {
    int32_t code;
    bool moves;
    int32_t shown;
  } const turns[] = {{kGoNextPage, true, 2}, {kGoLastPage, true, 8}, {kGoNextPage, false, 8},
                     {kGoPreviousPage, true, 7}, {kGoPageIndexToo, true, 7}};
  for (const Turn& turn : turns) {
    EXPECT_EQ(host->GoTo(turn.code, 7), turn.moves) << turn.code;
    EXPECT_EQ(player->GetShownPage(), turn.shown) << turn.code;
    EXPECT_NE(MiddleColour(), QzxImagePageDrawing::kLoadingColor) << turn.code;
  }
  EXPECT_TRUE(player->CanGoForward());
  EXPECT_TRUE(player->CanGoBack());

  // A bookmark names the page; going to it from elsewhere comes back here.
  ASSERT_TRUE(player->AddBookmark(0));
  EXPECT_TRUE(player->IsPageBookmarked());
  EXPECT_EQ(player->Bookmarks().Bookmarks()[0].page, 7);
  ASSERT_TRUE(host->GoTo(kGoFirstPage, 0));
  EXPECT_FALSE(player->IsPageBookmarked());
  ASSERT_TRUE(host->GoTo(kGoPosition, 0));
  EXPECT_EQ(player->GetShownPage(), 7);

  host->CloseCurrentBook();
  const std::filesystem::path bri = ReadInfo();
  EXPECT_EQ(lumeno::getPrivateProfileInt(u"ReadInfo", u"BookOpenType", -1, bri), 1);
  EXPECT_EQ(lumeno::getPrivateProfileInt(u"ReadInfo", u"LastReadInfoI", -1, bri), 7);
  // What the drawing wrote while the book was open survived the player's save.
  EXPECT_FALSE(lumeno::getPrivateProfileString(u"iBook", u"ShowRatio", u"", bri).empty());
  EXPECT_EQ(lumeno::getPrivateProfileString(u"iBook", u"ImageUrl", u"", bri), simulator.url16(kImageAddress));

  // From disk, without an address: the address comes from the ".bri", the
  // pages from the cache, which keeps them as they are.
  const auto cached = CachedPages();
  EXPECT_EQ(cached.size(), 8u);
  ASSERT_EQ(Open(u""), 100);
  ASSERT_EQ(host->CurrentPlayer(), player);
  images = player->GetImageBook();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->ImageFolderAddress(), simulator.url16("/ibook/100000002"));
  EXPECT_EQ(player->GetShownPage(), 7);
  EXPECT_TRUE(player->IsPageBookmarked());
  // Adding the bookmark the page carries takes it away.
  EXPECT_FALSE(player->AddBookmark(0));
  EXPECT_EQ(player->Bookmarks().Count(), 0);
  host->Redraw();
  if (MiddleColour() == QzxImagePageDrawing::kLoadingColor) WaitForRedraw();
  EXPECT_NE(MiddleColour(), QzxImagePageDrawing::kLoadingColor);
  EXPECT_TRUE(lumeno::testing::waitForState([&] { return !images->IsDownloading(); },
                                            [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }));
  EXPECT_EQ(CachedPages(), cached);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace Qorin
