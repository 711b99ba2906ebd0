// The purchase cards' titles against the build's own fixture store: a
// volume's card names its book, and no two cards of a category read alike.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "order_list_ctrl.h"
#include "shelf/vantiro_shelf.h"
#include "shelf_fixture.h"
#include "shelfapp/order_cards.h"
#include "sub2_dlg.h"

namespace lumeno::shelfapp::testing {
namespace {

TEST(OrderTitles, EveryCardOfTheFixtureStoreNamesItsBook) {
  ShelfSurroundings surroundings;
  surroundings.markMigrated();
  auto shelf = shelf::VantiroShelf::create();
  auto user = shelf::User::create();
  user->setMemberNum(u"1000001");
  shelf->setUser(user);
  CSub2Dlg view(nullptr, shelf, [](const DTOList<BookDTO>&) {});
  view.resize(1022, 666);
  view.show();

  struct Case {
    int category;
    std::vector<std::u16string> titles;  // among the category's cards
  };
  const Case cases[] = {
      {0, {u"소리 이야기-1권", u"두 권 이야기-1권", u"한 권 시리즈-1권", u"바람의 노래"}},
      {3, {u"3화 | 연재 소설-1화(총 3편)", u"2화 | 밤의 연재-1화(총 2편)"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.category);
    view.selectTab(test.category);
    ASSERT_TRUE(waitUntil([&] { return !view.isBusy(); }));
    ASSERT_EQ(view.tabIndex(), test.category);
    std::set<std::u16string> shown;
    for (const auto& row : view.mainList()->rows()) shown.insert(orderTitleText(*row));
    EXPECT_EQ(shown.size(), view.mainList()->rows().size()) << "two cards read alike";
    for (const std::u16string& title : test.titles)
      EXPECT_TRUE(shown.contains(title)) << QString::fromStdU16String(title).toStdString();
  }
}

}  // namespace
}  // namespace lumeno::shelfapp::testing
