// The audio-book player: metadata from the companion package, no open, and
// deleting exactly the book's own files.
#include "reader/aud_player.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bookpackage/package_writer.h"
#include "testing/backslash_twins.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;

// Runs the audio-book player on small files in scratch folders. Packages written beside the book
// give it a title and tell rented from bought, and the delete tests look at which files are left
// afterwards. A fresh player is made for each path, so nothing carries over between cases.
std::u16string path16(const std::filesystem::path& path) { return path.u16string(); }

TEST(CAudPlayer, MetadataComesFromTheCompanionPackage) {
  ScratchFolder folder;
  writeFile(folder.path() / "book.baud", "audio");
  std::string error;
  ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(
      folder.path() / "book.hul", {{"track.txt", "x"}},
      {{"title", "소리 책"}, {"author", "김작가"}, {"publisher", "출판사"}, {"adult", "Y"}, {"split_name", "1권"}},
      &error))
      << error;
  // The player is given only the .baud path and finds book.hul by the shared name; that extension
  // is what makes the book a rental below.
  std::unique_ptr<COstra> player = MakeAudPlayer(path16(folder.path() / "book.baud"));
  EXPECT_EQ(player->GetBookType(), 27);
  EXPECT_EQ(player->GetTitle(), u"소리 책");
  EXPECT_EQ(player->GetAuthor(), u"김작가");
  EXPECT_EQ(player->GetPublisher(), u"출판사");
  EXPECT_EQ(player->GetSplitName(), u"1권");
  EXPECT_TRUE(player->IsAdult());
  EXPECT_TRUE(player->IsStoreRental());
  EXPECT_FALSE(player->IsStorePurchase());
  EXPECT_FALSE(player->CanCopyToDevice());
  EXPECT_EQ(player->GetViewKind(), kViewNone);
  EXPECT_TRUE(player->IsReady());
  // Being ready does not mean that the book can be opened here: preparing it and going to a page
  // are both refused.
  EXPECT_FALSE(player->PrepareBook());
  EXPECT_FALSE(player->GoTo(kGoFirstPage, 0, u""));
}

// Books copied from elsewhere may carry their companion's extension in
// capitals; it still tells a bought book from a rented one.
TEST(CAudPlayer, ACompanionIsFoundWhateverTheCaseOfItsExtension) {
  // The rows write the same title, so the purchase and rental answers can differ only through the
  // companion's extension.
  const struct {
    const char* companion;
    bool purchase, rental;
  } cases[] = {{"book.HSC", true, false}, {"book.Hul", false, true}, {"book.hsc", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.companion);
    ScratchFolder folder;
    writeFile(folder.path() / "book.baud", "audio");
    std::string error;
    ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(folder.path() / c.companion, {{"track.txt", "x"}},
                                                      {{"title", "소리 책"}}, &error))
        << error;
    std::unique_ptr<COstra> player = MakeAudPlayer(path16(folder.path() / "book.baud"));
    EXPECT_EQ(player->GetTitle(), u"소리 책");
    EXPECT_EQ(player->IsStorePurchase(), c.purchase);
    EXPECT_EQ(player->IsStoreRental(), c.rental);
  }
}

// No file is written here, so the answers come from the path alone: a .paud book takes its file
// name as title, while a .baud book without a companion has an empty one.
TEST(CAudPlayer, TitlesWithoutCompanion) {
  ScratchFolder folder;
  EXPECT_EQ(MakeAudPlayer(path16(folder.path() / "alone.baud"))->GetTitle(), u"");
  EXPECT_EQ(MakeAudPlayer(path16(folder.path() / "강의 1.paud"))->GetTitle(), u"강의 1");
  EXPECT_EQ(MakeAudPlayer(path16(folder.path() / "강의 1.paud"))->GetBookType(), 28);
}

TEST(CAudPlayer, DeletesOnlyTheBookAndItsPositionFile) {
  ScratchFolder folder;
  for (const char* name : {"b.baud", "b.baud.bri", "b.hsc", "b.paud", "b.bri"}) writeFile(folder.path() / name, "x");
  MakeAudPlayer(path16(folder.path() / "b.baud"))->DeleteBookFiles();
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "b.baud"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "b.baud.bri"));
  for (const char* name : {"b.hsc", "b.paud", "b.bri"}) EXPECT_TRUE(std::filesystem::exists(folder.path() / name));
}

// A book whose name holds "\" takes its own place file along, never that
// of the book the same text names in a subfolder, whether it has one or not.
TEST(CAudPlayer, ABackslashNamedBookTakesOnlyItsOwnPlaceFile) {
  for (const bool ownPlaceFile : {true, false}) {
    SCOPED_TRACE(ownPlaceFile);
    ScratchFolder folder;
    const lumeno::testing::BackslashTwins twins(folder.path());
    twins.make("b.baud");
    twins.make("b.baud.bri", ownPlaceFile);
    MakeAudPlayer(path16(twins.whole("b.baud")))->DeleteBookFiles();
    // The same two files must remain in both rounds. When the book has no place file of its own,
    // the delete must not reach for a/b.baud.bri instead.
    EXPECT_EQ(twins.files(), (std::set<std::string>{"a/b.baud", "a/b.baud.bri"}));
  }
}

}  // namespace
}  // namespace Qorin
