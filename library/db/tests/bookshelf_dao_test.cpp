/*
 * Runs the bookshelf data-access object against a real database file that each test gets new in
 * its own scratch folder. Tests build records with shelf, pass them to the DAO and read them back
 * by name, by id or as a list. They pin down how names are matched, what a refused insert leaves
 * in the record, how a list is ordered and cut, and that a list insert is kept whole or not at
 * all.
 */
#include <gtest/gtest.h>

#include "db/bookshelf.h"
#include "db_test_support.h"

namespace {

FW::RefPtr<BookshelfDTO> shelf(std::u16string name, int32_t sort) {
  auto record = BookshelfDTO::create();
  record->setName(std::move(name));
  record->setSort(sort);
  return record;
}

class BookshelfDAOTest : public ::testing::Test {
 protected:
  // A null list, which the DAO gives when there are no rows, becomes an empty vector here, so
  // callers can compare names without a null check.
  std::vector<std::u16string> listNames(int32_t offset, int32_t limit) {
    std::vector<std::u16string> names;
    if (auto list = dao->selectBookshelfList(offset, limit)) {
      for (const auto& row : *list) names.push_back(row->getName());
    }
    return names;
  }

  lumeno::testing::ScratchFolder scratch;
  // Declared after scratch, which its path needs, and so destroyed before the folder is.
  FW::RefPtr<BookshelfDAO> dao = BookshelfDAO::create(dbtest::databasePath(scratch, u"bookshelf.db"));
};

TEST_F(BookshelfDAOTest, NewFileHoldsNoShelf) {
  EXPECT_EQ(dao->getBookshelfCount(), 0);
  EXPECT_EQ(dao->selectBookshelfList(0, 0), nullptr);
  EXPECT_TRUE(dao->selectBookshelfByName(u"기본책장").isNull());
  EXPECT_TRUE(dao->selectBookshelfById(0).isNull());
  EXPECT_TRUE(dao->selectBookshelfById(1).isNull());
}

TEST_F(BookshelfDAOTest, NamesWithQuotesAndWildcardsAreStoredAndFoundExactly) {
  const std::u16string names[] = {u"Tom's shelf", u"100%", u"a_c", u"abc", u"' or 1=1 --", u"기본책장"};
  for (const auto& name : names) {
    auto record = shelf(name, 2);
    ASSERT_TRUE(dao->insertBookshelf(record.get())) << std::string(name.begin(), name.end());
    EXPECT_GT(record->getId(), 0);
    auto found = dao->selectBookshelfByName(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->getId(), record->getId());
    EXPECT_EQ(found->getName(), name);
    EXPECT_EQ(dao->selectBookshelfById(record->getId())->getName(), name);
  }
  // If the name were used as a LIKE pattern, a% would find abc.
  EXPECT_TRUE(dao->selectBookshelfByName(u"a%").isNull());
  EXPECT_TRUE(dao->selectBookshelfByName(u"tom's shelf").isNull());  // = compares exactly
  EXPECT_EQ(dao->getBookshelfCount(), 6);
}

TEST_F(BookshelfDAOTest, RefusedInsertsGiveMinusOne) {
  auto first = shelf(u"same", 1);
  ASSERT_TRUE(dao->insertBookshelf(first.get()));
  auto duplicate = shelf(u"same", 2);
  EXPECT_FALSE(dao->insertBookshelf(duplicate.get()));
  // A refused insert leaves -1 in the record, so it cannot be taken for a stored one.
  EXPECT_EQ(duplicate->getId(), -1);
  auto nameless = shelf(u"", 1);  // bound as NULL into a NOT NULL column
  EXPECT_FALSE(dao->insertBookshelf(nameless.get()));
  EXPECT_EQ(nameless->getId(), -1);
  EXPECT_FALSE(dao->insertBookshelf(nullptr));
  EXPECT_EQ(dao->getBookshelfCount(), 1);
}

TEST_F(BookshelfDAOTest, SortZeroIsStoredAsNullAndComesFirst) {
  // Inserted out of order, so the expected list can only come from sorting; SQLite puts NULL
  // before every number in ascending order.
  for (auto [name, sort] : {std::pair{u"two", 2}, {u"none", 0}, {u"one", 1}})
    dao->insertBookshelf(shelf(name, sort).get());
  EXPECT_EQ(listNames(0, 0), (std::vector<std::u16string>{u"none", u"one", u"two"}));
  EXPECT_EQ(dao->selectBookshelfByName(u"none")->getSort(), 0);
}

TEST_F(BookshelfDAOTest, ListHonoursOffsetAndLimit) {
  DTOList<BookshelfDTO> shelves;
  // The names run from sb (i = 1) to sm (i = 12), with the sort value equal to i, so a name tells
  // its place in the list.
  for (int i = 1; i <= 12; ++i) shelves.push_back(shelf(u"s" + std::u16string(1, char16_t(u'a' + i)), i));
  ASSERT_TRUE(dao->insertBookshelfList(shelves));
  struct Case {
    int32_t offset, limit;
    size_t expectedCount;
    std::u16string firstName;
  } cases[] = {{0, 0, 10, u"sb"}, {-5, -1, 10, u"sb"}, {10, 5, 2, u"sl"}, {3, 2, 2, u"se"}, {12, 3, 0, u""}};
  // A limit of 0 or -1 gives ten rows and an offset of -5 counts as 0. Offset 10 with limit 5
  // finds only the last two of the twelve, starting at the eleventh, sl; offset 12 is past the
  // end.
  for (const auto& c : cases) {
    const auto names = listNames(c.offset, c.limit);
    EXPECT_EQ(names.size(), c.expectedCount) << c.offset << "," << c.limit;
    if (!names.empty()) {
      EXPECT_EQ(names.front(), c.firstName);
    }
  }
}

TEST_F(BookshelfDAOTest, ListInsertIsAllOrNothing) {
  DTOList<BookshelfDTO> good{shelf(u"a", 1), shelf(u"b", 2)};
  ASSERT_TRUE(dao->insertBookshelfList(good));
  EXPECT_GT(good[0]->getId(), 0);
  EXPECT_EQ(good[1]->getId(), good[0]->getId() + 1);

  // The middle record repeats a name already stored. The record before it would have gone in by
  // itself, so its missing row and its id of -1 show the rollback.
  DTOList<BookshelfDTO> bad{shelf(u"c", 3), shelf(u"a", 4), shelf(u"d", 5)};
  EXPECT_FALSE(dao->insertBookshelfList(bad));
  for (const auto& record : bad) EXPECT_EQ(record->getId(), -1);
  EXPECT_EQ(dao->getBookshelfCount(), 2);
  EXPECT_TRUE(dao->selectBookshelfByName(u"c").isNull());
  EXPECT_FALSE(dao->insertBookshelfList({}));
}

TEST_F(BookshelfDAOTest, UpdateAndDeleteAShelf) {
  auto record = shelf(u"old", 1);
  ASSERT_TRUE(dao->insertBookshelf(record.get()));
  record->setName(u"new's");
  record->setSort(5);
  EXPECT_TRUE(dao->updateBookshelf(record.get()));
  auto stored = dao->selectBookshelfById(record->getId());
  EXPECT_EQ(stored->getName(), u"new's");
  EXPECT_EQ(stored->getSort(), 5);
  EXPECT_FALSE(dao->updateBookshelf(nullptr));

  EXPECT_TRUE(dao->deleteBookshelf(record->getId()));
  EXPECT_TRUE(dao->selectBookshelfById(record->getId()).isNull());
  EXPECT_EQ(dao->getBookshelfCount(), 0);
}

}  // namespace
