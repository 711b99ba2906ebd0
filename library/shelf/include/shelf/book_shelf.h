// `BookShelf`: the library merge.  It turns the store's order rows (or rows
// built from local book files) into the library's download rows, book rows
// and the serial and series entries of groups; it finds what is stored,
// adds what is missing and re-points entries at their files, so merging the
// same row again changes nothing.  The register family does the same for a
// book downloaded outside the lists, from a library record (the library
// module uses it when the reader registers a download).
//
// A `BookShelf` is used by one thread at a time; its series caches have no
// lock.  Series book lists are asked of the store (through `SeriesBookSource`)
// once per series and kept only when the store answered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "db/dto_list.h"
#include "db/library_records.h"
#include "db/order_record.h"
#include "db/ref_count.h"
#include "db/shelvane.h"

namespace shelf {

// The store's book list of one series: the series record (its title is the
// series name) and the volumes appended to `books`; null when the store did
// not answer.
using SeriesBookSource = std::function<FW::RefPtr<BookDTO>(std::u16string_view seriesNum, DTOList<SeriesDTO>& books)>;

// "buy" 1, "rental" 2, "freeticket" 3, "rental_10" 4; 0 for anything else.
int32_t serviceKindOf(std::u16string_view serviceType);
// The file-kind bits of a file type: 0x2000000 for "9", "A" and "B", else 0x1000000.
int32_t fileKindBits(std::u16string_view fileType);
// The book-type bits of an order row.
int32_t bookTypeBitsOf(const OrderDTO& row);
// A file type the shelf does not download ("C" among them).
bool isUnlistedFileType(std::u16string_view fileType);
// The ordering value of a volume text: "007" 7, "A05" 105, "B00" 110.
int32_t splitNumValue(std::u16string_view splitNum);

class BookShelf {
 public:
  // `seriesBooks` asks the store for a series' book list; empty, no series
  // is ever listed (every new series entry gets the count 0).
  explicit BookShelf(FW::RefPtr<Shelvane> library, SeriesBookSource seriesBooks = {});
  ~BookShelf();
  BookShelf(const BookShelf&) = delete;
  BookShelf& operator=(const BookShelf&) = delete;

  // Merges a row of a single book or of a volume sold by book number; the
  // book and series entries to fetch (may be empty).  An empty `userNum`
  // takes the row's own.
  DTOList<BookDTO> addBook(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId);
  // Merges a serial row; the serial entry of the row's volume, or null.
  FW::RefPtr<SerialDTO> addSerial(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId);
  // Merges a series row; the series entry of the row's volume, or null.
  FW::RefPtr<SeriesDTO> addSeries(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId);

  // Merges a row by its kind (serial, series or book); the entries to fetch.
  DTOList<BookDTO> addRow(std::u16string_view userNum, const OrderDTO& row, int32_t bookshelfId);
  // Merges the rows in order as one batch of the library: all of them are
  // kept, or, when a write fails, none.  The store's series lists are asked
  // for first, so the library is not held while the network answers.  The
  // entries to fetch (each once), or null when nothing was kept.
  DTOListPtr<BookDTO> addRows(std::u16string_view userNum, const DTOList<OrderDTO>& rows, int32_t bookshelfId);

  // Registers a downloaded book, serial episode or series volume from its
  // library record, as one batch of the library: all its rows are kept, or,
  // when a write fails, none.  A file the library lists already (the
  // purchase list's merge lists what the member bought before its download
  // finished) has its row take the record's file name and download time.
  // Another program's hold of the library is waited for without the
  // library's lock between programs.  False when the rows could not be
  // written.
  bool registerBook(std::u16string_view userNum, const BookDTO& record, int32_t bookshelfId);
  bool registerSerial(std::u16string_view userNum, const SerialDTO& record, int32_t bookshelfId);
  bool registerSeries(std::u16string_view userNum, std::u16string_view previousSeriesNum, const SeriesDTO& record,
                      int32_t bookshelfId);

  // The store's book list of the series (cached), or null when the store
  // gave none.  Borrowed until the `BookShelf` is destroyed.
  const DTOList<SeriesDTO>* getSeriesBooks(std::u16string_view seriesNum);

  // What a file row and its entry are made of (from an order row or a
  // library record); defined with the merge.
  struct FileFields;

 private:
  FW::RefPtr<DownloadDTO> insertFileRow(const FileFields& fields, int32_t serviceType);
  // Gives a stored file row the fields' file and time where they differ;
  // false when the change was not written.
  bool applyFileUpdate(DownloadDTO& stored, const FileFields& fields);
  void renameMovedSeries(std::u16string_view before, std::u16string_view now);
  FW::RefPtr<SeriesDTO> turnIntoVolumeGroup(BookDTO& groupBook, std::u16string_view userNum, int32_t newFileKind,
                                            int32_t newBookType);
  bool registerFile(const FileFields& fields, const BookDTO& record, int32_t bookshelfId);
  FW::RefPtr<BookDTO> groupBookOf(const FileFields& fields, int32_t itemClass, int32_t headServiceType,
                                  std::u16string_view title, int32_t bookshelfId);

  FW::RefPtr<Shelvane> library_;
  SeriesBookSource seriesBookSource_;
  std::map<std::u16string, std::u16string, std::less<>> seriesNames_;
  std::map<std::u16string, DTOList<SeriesDTO>, std::less<>> seriesBooks_;
};

}  // namespace shelf
