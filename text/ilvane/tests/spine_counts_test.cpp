// The book-wide counts kept as spine items change.  After every kind of
// step a book goes through (an open that leaves items pending, slices of
// the layout near and far, spreads switched on, over and off, a query that
// loads pending items, a resize around a place, a dropped item, a whole
// relayout), each item's recorded part and the totals equal a whole
// recount of the spine, and the answers read from them (the page count,
// every page's position and blank pages before it, the first pending
// position, the stale items left) equal those a walk of the whole spine
// gives.  The fake engine puts 10 objects on a page.
#include "spine_counts.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "book_fixture.h"
#include "reader.h"

namespace ilvane::testing {
namespace {

std::string objects(int count) { return std::string(size_t(count), 'x'); }

// What every item adds, summed over the whole spine.
struct WholeCount {
  int32_t pages = 0;
  int64_t objects = 0;
  int32_t blankPages = 0;
  int32_t stale = 0;
  int32_t pendingPosition = std::numeric_limits<int32_t>::max();
};

WholeCount wholeCount(const EpubReader& reader) {
  WholeCount whole;
  for (const EpubSpineItem& item : reader.items) {
    if (isPending(item) && whole.pendingPosition == std::numeric_limits<int32_t>::max())
      whole.pendingPosition = int32_t(whole.objects);
    whole.pages += bookPagesOf(item);
    whole.objects += objectCountOf(item);
    whole.blankPages += item.blankBefore + item.blankAfter;
    whole.stale += item.stale ? 1 : 0;
  }
  return whole;
}

// The position where book page `page` begins, and the blank pages before
// it, by a walk of the spine from its start.
std::pair<int32_t, int32_t> walkTo(const EpubReader& reader, int32_t page) {
  int32_t objects = 0, blanks = 0, start = 0;
  for (const EpubSpineItem& item : reader.items) {
    const int32_t within = page - start;
    if (within < bookPagesOf(item)) {
      const int32_t own = within - item.blankBefore;
      blanks += std::min(within, item.blankBefore) + std::clamp(own - item.pageCount, 0, item.blankAfter);
      if (own >= 0 && own < item.pageCount)
        return {objects + EpubRender_getObjectIndex(reader.engine, item.path.c_str(), own), blanks};
      return {objects + (own < 0 ? 0 : objectCountOf(item)), blanks};
    }
    objects += objectCountOf(item);
    blanks += item.blankBefore + item.blankAfter;
    start += bookPagesOf(item);
  }
  return {objects, blanks};
}

void expectCountsOfAWholeRecount(EpubReader& reader) {
  const WholeCount whole = wholeCount(reader);
  for (size_t index = 0; index < reader.items.size(); ++index) {
    const EpubSpineItem& item = reader.items[index];
    const ItemCounts expected{bookPagesOf(item), objectCountOf(item), item.blankBefore + item.blankAfter, item.stale,
                              isPending(item)};
    EXPECT_TRUE(reader.counts.recorded(index) == expected) << "item " << index;
  }
  EXPECT_EQ(EpubReader_getPageCount(&reader), whole.pages);
  EXPECT_EQ(reader.counts.objects(), whole.objects);
  EXPECT_EQ(reader.counts.blankPages(), whole.blankPages);
  EXPECT_EQ(reader.counts.staleCount(), whole.stale);
  EXPECT_EQ(EpubReader_getPendingPosition(&reader), whole.pendingPosition);
  for (int32_t page = 0; page <= whole.pages; ++page) {
    const auto [position, blanks] = walkTo(reader, page);
    EXPECT_EQ(EpubReader_getMarkablePosition(&reader, page), position) << "page " << page;
    EXPECT_EQ(EpubReader_getBlankPagesBefore(&reader, page), blanks) << "page " << page;
  }
}

TEST(SpineCounts, EqualAWholeRecountAfterEveryStepOfABook) {
  TestBook book{{{u"0.xhtml", objects(25)},
                 {u"1.xhtml", objects(40)},
                 {u"refused.xhtml", ""},
                 {u"2.xhtml", objects(5), u"page-spread-left rendition:layout-pre-paginated"},
                 {u"3.xhtml", objects(5), u"rendition:layout-pre-paginated rendition:page-spread-center"},
                 {u"4.xhtml", objects(35)},
                 {u"5.xhtml", objects(60)},
                 {u"6.xhtml", objects(15)},
                 {u"7.xhtml", objects(90)}}};
  EpubReader* reader = book.reader();
  SIZE taller{600, 200}, page{600, 100};
  struct Step {
    const char* name;
    std::function<void()> make;
  };
  const Step steps[] = {
      {"an open around object 30", [&] { EpubReader_loadAround(reader, 30, nullptr, nullptr); }},
      {"a slice at the start", [&] { EpubReader_layOutStale(reader, 0, 1); }},
      {"two pages a spread", [&] { EpubReader_setSpreads(reader, 1, 0, 0); }},
      {"a slice near the end", [&] { EpubReader_layOutStale(reader, 250, 1); }},
      {"a query past pending items", [&] { EpubReader_getPageMarkPosition(reader, 140); }},
      {"a resize around a place", [&] { EpubReader_changeClientSizeAround(reader, &taller, 70); }},
      {"spreads right to left", [&] { EpubReader_setSpreads(reader, 1, 1, 0); }},
      {"a slice in the middle", [&] { EpubReader_layOutStale(reader, 100, 2); }},
      {"a dropped item", [&] { EpubReader_deleteContent(reader, u"4.xhtml"); }},
      {"the rest laid out", [&] { EpubReader_layOutStale(reader, 0, 0); }},
      {"one page a view", [&] { EpubReader_setSpreads(reader, 0, 0, 0); }},
      {"a whole relayout", [&] { EpubReader_changeClientSize(reader, &page); }},
      {"a resize and a whole time-bounded slice",
       [&] {
         EpubReader_changeClientSizeAround(reader, &taller, 0);
         EpubReader_layOutStaleWithin(reader, 0, 60'000'000, nullptr, nullptr);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.make();
    expectCountsOfAWholeRecount(*reader);
  }
}

TEST(SpineCounts, FindTheItemOfAPageAndTheNearestStaleItem) {
  SpineCounts counts;
  counts.reset(6);
  // Pages 2, 0, 3, 0, 1, 4; items 1 and 4 stale.
  const int32_t pages[] = {2, 0, 3, 0, 1, 4};
  for (size_t index = 0; index < 6; ++index)
    counts.record(index, ItemCounts{pages[index], pages[index] * 10, 0, index == 1 || index == 4, false});
  const std::pair<int32_t, size_t> pageItems[] = {{0, 0}, {1, 0}, {2, 2}, {4, 2}, {5, 4}, {6, 5}, {9, 5}, {10, 6}};
  for (auto [page, item] : pageItems) EXPECT_EQ(counts.itemOfPage(page), item) << "page " << page;
  EXPECT_EQ(counts.itemPast(19), 0u);
  EXPECT_EQ(counts.itemPast(20), 2u) << "an item of no objects holds none";
  const std::pair<size_t, size_t> nearest[] = {{0, 1}, {2, 1}, {3, 4}, {5, 4}};
  for (auto [from, stale] : nearest) EXPECT_EQ(counts.nearestStale(from), stale) << "from " << from;
  counts.record(2, ItemCounts{3, 30, 0, true, false});
  EXPECT_EQ(counts.nearestStale(3), 4u) << "the later of two as near";
  EXPECT_EQ(counts.staleCount(), 3);
  for (size_t index : {1u, 2u, 4u}) counts.record(index, ItemCounts{pages[index], pages[index] * 10, 0, false, false});
  EXPECT_EQ(counts.nearestStale(3), std::nullopt);
  EXPECT_EQ(counts.bookPages(), 10);
}

}  // namespace
}  // namespace ilvane::testing
