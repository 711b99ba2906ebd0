// The extension table, the player families and the identity of cached
// players.
#include "reader/book_types.h"

#include <gtest/gtest.h>

#include "reader_testing/fake_player.h"

namespace Qorin {
namespace {

// Checks the way from a path to a player: the extension gives a type number, the number gives a
// family, and the family's registered maker builds the player that the cache then keeps under its
// path. The cache tests use fake players, so no real book is read.
TEST(BookTypes, ExtensionTableIgnoresLetterCase) {
  struct Case {
    std::u16string_view path;
    int32_t type;
  } cases[] = {
      {u"a.txt", 1},        {u"a.XML", 1},        {u"a.qzx", 3},        {u"a.qzb", 4},    {u"a.qzm", 4},
      {u"a.qzz", 5},        {u"a.bpz", 5},        {u"a.qzp", 6},        {u"a.bii", 7},    {u"a.bbi", 8},
      {u"a.pdi", 8},        {u"a.bpi", 9},        {u"a.swf", 10},       {u"a.qzi", 14},   {u"a.bpub", 18},
      {u"a.ppub", 19},      {u"a.epp", 20},       {u"a.epub", 21},      {u"a.EPUB", 21},  {u"a.kpub", 22},
      {u"a.bpdf", 24},      {u"a.PpDf", 25},      {u"a.baud", 27},      {u"a.paud", 28},  {u"a.pdf", 0},
      {u"book", 0},         {u"dir.epub/book", 0}, {u"/b/x.epub.", 0},  {u"", 0},         {u".epub", 21},
  };
  for (const Case& c : cases) EXPECT_EQ(GetBookTypeFromPath(c.path), c.type) << std::string(c.path.begin(), c.path.end());
}

TEST(BookTypes, FamiliesFollowTheTable) {
  EXPECT_EQ(GetPlayerFamily(1), PlayerFamily::kQzx);
  EXPECT_EQ(GetPlayerFamily(14), PlayerFamily::kQzx);
  EXPECT_EQ(GetPlayerFamily(18), PlayerFamily::kEpub);
  EXPECT_EQ(GetPlayerFamily(21), PlayerFamily::kEpub);
  EXPECT_EQ(GetPlayerFamily(22), PlayerFamily::kKpc);
  EXPECT_EQ(GetPlayerFamily(25), PlayerFamily::kPdf);
  EXPECT_EQ(GetPlayerFamily(28), PlayerFamily::kAudio);
  // Numbers without a player: 0 is the answer for an unknown extension, and 10 is a known type,
  // .swf, that still has no family.
  for (int32_t never : {0, 2, 10, 11, 13, 15, 17, 23, 26, 29}) EXPECT_EQ(GetPlayerFamily(never), PlayerFamily::kNone);
}

class PlayerCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterFakePlayers(services); }

  ReaderServices services;
  // Declared after services because it is built from it; members are also destroyed in reverse
  // order, so the cache goes first.
  PlayerCache players{services};
};

// Closing ends the reading but leaves the player in the cache, so the pointer stays the same.
TEST_F(PlayerCacheTest, SamePathGivesSamePlayerAlsoAfterClose) {
  COstra* first = players.GetPlayerForBook(u"/b/one.epub");
  ASSERT_NE(first, nullptr);
  first->CloseBook();
  EXPECT_EQ(players.GetPlayerForBook(u"/b/one.epub"), first);
  EXPECT_EQ(first->BookPath(), u"/b/one.epub");
}

// The type table ignores letter case but the cache key does not: both paths are type 21 and still
// get two players.
TEST_F(PlayerCacheTest, KeysCompareWithCase) {
  COstra* lower = players.GetPlayerForBook(u"/b/one.epub");
  COstra* upper = players.GetPlayerForBook(u"/b/one.EPUB");
  ASSERT_NE(lower, nullptr);
  ASSERT_NE(upper, nullptr);
  EXPECT_NE(lower, upper);
  EXPECT_EQ(upper->GetBookType(), 21);
}

TEST_F(PlayerCacheTest, NoPlayerForUnknownTypesOrFlashOrMissingMaker) {
  EXPECT_EQ(players.GetPlayerForBook(u"/b/movie.swf"), nullptr);
  EXPECT_EQ(players.GetPlayerForBook(u"/b/notes.doc"), nullptr);
  // A null maker leaves the family without players. The refusal is not remembered: once a maker is
  // back, the same path gets its player.
  services.RegisterPlayerMaker(PlayerFamily::kPdf, nullptr);
  EXPECT_EQ(players.GetPlayerForBook(u"/b/a.bpdf"), nullptr);
  testing::RegisterFakePlayers(services);
  EXPECT_NE(players.GetPlayerForBook(u"/b/a.bpdf"), nullptr);
}

TEST_F(PlayerCacheTest, FreeingTheCacheMakesNewPlayers) {
  players.GetPlayerForBook(u"/b/one.epub");
  players.FreePlayerCache();
  COstra* again = players.GetPlayerForBook(u"/b/one.epub");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->IsOpened());
}

}  // namespace
}  // namespace Qorin
