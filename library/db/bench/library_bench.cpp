// The shelf's book lists over a library of 20,000 books: a page of the
// shelf (the first one and one from the middle) in every sort order a book
// list can use, and the title/author/publisher search.  Items per second
// are queries per second.  The library lives in a temporary HOME made once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "db/shelvane.h"
#include "platform/text.h"
#include "testing/scratch.h"

namespace {

constexpr int kBooks = 20000;
constexpr int kPage = 20;

struct BenchLibrary {
  BenchLibrary() {
    shelvane = Shelvane::create();
    auto shelf = BookshelfDTO::create();
    shelf->setName(u"기본 책장");
    shelvane->insertBookshelf(shelf.get());
    shelfId = shelf->getId();

    static constexpr const char16_t* kTypes[] = {u"A", u"B", u"9", u"0", u"6", u"1", u"D"};
    static constexpr int32_t kBookTypes[] = {1, 4, 8, 5, 2, 9, 12};
    DTOList<DownloadDTO> rows;
    for (int i = 0; i < kBooks; ++i) {
      auto row = DownloadDTO::create();
      row->setServiceType(DownloadDTO::kPackageFormat | 1);
      row->setUserNum(u"{1234-5678}");
      row->setOrderNum(100000 + i);
      row->setBookNum(lumeno::u16format(u"B%08d", i));
      row->setSplitNum(u"001");
      row->setFileType(kTypes[i % 7]);
      row->setFileName(lumeno::u16format(u"/books/B%08d001.bpub", i));
      row->setDownloadTime(1600000000 + (i * 7919) % kBooks);
      row->setAdult(i % 13 == 0 ? u"Y" : u"N");
      rows.push_back(row);
    }
    shelvane->insertDownloadList(rows);
    DTOList<BookDTO> books;
    for (int i = 0; i < kBooks; ++i) {
      auto book = BookDTO::create();
      book->setDownloadId(rows[size_t(i)]->getId());
      book->setBookshelfId(shelfId);
      book->addBookType(kBookTypes[i % 7]);
      book->setTitle(lumeno::u16format(u"책 제목 %05d 이야기", (i * 104729) % kBooks));
      book->setAuthor(lumeno::u16format(u"작가 %03d", i % 500));
      book->setPublisher(lumeno::u16format(u"출판사 %02d", i % 60));
      book->setOrderTime(1500000000 + i);
      books.push_back(book);
    }
    shelvane->insertBookList(books);
  }

  lumeno::testing::TemporaryHome home;
  FW::RefPtr<Shelvane> shelvane;
  int32_t shelfId = 0;
};

BenchLibrary& library() {
  static BenchLibrary instance;
  return instance;
}

// Args: sort row, page (0 the first, 1 the middle of the shelf).
void BM_SelectBookList(benchmark::State& state) {
  BenchLibrary& lib = library();
  const SortOption& sort = sortOptionTable()[size_t(state.range(0))];
  const int32_t offset = state.range(1) == 0 ? 0 : kBooks / 2;
  for (auto _ : state) {
    auto books = lib.shelvane->selectBookList(lib.shelfId, DownloadDAO::kAllBooks, true, sort, sortDirectionTable()[0],
                                              offset, kPage);
    benchmark::DoNotOptimize(books);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(lumeno::utf16ToUtf8(sort.getLabel()));
}
BENCHMARK(BM_SelectBookList)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 8, 11, 12, 13, 14}, {0, 1}})
    ->ArgNames({"sort", "middle"})
    ->Unit(benchmark::kMillisecond);

// A text found in one author of 500 (40 books), first page by title.
void BM_SearchBookList(benchmark::State& state) {
  BenchLibrary& lib = library();
  for (auto _ : state) {
    auto books = lib.shelvane->searchBookList(u"작가 123", sortOptionTable()[3], sortDirectionTable()[0], 0, kPage);
    benchmark::DoNotOptimize(books);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SearchBookList)->Unit(benchmark::kMillisecond);

void BM_GetSearchCount(benchmark::State& state) {
  BenchLibrary& lib = library();
  for (auto _ : state) benchmark::DoNotOptimize(lib.shelvane->getSearchCount(u"작가 123"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetSearchCount)->Unit(benchmark::kMillisecond);

}  // namespace
