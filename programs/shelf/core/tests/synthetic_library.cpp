// The generated library of the long-list tests; see synthetic_library.h.
#include "synthetic_library.h"

#include "platform/text.h"

namespace lumeno::shelfapp::testing {

namespace {

constexpr const char16_t* kFileTypes[] = {u"A", u"B", u"9", u"0", u"6", u"1", u"D"};
constexpr int32_t kBookTypes[] = {1, 4, 8, 5, 2, 9, 12, 13};

}  // namespace

SyntheticLibrary fillSyntheticLibrary(Shelvane& library, int32_t firstShelfId, int books) {
  SyntheticLibrary made{firstShelfId, 0};
  auto second = BookshelfDTO::create();
  second->setName(u"두번째 책장");
  second->setSort(library.getBookshelfCount() + 1);
  library.insertBookshelf(second.get());
  made.secondShelfId = second->getId();

  // Each book's download row, and for every 50th book the download row of
  // its series' only volume.
  DTOList<DownloadDTO> rows;
  DTOList<DownloadDTO> volumes;
  for (int i = 0; i < books; ++i) {
    auto row = DownloadDTO::create();
    row->setServiceType((i % 2 ? DownloadDTO::kPackageFormat : DownloadDTO::kOtherFormat) | 1);
    row->setUserNum(u"1000001");
    row->setBookNum(lumeno::u16format(u"3%08d", i));
    row->setSplitNum(u"01");
    row->setFileType(kFileTypes[i % 7]);
    // Every third book never downloaded, every fourth never read; the
    // others share their times in runs, so the time orders have ties.
    row->setDownloadTime(i % 3 ? 1600000000 + i / 4 : 0);
    row->setLastReadTime(i % 4 ? 1700000000 + (i * 37) % (books / 3 + 1) : 0);
    row->setAdult(i % 10 == 5 ? u"Y" : u"N");
    if (i % 50 == 7) {
      row->setSeriesNum(lumeno::u16format(u"S%07d", i));
      auto volume = DownloadDTO::create();
      volume->setServiceType(DownloadDTO::kSeriesGroup | 1);
      volume->setUserNum(u"1000001");
      volume->setBookNum(lumeno::u16format(u"4%08d", i));
      volume->setSeriesNum(row->getSeriesNum());
      volume->setSplitNum(u"001");
      volume->setFileType(u"B");
      volume->setAdult(u"N");
      volumes.push_back(volume);
    }
    rows.push_back(row);
  }
  library.insertDownloadList(rows);
  if (!volumes.empty()) library.insertDownloadList(volumes);

  DTOList<BookDTO> shelved;
  for (int i = 0; i < books; ++i) {
    auto book = BookDTO::create();
    book->setDownloadId(rows[size_t(i)]->getId());
    book->setBookshelfId(i % 9 == 4 ? made.secondShelfId : firstShelfId);
    book->addBookType(kBookTypes[i % 8]);
    // Titles repeat every 997 books and differ in case, authors every 500.
    const int title = (i * 104729) % 997;
    book->setTitle(lumeno::u16format(title % 2 ? u"책 제목 %05d 이야기" : u"Book %05d Story", title));
    book->setAuthor(i % 11 == 3 ? std::u16string() : lumeno::u16format(u"작가 %03d", i % 500));
    book->setPublisher(lumeno::u16format(u"출판사 %02d", i % 60));
    book->setFileCount(1);
    book->setOrderTime(1500000000 + i);
    shelved.push_back(book);
  }
  library.insertBookList(shelved);

  DTOList<SeriesDTO> entries;
  for (const auto& volume : volumes) {
    auto entry = SeriesDTO::create();
    entry->setDownloadId(volume->getId());
    entry->addBookType(1);
    entry->setTitle(u"한 권 시리즈 " + volume->getSeriesNum());
    entry->setSplitName(u"1권");
    entry->setAuthor(u"시리즈 작가");
    entry->setSeriesCount(1);
    entries.push_back(entry);
  }
  if (!entries.empty()) library.insertSeriesList(entries);
  return made;
}

}  // namespace lumeno::shelfapp::testing
