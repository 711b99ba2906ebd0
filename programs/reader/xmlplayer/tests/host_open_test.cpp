// The own-format player driven by the reading host, as the reader drives
// it: the host's setter order and open steps on its open-book thread, the
// last reading position, moving, closing with the position written, and
// reopening there; messages of a book that fails to open reach the player
// that opens it.
#include <gtest/gtest.h>

#include <fstream>

#include "bookpackage/package_writer.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "reader/book_types.h"
#include "reader/reader_host.h"
#include "reader_xml/qzx_player.h"
#include "sample_book.h"
#include "testing/scratch.h"
#include "reader_testing/hosted_reader.h"

namespace Qorin {
namespace {

std::unique_ptr<COstra> MakeFixedMetricsPlayer(std::u16string_view path) {
  return std::make_unique<CQzxPlayer>(std::u16string(path), std::make_unique<QzxFixedMeasureContext>());
}

class HostOpenTest : public ::testing::Test, protected testing::HostedReader {
 protected:
  void SetUp() override {
    services.RegisterPlayerMaker(PlayerFamily::kQzx, &MakeFixedMetricsPlayer);
    folder = home.path() / "books";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(testing::WriteSampleQzxBook(folder / "sample.qzb", 40));
    Start();
  }
  void TearDown() override { host.reset(); }
  std::u16string Path(const char* name) const { return lumeno::fromNativePath(folder / name); }

  lumeno::testing::TemporaryHome home;
  std::filesystem::path folder;
};

TEST_F(HostOpenTest, OpensMovesClosesAndReopensWhereTheReaderLeft) {
  const std::u16string path = Path("sample.qzb");
  ASSERT_EQ(Open(path), 100);
  auto* player = static_cast<CQzxPlayer*>(host->CurrentPlayer());
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetViewKind(), kViewQzxText);
  EXPECT_GT(host->PageCount(), 4);
  EXPECT_EQ(player->Book()->currentTextPage, config->view.twoPageView ? 2 : 1);
  host->Redraw();
  EXPECT_GT(player->GetCurrentPage(), 0);
  EXPECT_FALSE(player->Renderer().Regions().empty());

  ASSERT_TRUE(host->GoTo(kGoNextPage, 0));
  ASSERT_TRUE(host->GoTo(kGoNextPage, 0));
  const int32_t page = player->Book()->currentTextPage;
  const int32_t first = int32_t(player->Book()->pageStarts[size_t(page - 1)]);
  // A changed margin relays out and keeps the place.
  host->pending.widthMargin = 30;
  host->CommitSettings();
  host->ApplySettings();
  EXPECT_EQ(player->Book()->currentTextPage, player->Book()->PageOfObject(first) +
                                                 (config->view.twoPageView && player->Book()->PageOfObject(first) % 2 &&
                                                  player->Book()->PageOfObject(first) != player->Book()->PageCount()));
  const int32_t shownFirst = int32_t(player->Book()->pageStarts[size_t(player->Book()->currentTextPage - 1)]);
  player->CloseBook();
  EXPECT_EQ(lumeno::getPrivateProfileInt(u"ReadInfo", u"LastReadInfoX", -1, lumeno::toNativePath(path + u".bri")),
            shownFirst);
  EXPECT_EQ(lumeno::getPrivateProfileInt(u"ReadInfo", u"BookOpenType", -1, lumeno::toNativePath(path + u".bri")), 0);

  // Another book in between, so that the first one opens afresh.
  ASSERT_TRUE(testing::WriteSampleQzxBook(folder / "other.qzb", 10));
  ASSERT_EQ(Open(Path("other.qzb")), 100);
  ASSERT_EQ(Open(path), 100);
  EXPECT_EQ(host->CurrentPlayer(), player);
  EXPECT_EQ(player->Book()->PageOfObject(shownFirst), player->Book()->PageOfObject(
                                                          int32_t(player->Book()->pageStarts[size_t(player->Book()->currentTextPage - 1)])));
}

TEST_F(HostOpenTest, MessagesOfAFailedOpenReachThePlayerThatOpened) {
  ASSERT_EQ(Open(Path("sample.qzb")), 100);
  std::ofstream(folder / "broken.qzb") << "not a package";
  EXPECT_EQ(Open(Path("broken.qzb")), -1);
  // The package could not be opened: message 8, as the broken book's own
  // state; the shown book stays.
  EXPECT_EQ(host->LastOpenState(), 8);
  EXPECT_EQ(players.GetPlayerForBook(Path("broken.qzb"))->GetStateValue(), 8);
  EXPECT_EQ(players.GetPlayerForBook(Path("sample.qzb"))->GetStateValue(), 0);
  EXPECT_EQ(host->CurrentPlayer(), players.GetPlayerForBook(Path("sample.qzb")));
  queue.RunPending();
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(HostOpenTest, AMovieBookOpensWithItsMoviesLaidIntoPages) {
  // One movie (type 11) or several (type 13); no movie window is made here.
  for (const int movies : {1, 2}) {
    std::string document = "<book><dc:title>영화</dc:title><dc:format>application/x-shockwave-flash</dc:format>";
    std::vector<lumeno::bookpackage::Entry> entries;
    for (int i = 0; i < movies; ++i) {
      const std::string name = "movies/m" + std::to_string(i) + ".swf";
      document += "<fig uri=\"" + name + "\" sizex=\"160\" sizey=\"120\"/>";
      entries.push_back({name, "FWS"});
    }
    entries.insert(entries.begin(), {{"book.xml", document + "</book>"}, {"style.qzs", "body { font-size: 11pt; }"}});
    const std::string name = "movie" + std::to_string(movies) + ".qzz";
    std::string error;
    ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(folder / name, entries, {}, &error)) << error;
    ASSERT_EQ(Open(Path(name.c_str())), 100) << movies << " state " << host->LastOpenState();
    auto* player = static_cast<CQzxPlayer*>(host->CurrentPlayer());
    EXPECT_EQ(player->Book()->type, movies == 1 ? 11 : 13);
    EXPECT_GE(player->Book()->PageCount(), 1);
  }
}

}  // namespace
}  // namespace Qorin
