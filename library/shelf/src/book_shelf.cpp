// The library merge: order rows and library records into download rows, book
// rows and group entries.  Every operation first looks up what is stored, so
// a second merge of the same row finds everything and writes nothing.
#include "shelf/book_shelf.h"

#include "platform/text.h"
#include "shelf/shelf_time.h"
#include "shelf/store_client.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace shelf {

// What a file row and its entry are made of, from an order row or from a
// library record.
struct BookShelf::FileFields {
  // Every method builds one of these first and then reads its keys, file data and titles from
  // here. Serial files are looked up by serialNum, splitNum and fileType; book and series files by
  // bookNum, splitNum and fileType.
  std::u16string userNum;
  std::u16string bookNum;
  std::u16string seriesNum;
  std::u16string serialNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string adult = u"N";
  std::u16string readerType;
  // Empty means the source names no file; applyFileUpdate then leaves the stored name alone. A
  // downloadTime of 0 works the same way for the time.
  std::u16string fileName;
  int64_t downloadTime = 0;
  // One service kind as a number from serviceKindOf or the record's masked service type. File kind
  // and item class bits are not part of it; the callers add those when they build a row's service
  // type.
  int32_t serviceKinds = 1;
  int32_t bookType = 0;
  std::u16string title;
  std::u16string splitName;
  std::u16string author;
  std::u16string publisher;
  int64_t orderTime = 0;
  int64_t expireTime = 0;
  int32_t fileCount = 0;
  // Only serial entries use this. fieldsOfRecord leaves it at 0, so registerSerial sets it
  // afterwards from its own record.
  int32_t serialCount = 0;
  bool viewFlag = false;
  std::u16string url;
};

namespace {

using FileFields = BookShelf::FileFields;

// A given userNum wins over the row's own, which is only the fallback for an empty argument.
FileFields fieldsOfRow(std::u16string_view userNum, const OrderDTO& row) {
  FileFields fields;
  fields.userNum = userNum.empty() ? row.getUserNum() : std::u16string(userNum);
  fields.bookNum = row.getBookNum();
  fields.seriesNum = row.getSeriesNum();
  fields.serialNum = row.getSerialNum();
  fields.splitNum = row.getSplitNum();
  fields.fileType = row.getFileType();
  fields.adult = row.isAdult() ? u"Y" : u"N";
  fields.readerType = row.getReaderType();
  if (isUnlistedFileType(row.getFileType()) && row.getLocalFile().empty()) {
    // Not downloaded: the row keeps where the file lives and when it was listed.
    fields.fileName = row.getDownloadUrl();
    fields.downloadTime = currentTime64();
  } else {
    // This branch also takes an unlisted type that already has a local file, so a finished
    // download keeps its path and file time instead of going back to the URL.
    fields.fileName = row.getLocalFile();
    fields.downloadTime = row.getFileTime();
  }
  fields.serviceKinds = serviceKindOf(row.getServiceType());
  // serviceKindOf gives 0 for a service text it does not know, and such a row is stored with the
  // same kind as "buy".
  if (fields.serviceKinds == 0) fields.serviceKinds = 1;
  fields.bookType = bookTypeBitsOf(row);
  fields.title = row.getTitle();
  fields.splitName = row.getSplitName();
  fields.author = row.getAuthor();
  fields.publisher = row.getPublisher();
  fields.orderTime = row.getOrderTime();
  fields.expireTime = row.getExpireTime();
  fields.fileCount = decimalValue(row.getFileCount());
  fields.serialCount = decimalValue(row.getSerialCount());
  fields.viewFlag = row.isViewFlag();
  fields.url = row.getUrl();
  return fields;
}

// The counterpart of fieldsOfRow for a library record. The view flag, URL and serial count keep
// their defaults, and the file name and time are taken as they are, with no special case for
// unlisted types.
FileFields fieldsOfRecord(std::u16string_view userNum, const BookDTO& record) {
  FileFields fields;
  fields.userNum = userNum.empty() ? record.getUserNum() : std::u16string(userNum);
  fields.bookNum = record.getBookNum();
  fields.seriesNum = record.getSeriesNum();
  fields.serialNum = record.getSerialNum();
  fields.splitNum = record.getSplitNum();
  fields.fileType = record.getFileType();
  fields.adult = record.getAdult() == u"Y" ? u"Y" : u"N";
  fields.readerType = record.getReaderType();
  fields.fileName = record.getFileName();
  fields.downloadTime = record.getDownloadTime();
  // The record's service type also carries item class and file kind bits. Only the service kind is
  // kept, because the class depends on what the library holds now and is worked out again by the
  // register methods.
  fields.serviceKinds = record.getServiceType() & DownloadDTO::kServiceKindMask;
  fields.bookType = record.getBookType();
  fields.title = record.getTitle();
  fields.splitName = record.getSplitName();
  fields.author = record.getAuthor();
  fields.publisher = record.getPublisher();
  fields.orderTime = record.getOrderTime();
  fields.expireTime = record.getExpireTime();
  fields.fileCount = record.getFileCount();
  return fields;
}

// The entry fields every book row, serial entry and series entry shares.
void fillEntry(BookDTO& entry, const FileFields& fields, const DownloadDTO& download) {
  // The id, service type, file name and time come from the download row, not from the fields. The
  // row must therefore be inserted or updated before this call: only then does it have its id, and
  // it may hold a stored name where the fields have an empty one.
  entry.setDownloadId(download.getId());
  entry.setServiceType(download.getServiceType());
  entry.setUserNum(fields.userNum);
  entry.setBookNum(fields.bookNum);
  entry.setSeriesNum(fields.seriesNum);
  entry.setSerialNum(fields.serialNum);
  entry.setSplitNum(fields.splitNum);
  entry.setFileType(fields.fileType);
  entry.setFileName(download.getFileName());
  entry.setDownloadTime(download.getDownloadTime());
  entry.setAdult(fields.adult);
  entry.setReaderType(fields.readerType);
  entry.setBookType(fields.bookType);
  entry.setTitle(fields.title);
  entry.setSplitName(fields.splitName);
  entry.setAuthor(fields.author);
  entry.setPublisher(fields.publisher);
  entry.setOrderTime(fields.orderTime);
  entry.setExpireTime(fields.expireTime);
}

// Sets what a fetch needs on the returned object. The add methods call this after their inserts
// and write nothing from it afterwards, so it has to be repeated on each merge, also for entries
// that were found in the library.
void markForFetch(BookDTO& entry, const FileFields& fields) {
  entry.setViewFlag(fields.viewFlag);
  entry.setUrl(fields.url);
}

// A group head's download row: no file of its own.
FW::RefPtr<DownloadDTO> headRow(const FileFields& fields, int32_t serviceType) {
  auto head = DownloadDTO::create();
  head->setServiceType(serviceType);
  head->setUserNum(fields.userNum);
  head->setAdult(fields.adult);
  head->setReaderType(fields.readerType);
  return head;
}

// Whether an insert wrote its row: a refused one leaves no id, and a row
// written after it would point at nothing.
bool rowWritten(const DownloadDTO& row) { return row.getId() > 0; }
// A group head is written with its download row and its book row.
bool headWritten(const BookDTO& head) { return head.getDownloadId() > 0 && head.getId() > 0; }

}  // namespace

// The results are plain numbers, not flags: 3 for "freeticket" equals 1 | 2, so two kinds must
// never be combined with OR. Unknown text gives 0, which fieldsOfRow turns into 1.
int32_t serviceKindOf(std::u16string_view serviceType) {
  if (serviceType == u"buy") return 1;
  if (serviceType == u"rental") return 2;
  if (serviceType == u"freeticket") return 3;
  if (serviceType == u"rental_10") return 4;
  return 0;
}

// Yields exactly one of two format bits. A group head can collect both, when its files are of both
// kinds.
int32_t fileKindBits(std::u16string_view fileType) {
  return lumeno::IsLibraryOtherFormat(fileType) ? DownloadDTO::kOtherFormat : DownloadDTO::kPackageFormat;
}

// The serial number is tested first, so a rented serial episode counts as a web novel serial and
// not as a rental. A service that is none of the three named here counts as bought. Group heads
// combine these values with OR.
int32_t bookTypeBitsOf(const OrderDTO& row) {
  if (lumeno::isSerialNumber(row.getSerialNum())) return BookDTO::kWebNovelSerial;
  const auto& service = row.getServiceType();
  if (service == u"rental" || service == u"freeticket") return BookDTO::kRental;
  if (service == u"rental_10") return BookDTO::kTenYears;
  return BookDTO::kBought;
}

bool isUnlistedFileType(std::u16string_view fileType) { return !lumeno::IsLibraryListed(fileType); }

int32_t splitNumValue(std::u16string_view splitNum) {
  if (splitNum.empty()) return 0;
  // A leading capital carries the numbering on past 99. With 'A' being 65, "A5" gives 650 - 550 +
  // 5 = 105, and "B2" gives 660 - 550 + 2 = 112. A single letter has no digits after it and goes
  // to decimalValue like any other text.
  if (splitNum.size() >= 2 && splitNum[0] >= u'A' && splitNum[0] <= u'Z') {
    return 10 * static_cast<int32_t>(splitNum[0]) - 550 + decimalValue(splitNum.substr(1));
  }
  return decimalValue(splitNum);
}

BookShelf::BookShelf(FW::RefPtr<Shelvane> library, SeriesBookSource seriesBooks)
    : library_(std::move(library)), seriesBookSource_(std::move(seriesBooks)) {}

BookShelf::~BookShelf() = default;

// Writes the download row of one file and returns it whether or not the insert succeeded. The id
// tells the two apart, so a caller that must stop on a refused insert checks rowWritten before it
// uses the row.
FW::RefPtr<DownloadDTO> BookShelf::insertFileRow(const FileFields& fields, int32_t serviceType) {
  auto row = DownloadDTO::create();
  row->setServiceType(serviceType);
  row->setUserNum(fields.userNum);
  row->setBookNum(fields.bookNum);
  row->setSeriesNum(fields.seriesNum);
  row->setSerialNum(fields.serialNum);
  row->setSplitNum(fields.splitNum);
  row->setFileType(fields.fileType);
  row->setAdult(fields.adult);
  row->setReaderType(fields.readerType);
  row->setFileName(fields.fileName);
  row->setDownloadTime(fields.downloadTime);
  library_->insertDownload(row.get());
  return row;
}

bool BookShelf::applyFileUpdate(DownloadDTO& stored, const FileFields& fields) {
  // Only a value that is present and differs counts as news. With a stored time of 100 and fields
  // holding no name and time 200, the name stays and only the time changes; with no name and time
  // 0 nothing is written.
  const bool newFile = !fields.fileName.empty() && fields.fileName != stored.getFileName();
  const bool newTime = fields.downloadTime != 0 && fields.downloadTime != stored.getDownloadTime();
  // Nothing to change counts as success, since registerFile and its siblings return this result as
  // the outcome of their batch.
  if (!newFile && !newTime) return true;
  if (!fields.fileName.empty()) stored.setFileName(fields.fileName);
  if (fields.downloadTime != 0) stored.setDownloadTime(fields.downloadTime);
  return library_->updateDownloadFile(&stored);
}

// Has to run before any lookup by the new series number. Otherwise the books stored under the old
// number would not be found and the series would get a second head. The rename is skipped when no
// book is stored under the old number.
void BookShelf::renameMovedSeries(std::u16string_view before, std::u16string_view now) {
  if (!OrderDTO::seriesMoved(before, now)) return;
  if (library_->selectBookBySeriesNum(before)) library_->replaceSeriesNum(before, now);
}

// A single book gets a second file: its download row becomes the head of a
// group formed by its book number, and its file moves to a new row with a
// series entry of its own.
FW::RefPtr<SeriesDTO> BookShelf::turnIntoVolumeGroup(BookDTO& groupBook, std::u16string_view userNum,
                                                     int32_t newFileKind, int32_t newBookType) {
  auto former = library_->selectDownload(groupBook.getDownloadId());
  // Without the book's download row there is no file to move, so this leaves before the first
  // write and the caller gets null.
  if (!former) return {};
  const int32_t formerServiceType = former->getServiceType() | DownloadDTO::kVolumeGroup;
  // The head's row takes the new file's format on top of its own, while the moved file keeps only
  // its own. If a package format book gets a file of the other format, the head ends up with both
  // bits and the moved row with the package bit alone.
  former->setServiceType(formerServiceType | newFileKind);
  library_->resetDownload(former.get());
  groupBook.setServiceType(former->getServiceType());
  groupBook.addBookType(newBookType);
  library_->updateBookType(groupBook.getId(), groupBook.getBookType());

  // The same object now becomes the moved file's row. The insert comes after the reset, and its
  // new id is what the series entry below links to, while groupBook keeps its download id and so
  // still points at the head's row.
  former->setServiceType(formerServiceType);
  library_->insertDownload(former.get());

  auto entry = SeriesDTO::create();
  entry->setDownloadId(former->getId());
  entry->setServiceType(former->getServiceType());
  entry->setUserNum(std::u16string(userNum.empty() ? groupBook.getUserNum() : userNum));
  entry->setDownloadTime(former->getDownloadTime());
  entry->setFileName(former->getFileName());
  entry->setBookNum(groupBook.getBookNum());
  entry->setSplitNum(groupBook.getSplitNum());
  entry->setFileType(groupBook.getFileType());
  entry->setAdult(former->getAdult());
  entry->setBookType(groupBook.getBookType());
  entry->setTitle(groupBook.getTitle());
  entry->setSplitName(groupBook.getSplitName());
  entry->setAuthor(groupBook.getAuthor());
  entry->setPublisher(groupBook.getPublisher());
  entry->setOrderTime(groupBook.getOrderTime());
  entry->setExpireTime(groupBook.getExpireTime());
  // Orders the former single book among its volumes by split number, by the same rule addBook and
  // registerFile use for the volume that joins it.
  entry->setSeriesCount(splitNumValue(groupBook.getSplitNum()));
  library_->insertSeries(entry.get());
  return entry;
}

// The head of the row's serial or series: found (and given the row's file
// kind and book type), or made with its header download row.
FW::RefPtr<BookDTO> BookShelf::groupBookOf(const FileFields& fields, int32_t itemClass, int32_t headServiceType,
                                           std::u16string_view title, int32_t bookshelfId) {
  const bool serial = itemClass == DownloadDTO::kSerialGroup;
  auto group =
      serial ? library_->selectBookBySerialNum(fields.serialNum) : library_->selectBookBySeriesNum(fields.seriesNum);
  if (group) {
    // Bits are only ever added to a head, so one that has served two formats keeps both. The
    // update is written only when a bit is really new, which keeps a repeated merge free of
    // writes.
    const int32_t serviceType = group->getServiceType() | fileKindBits(fields.fileType) | itemClass;
    if (serviceType != group->getServiceType()) library_->updateServiceType(group->getDownloadId(), serviceType);
    const int32_t bookType = group->getBookType() | fields.bookType;
    if (!serial && bookType != group->getBookType()) library_->updateBookType(group->getId(), bookType);
    // The returned object still holds the service and book type it was read with, not the values
    // just written. Callers should rely on its ids only, as the present ones do.
    return group;
  }
  auto head = headRow(fields, headServiceType);
  if (serial) {
    head->setSerialNum(fields.serialNum);
  } else {
    head->setSeriesNum(fields.seriesNum);
    head->setBookNum(fields.bookNum);
  }
  // The download row goes first because the head's book row stores its id. Either insert can be
  // refused; headWritten checks both ids afterwards.
  library_->insertDownload(head.get());
  group = BookDTO::create();
  group->setDownloadId(head->getId());
  group->setServiceType(head->getServiceType());
  group->setUserNum(fields.userNum);
  group->setSerialNum(head->getSerialNum());
  group->setSeriesNum(head->getSeriesNum());
  group->setBookNum(head->getBookNum());
  group->setAdult(fields.adult);
  group->setReaderType(fields.readerType);
  group->setBookshelfId(bookshelfId);
  group->setBookType(fields.bookType);
  group->setTitle(std::u16string(title));
  group->setAuthor(fields.author);
  group->setPublisher(fields.publisher);
  group->setFileCount(fields.fileCount);
  library_->insertBook(group.get());
  return group;
}

DTOList<BookDTO> BookShelf::addBook(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId) {
  const FileFields fields = fieldsOfRow(userNum, row);
  const bool unlisted = isUnlistedFileType(fields.fileType);
  DTOList<BookDTO> result;
  // Comes before the lookups below, so that they already see the stored books under the new series
  // number.
  renameMovedSeries(row.getBeforeSeriesNum(), row.getSeriesNum());

  auto download = library_->selectDownloadByBookNum(fields.bookNum, fields.splitNum, fields.fileType);
  // Book and series entries are found through a download row of the same
  // file, so without one there is none to look for (a new item of a merge).
  FW::RefPtr<BookDTO> book;
  FW::RefPtr<SeriesDTO> series;
  if (download) {
    book = library_->selectBookByBookFile(fields.bookNum, fields.splitNum, fields.fileType);
    series = library_->selectSeriesByFile(fields.bookNum, fields.splitNum, fields.fileType);
  }
  // A file that already has its row and entry is handed back for fetching without any write, and
  // this also holds for unlisted types. The stored file name and time are left as they are.
  if (download && book) {
    markForFetch(*book, fields);
    result.push_back(book);
    return result;
  }
  if (download && series) {
    markForFetch(*series, fields);
    result.push_back(FW::RefPtr<BookDTO>(series));
    return result;
  }

  auto groupBook = library_->selectBookByBookNum(fields.bookNum);
  const int32_t fileKind = fileKindBits(fields.fileType);
  // A book number that so far stood for one file is about to get a second one, so its book row is
  // turned into a group head first. A head that already is a group is left alone and only gains an
  // entry.
  if (groupBook && groupBook->getItemClass() == DownloadDTO::kSingleItem) {
    if (auto formerEntry = turnIntoVolumeGroup(*groupBook, fields.userNum, fileKind, fields.bookType)) {
      markForFetch(*formerEntry, fields);
      result.push_back(FW::RefPtr<BookDTO>(formerEntry));
    }
  }
  // Follows from groupBook alone: the first file of a book number is a single item and each later
  // one a volume. With volumes "1" and "2" merged in turn, "1" is stored as a single item and is
  // converted when "2" arrives.
  const int32_t itemClass = groupBook ? DownloadDTO::kVolumeGroup : DownloadDTO::kSingleItem;

  if (!download) {
    download = insertFileRow(fields, fields.serviceKinds | fileKind | itemClass);
  } else {
    applyFileUpdate(*download, fields);
  }

  if (!groupBook) {
    if (!book) {
      book = BookDTO::create();
      fillEntry(*book, fields, *download);
      book->setBookshelfId(bookshelfId);
      book->setFileCount(fields.fileCount);
      library_->insertBook(book.get());
      // An unlisted type is stored like the others, but a newly made entry for it is not put in
      // the result, so the caller gets nothing to fetch.
      if (!unlisted) {
        markForFetch(*book, fields);
        result.push_back(book);
      }
    } else {
      if (book->getDownloadId() != download->getId()) library_->updateBookDownloadId(book->getId(), download->getId());
      result.push_back(book);
    }
    return result;
  }

  if (!series) {
    series = SeriesDTO::create();
    fillEntry(*series, fields, *download);
    series->setSeriesCount(splitNumValue(fields.splitNum));
    library_->insertSeries(series.get());
    // Runs after the entry is written, because it is given nothing but the head's id and so has to
    // work from what is stored.
    library_->updateFileCount(groupBook->getId());
    if (!unlisted) {
      markForFetch(*series, fields);
      result.push_back(FW::RefPtr<BookDTO>(series));
    }
  } else if (series->getDownloadId() != download->getId()) {
    library_->updateSeriesDownloadId(series->getSeriesId(), download->getId());
  }
  return result;
}

FW::RefPtr<SerialDTO> BookShelf::addSerial(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId) {
  const FileFields fields = fieldsOfRow(userNum, row);
  const int32_t fileKind = fileKindBits(fields.fileType);

  auto groupBook =
      groupBookOf(fields, DownloadDTO::kSerialGroup, DownloadDTO::kSerialGroup | fileKind, fields.title, bookshelfId);
  // A row without a split number stands for the serial itself. The head has been found or made by
  // now, and there is no episode to store or fetch.
  if (fields.splitNum.empty()) return {};

  auto download = library_->selectDownloadBySerialNum(fields.serialNum, fields.splitNum, fields.fileType);
  if (!download) {
    download = insertFileRow(fields, fields.serviceKinds | DownloadDTO::kSerialGroup | fileKind);
  } else {
    applyFileUpdate(*download, fields);
  }

  auto entry = library_->selectSerialByFile(fields.serialNum, fields.splitNum, fields.fileType);
  if (!entry) {
    entry = SerialDTO::create();
    fillEntry(*entry, fields, *download);
    // Replaces the service type fillEntry copied from the download row: a serial entry carries
    // item class and file kind only, without the service kind.
    entry->setServiceType(download->getItemClass() | fileKind);
    entry->setSerialCount(fields.serialCount);
    library_->insertSerial(entry.get());
  } else if (entry->getDownloadId() != download->getId()) {
    library_->updateSerialDownloadId(entry->getSerialId(), download->getId());
  }
  library_->updateFileCount(groupBook->getId());
  markForFetch(*entry, fields);
  return entry;
}

FW::RefPtr<SeriesDTO> BookShelf::addSeries(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId) {
  const FileFields fields = fieldsOfRow(userNum, row);
  const int32_t fileKind = fileKindBits(fields.fileType);
  renameMovedSeries(row.getBeforeSeriesNum(), row.getSeriesNum());

  // Must come before the name lookup, as this call fills seriesNames_ together with the book list.
  // The pointer is null when the store has no answer, and the merge then goes on with the row's
  // title and a count of 0.
  const DTOList<SeriesDTO>* storeBooks = getSeriesBooks(fields.seriesNum);
  const auto name = seriesNames_.find(fields.seriesNum);
  const std::u16string seriesName = name != seriesNames_.end() ? name->second : std::u16string();

  auto groupBook =
      groupBookOf(fields, DownloadDTO::kSeriesGroup, fields.serviceKinds | DownloadDTO::kSeriesGroup | fileKind,
                  seriesName.empty() ? fields.title : seriesName, bookshelfId);
  if (fields.bookNum.empty()) return {};

  auto download = library_->selectDownloadByBookNum(fields.bookNum, fields.splitNum, fields.fileType);
  if (!download) {
    download = insertFileRow(fields, fields.serviceKinds | DownloadDTO::kSeriesGroup | fileKind);
  } else {
    // The file may have been stored under another series number, or as a book without one. Its row
    // is moved to this series, so that no second row is made for the same file.
    if (download->getSeriesNum() != fields.seriesNum) library_->updateSeriesNum(download->getId(), fields.seriesNum);
    applyFileUpdate(*download, fields);
  }

  auto entry = library_->selectSeriesByFile(fields.bookNum, fields.splitNum, fields.fileType);
  if (!entry) {
    entry = SeriesDTO::create();
    fillEntry(*entry, fields, *download);
    // The position in the series comes from the store's list, matched by book number, and not from
    // the split number as in addBook. A book missing from the list gets 0.
    int32_t count = 0;
    if (storeBooks) {
      for (const auto& listed : *storeBooks) {
        if (listed->getBookNum() == fields.bookNum) {
          count = listed->getSeriesCount();
          break;
        }
      }
    }
    entry->setSeriesCount(count);
    library_->insertSeries(entry.get());
  } else if (entry->getDownloadId() != download->getId()) {
    library_->updateSeriesDownloadId(entry->getSeriesId(), download->getId());
  }
  library_->updateFileCount(groupBook->getId());
  // Tested only at the end, so the head, download row and entry of an unlisted type are all stored
  // and just the fetch is left out.
  if (isUnlistedFileType(fields.fileType)) return {};
  markForFetch(*entry, fields);
  return entry;
}

// Gives the three kinds of row one result type. A null from addSerial or addSeries, meaning there
// is nothing to fetch, becomes an empty list.
DTOList<BookDTO> BookShelf::addRow(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId) {
  DTOList<BookDTO> fetch;
  switch (row.getKind()) {
    case OrderDTO::kSerialEntry:
      if (auto entry = addSerial(userNum, row, bookshelfId)) fetch.push_back(FW::RefPtr<BookDTO>(entry));
      break;
    case OrderDTO::kSeriesEntry:
      if (auto entry = addSeries(userNum, row, bookshelfId)) fetch.push_back(FW::RefPtr<BookDTO>(entry));
      break;
    default:
      fetch = addBook(userNum, row, bookshelfId);
      break;
  }
  return fetch;
}

DTOListPtr<BookDTO> BookShelf::addRows(std::u16string_view userNum, const DTOList<OrderDTO>& rows,
                                       int32_t bookshelfId) {
  // Asks the store for the series lists before the batch opens, so that addSeries finds them in
  // the cache and need not wait for the store while the batch is running.
  for (const auto& row : rows) {
    if (row->getKind() == OrderDTO::kSeriesEntry) getSeriesBooks(row->getSeriesNum());
  }
  auto fetch = std::make_unique<DTOList<BookDTO>>();
  const bool kept = library_->runDownloadBatch([&] {
    // The list lives outside the callback, so it is emptied at the start; should the callback run
    // again, entries would otherwise be listed twice.
    fetch->clear();
    for (const auto& row : rows) {
      for (auto& entry : addRow(userNum, *row, bookshelfId)) fetch->push_back(std::move(entry));
    }
    return true;
  });
  // Null means the batch was not kept. An empty list is different: the rows were merged and
  // nothing needs fetching.
  if (!kept) return nullptr;
  return fetch;
}

const DTOList<SeriesDTO>* BookShelf::getSeriesBooks(std::u16string_view seriesNum) {
  // A cached list is returned even when it is empty. The pointer leads into seriesBooks_, so it is
  // for use while this shelf lives and must not be freed.
  if (const auto cached = seriesBooks_.find(seriesNum); cached != seriesBooks_.end()) return &cached->second;
  if (!seriesBookSource_ || seriesNum.empty()) return nullptr;
  DTOList<SeriesDTO> books;
  auto series = seriesBookSource_(seriesNum, books);
  // A failed request is not cached, so the next call for the same number asks the store again.
  if (!series) return nullptr;
  seriesNames_[std::u16string(seriesNum)] = series->getTitle();
  return &(seriesBooks_[std::u16string(seriesNum)] = std::move(books));
}

// Follows the same path as addBook, but for a record whose file is already known: it returns
// success instead of entries to fetch, and stops at a refused insert. It has no batch of its own
// and expects registerBook to open one.
bool BookShelf::registerFile(const FileFields& fields, const BookDTO& record, int32_t bookshelfId) {
  if (auto listed = library_->selectDownloadByBookNum(fields.bookNum, fields.splitNum, fields.fileType))
    return applyFileUpdate(*listed, fields);
  const int32_t fileKind = fileKindBits(fields.fileType);
  auto groupBook = library_->selectBookByBookNum(fields.bookNum);
  if (groupBook && groupBook->getItemClass() == DownloadDTO::kSingleItem) {
    turnIntoVolumeGroup(*groupBook, fields.userNum, fileKind, fields.bookType);
  }
  const int32_t itemClass = groupBook ? DownloadDTO::kVolumeGroup : DownloadDTO::kSingleItem;
  auto download = insertFileRow(fields, fields.serviceKinds | fileKind | itemClass);
  // The entry would store this row's id, so a refused insert ends here, before any book or series
  // row is written. The false is passed to runDownloadBatch as the outcome.
  if (!rowWritten(*download)) return false;
  if (!groupBook) {
    auto book = BookDTO::create();
    fillEntry(*book, fields, *download);
    book->setBookshelfId(bookshelfId);
    book->setFileCount(record.getFileCount());
    return library_->insertBook(book.get());
  }
  auto entry = SeriesDTO::create();
  fillEntry(*entry, fields, *download);
  entry->setSeriesCount(splitNumValue(fields.splitNum));
  if (!library_->insertSeries(entry.get())) return false;
  library_->updateFileCount(groupBook->getId());
  return true;
}

bool BookShelf::registerBook(std::u16string_view userNum, const BookDTO& record, int32_t bookshelfId) {
  const FileFields fields = fieldsOfRecord(userNum, record);
  return library_->runDownloadBatch([&] { return registerFile(fields, record, bookshelfId); });
}

bool BookShelf::registerSerial(std::u16string_view userNum, const SerialDTO& record, int32_t bookshelfId) {
  FileFields fields = fieldsOfRecord(userNum, record);
  fields.serialCount = record.getSerialCount();
  return library_->runDownloadBatch([&] {
    // A file that is already listed only gets its name and time refreshed; head, entry and file
    // count are not touched.
    if (auto listed = library_->selectDownloadBySerialNum(fields.serialNum, fields.splitNum, fields.fileType))
      return applyFileUpdate(*listed, fields);
    const int32_t fileKind = fileKindBits(fields.fileType);
    auto groupBook =
        groupBookOf(fields, DownloadDTO::kSerialGroup, DownloadDTO::kSerialGroup | fileKind, fields.title, bookshelfId);
    if (!headWritten(*groupBook)) return false;
    // A record without a split number describes the serial alone, so having its head is already
    // success.
    if (fields.splitNum.empty()) return true;
    auto download = insertFileRow(fields, fields.serviceKinds | DownloadDTO::kSerialGroup | fileKind);
    if (!rowWritten(*download)) return false;
    auto entry = library_->selectSerialByFile(fields.serialNum, fields.splitNum, fields.fileType);
    if (!entry) {
      entry = SerialDTO::create();
      fillEntry(*entry, fields, *download);
      entry->setServiceType(download->getItemClass() | fileKind);
      entry->setSerialCount(fields.serialCount);
      if (!library_->insertSerial(entry.get())) return false;
    } else {
      // The entry was there without a download row for its file, so it is linked to the row just
      // made instead of being inserted twice.
      library_->updateSerialDownloadId(entry->getSerialId(), download->getId());
    }
    library_->updateFileCount(groupBook->getId());
    return true;
  });
}

bool BookShelf::registerSeries(std::u16string_view userNum, std::u16string_view previousSeriesNum,
                               const SeriesDTO& record, int32_t bookshelfId) {
  FileFields fields = fieldsOfRecord(userNum, record);
  return library_->runDownloadBatch([&] {
    // Renaming comes before groupBookOf for the same reason as in renameMovedSeries: the head must
    // be found under the new number. Here the caller supplies the old number, and an empty one
    // means the series did not move.
    if (!previousSeriesNum.empty() && previousSeriesNum != fields.seriesNum) {
      library_->replaceSeriesNum(previousSeriesNum, fields.seriesNum);
    }
    if (auto listed = library_->selectDownloadByBookNum(fields.bookNum, fields.splitNum, fields.fileType))
      return applyFileUpdate(*listed, fields);
    const int32_t fileKind = fileKindBits(fields.fileType);
    auto groupBook = groupBookOf(fields, DownloadDTO::kSeriesGroup,
                                 fields.serviceKinds | DownloadDTO::kSeriesGroup | fileKind, fields.title, bookshelfId);
    if (!headWritten(*groupBook)) return false;
    if (fields.bookNum.empty()) return true;
    auto download = insertFileRow(fields, fields.serviceKinds | DownloadDTO::kSeriesGroup | fileKind);
    if (!rowWritten(*download)) return false;
    auto entry = library_->selectSeriesByFile(fields.bookNum, fields.splitNum, fields.fileType);
    if (!entry) {
      entry = SeriesDTO::create();
      fillEntry(*entry, fields, *download);
      // The record already knows its place in the series, so unlike addSeries this needs no list
      // from the store.
      entry->setSeriesCount(record.getSeriesCount());
      if (!library_->insertSeries(entry.get())) return false;
    } else {
      library_->updateSeriesDownloadId(entry->getSeriesId(), download->getId());
    }
    library_->updateFileCount(groupBook->getId());
    return true;
  });
}

}  // namespace shelf
