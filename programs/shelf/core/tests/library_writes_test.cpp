// What the person is told of a change of the library not made: the books
// a message names.
#include "shelfapp/library_writes.h"

#include <gtest/gtest.h>

namespace lumeno::shelfapp {
namespace {

TEST(LibraryWriteMessages, TheFirstThreeBooksAreNamedAndTheRestCounted) {
  const struct {
    std::vector<std::u16string> titles;
    std::u16string named;
  } cases[] = {
      {{}, u""},
      {{u"겨울 숲"}, u"겨울 숲"},
      {{u"가", u"나", u"다"}, u"가, 나, 다"},
      {{u"가", u"나", u"다", u"라", u"마"}, u"가, 나, 다 외 2권"},
  };
  for (const auto& c : cases) EXPECT_EQ(NamedTitles(c.titles), c.named);
}

}  // namespace
}  // namespace lumeno::shelfapp
