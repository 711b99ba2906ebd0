/*
 * Pins down the in-memory library records, with no database involved: the values a fresh record
 * starts with, and the setters that filter, merge or refuse what they are given. A book record
 * extends the download record, so the same call can read a different value through each type. The
 * order record adds a lock that freezes its tick.
 */
#include <gtest/gtest.h>

#include "db/library_records.h"
#include "db/order_record.h"

namespace {

TEST(LibraryRecords, NewRecordsAreEmptyWithTheirKind) {
  auto book = BookDTO::create();
  EXPECT_EQ(book->getKind(), DownloadDTO::kBook);
  EXPECT_EQ(book->getAdult(), u"N");
  EXPECT_EQ(book->getDownloadTime(), 0);
  EXPECT_EQ(book->getLastReadTime(), 0);
  EXPECT_EQ(book->getOrderTime(), 0);
  EXPECT_EQ(book->getExpireTime(), 0);
  EXPECT_TRUE(book->getTitle().empty());
  EXPECT_TRUE(book->getBookNum().empty());
  EXPECT_TRUE(book->getReaderType().empty());
  EXPECT_FALSE(book->isSelected());
  EXPECT_EQ(DownloadDTO::create()->getKind(), DownloadDTO::kDownload);
  EXPECT_EQ(SerialDTO::create()->getKind(), DownloadDTO::kSerial);
  EXPECT_EQ(SeriesDTO::create()->getKind(), DownloadDTO::kSeries);
}

TEST(LibraryRecords, ReaderTypeKeepsOnlyLOrR) {
  auto record = DownloadDTO::create();
  record->setReaderType(u"L");
  for (std::u16string_view refused : {u"l", u"LR", u""}) {
    // A refused value leaves the earlier one standing: case counts, two letters are too many, and
    // an empty string does not clear the type.
    record->setReaderType(refused);
    EXPECT_EQ(record->getReaderType(), u"L");
  }
  record->setReaderType(u"R");
  EXPECT_EQ(record->getReaderType(), u"R");
}

TEST(LibraryRecords, ServiceTypeBitsStayInTheirFields) {
  auto record = DownloadDTO::create();
  record->setServiceType(DownloadDTO::kVolumeGroup | DownloadDTO::kPackageFormat);
  // Of 0x7FFF0001 only the lowest bit adds anything to the value already set; the high bits are
  // dropped and so cannot change the item class read below.
  record->addServiceType(0x7FFF0001);
  EXPECT_EQ(record->getServiceType(), DownloadDTO::kVolumeGroup | DownloadDTO::kPackageFormat | 1);
  EXPECT_EQ(record->getItemClass(), DownloadDTO::kVolumeGroup);
}

TEST(LibraryRecords, BookKeepsOneDownloadIdAndItsOwnBookId) {
  auto book = BookDTO::create();
  book->setDownloadId(17);
  book->setBookId(4);
  EXPECT_EQ(book->getDownloadId(), 17);
  // Through the base type getId answers the download id, 17, and through the book its own id, 4,
  // so the pointer's type decides which id is read.
  EXPECT_EQ(static_cast<DownloadDTO*>(book.get())->getId(), 17);
  EXPECT_EQ(book->getId(), 4);
  book->addBookType(BookDTO::kBought);
  book->addBookType(BookDTO::kTenYears);
  EXPECT_EQ(book->getBookType(), 9);

  auto volume = SeriesDTO::create();
  volume->setSerialCount(3);
  EXPECT_EQ(volume->getSeriesCount(), 3);
}

TEST(OrderRecord, NewRecordIsEmptyAndLockedRowsCannotBeTicked) {
  auto order = OrderDTO::create();
  EXPECT_EQ(order->getKind(), OrderDTO::kBook);
  EXPECT_EQ(order->getOrderTime(), 0);
  EXPECT_EQ(order->getExpireTime(), 0);
  EXPECT_FALSE(order->isAdult() || order->isSelected() || order->isSelectionLocked() || order->isViewFlag());
  EXPECT_TRUE(order->getUserNum().empty() && order->getUrl().empty() && order->getSerialCount().empty());

  order->setLocked(true);
  order->setChecked(true);
  EXPECT_FALSE(order->isChecked());
  order->setSelectionLocked(false);
  order->setSelected(true);
  EXPECT_TRUE(order->isChecked());
  // Locking keeps a tick made earlier and then refuses to clear it.
  order->setLocked(true);
  order->setChecked(false);
  EXPECT_TRUE(order->isSelected());
}

TEST(OrderRecord, GiftFlagAndSeriesMove) {
  auto order = OrderDTO::create();
  for (auto [text, gift] : {std::pair{u"Y", true}, {u"y", true}, {u"N", false}, {u"", false}, {u"YES", false}}) {
    order->setGiftYn(text);
    EXPECT_EQ(order->isGift(), gift);
  }
  EXPECT_FALSE(OrderDTO::seriesMoved(u"", u"S00000001"));
  EXPECT_FALSE(OrderDTO::seriesMoved(u"S00000001", u"S00000001"));
  EXPECT_TRUE(OrderDTO::seriesMoved(u"S00000001", u"S00000002"));
  EXPECT_TRUE(OrderDTO::seriesMoved(u"S00000001", u""));
}

}  // namespace
