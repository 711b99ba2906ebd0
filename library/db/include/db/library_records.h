// The records that carry rows of download.db: `DownloadDTO` is one row of
// table download (one downloadable file of a bought item), `BookDTO` adds the
// item's shelf entry (table book), and `SerialDTO` and `SeriesDTO` add the
// entry of a serial episode or of a series volume (tables serial and series).
// Every record knows its kind, fixed when it is made.
//
// A `BookDTO` keeps one download row id: `setDownloadId` and the inherited
// `setId` set the same value, so the book's download_id and its download
// row's id can never disagree.  Note that `BookDTO::getId` answers the book
// row id while `DownloadDTO::getId` answers the download row id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/ref_count.h"

class DownloadDTO : public FW::RefCounted<DownloadDTO> {
 public:
  // Kinds.
  static constexpr int32_t kDownload = 0;
  static constexpr int32_t kBook = 1;
  static constexpr int32_t kSerial = 2;
  static constexpr int32_t kSeries = 3;

  // service_type: service kind (low 16 bits), group class, format flags.
  static constexpr int32_t kServiceKindMask = 0x0000FFFF;
  static constexpr int32_t kClassMask = 0x00FF0000;
  static constexpr int32_t kSingleItem = 0;
  static constexpr int32_t kSerialGroup = 0x10000;
  static constexpr int32_t kSeriesGroup = 0x20000;
  static constexpr int32_t kVolumeGroup = 0x30000;
  static constexpr int32_t kFreeBookService = 6;
  static constexpr int32_t kPackageFormat = 0x1000000;  // file types "9", "A", "B"
  static constexpr int32_t kOtherFormat = 0x2000000;

  static FW::RefPtr<DownloadDTO> create() { return FW::RefPtr<DownloadDTO>::adopt(new DownloadDTO(kDownload)); }

  int32_t getKind() const { return kind_; }
  // The download row id: 0 until inserted, −1 after a failed insert.
  int32_t getId() const { return id_; }
  void setId(int64_t id) { id_ = static_cast<int32_t>(id); }
  int32_t getDownloadId() const { return id_; }

  int32_t getServiceType() const { return serviceType_; }
  void setServiceType(int32_t value) { serviceType_ = value; }
  // ORs in a service kind; bits outside the low 16 are ignored.
  void addServiceType(int32_t value) { serviceType_ |= value & kServiceKindMask; }
  int32_t getItemClass() const { return serviceType_ & kClassMask; }

  const std::u16string& getUserNum() const { return userNum_; }
  void setUserNum(std::u16string value) { userNum_ = std::move(value); }
  // The stored (enciphered, Base64) forms written by the last insert or update.
  const std::u16string& getUserNumCipher() const { return userNumCipher_; }
  void setUserNumCipher(std::u16string value) { userNumCipher_ = std::move(value); }
  int32_t getOrderNum() const { return orderNum_; }
  void setOrderNum(int32_t value) { orderNum_ = value; }
  const std::u16string& getOrderNumCipher() const { return orderNumCipher_; }
  void setOrderNumCipher(std::u16string value) { orderNumCipher_ = std::move(value); }

  const std::u16string& getBookNum() const { return bookNum_; }
  void setBookNum(std::u16string value) { bookNum_ = std::move(value); }
  const std::u16string& getSeriesNum() const { return seriesNum_; }
  void setSeriesNum(std::u16string value) { seriesNum_ = std::move(value); }
  const std::u16string& getSerialNum() const { return serialNum_; }
  void setSerialNum(std::u16string value) { serialNum_ = std::move(value); }
  const std::u16string& getSplitNum() const { return splitNum_; }
  void setSplitNum(std::u16string value) { splitNum_ = std::move(value); }
  const std::u16string& getFileType() const { return fileType_; }
  void setFileType(std::u16string value) { fileType_ = std::move(value); }
  const std::u16string& getFileName() const { return fileName_; }
  void setFileName(std::u16string value) { fileName_ = std::move(value); }

  // 0 none, 1 queued or downloading, 2 downloaded during this run; never stored.
  int32_t getDownloadState() const { return downloadState_; }
  void setDownloadState(int32_t value) { downloadState_ = value; }
  int64_t getDownloadTime() const { return downloadTime_; }
  void setDownloadTime(int64_t value) { downloadTime_ = value; }
  int64_t getLastReadTime() const { return lastReadTime_; }
  void setLastReadTime(int64_t value) { lastReadTime_ = value; }
  const std::u16string& getReadProgress() const { return readProgress_; }
  void setReadProgress(std::u16string value) { readProgress_ = std::move(value); }
  const std::u16string& getAdult() const { return adult_; }
  void setAdult(std::u16string value) { adult_ = std::move(value); }
  const std::u16string& getReaderType() const { return readerType_; }
  // Keeps only "L" or "R"; any other text leaves the value as it was.
  void setReaderType(std::u16string_view value) {
    if (value == u"L" || value == u"R") readerType_ = value;
  }

  // Never stored: list-view state and copies of the order row.
  bool isSelected() const { return selected_; }
  void setSelected(bool value) { selected_ = value; }
  bool isViewFlag() const { return viewFlag_; }
  void setViewFlag(bool value) { viewFlag_ = value; }
  const std::u16string& getUrl() const { return url_; }
  void setUrl(std::u16string value) { url_ = std::move(value); }

 protected:
  explicit DownloadDTO(int32_t kind) : kind_(kind) {}

 private:
  int32_t kind_;
  int32_t id_ = 0;
  int32_t serviceType_ = 0;
  std::u16string userNum_;
  std::u16string userNumCipher_;
  int32_t orderNum_ = 0;
  std::u16string orderNumCipher_;
  std::u16string bookNum_;
  std::u16string seriesNum_;
  std::u16string serialNum_;
  std::u16string splitNum_;
  std::u16string fileType_;
  std::u16string fileName_;
  int32_t downloadState_ = 0;
  int64_t downloadTime_ = 0;
  int64_t lastReadTime_ = 0;
  std::u16string readProgress_;
  std::u16string adult_ = u"N";
  std::u16string readerType_;
  bool selected_ = false;
  bool viewFlag_ = false;
  std::u16string url_;
};

class BookDTO : public DownloadDTO {
 public:
  // book_type bits.
  static constexpr int32_t kBought = 1;
  static constexpr int32_t kWebNovelSerial = 2;
  static constexpr int32_t kRental = 4;
  static constexpr int32_t kTenYears = 8;
  static constexpr int32_t kFreeBook = 6;

  static FW::RefPtr<BookDTO> create() { return FW::RefPtr<BookDTO>::adopt(new BookDTO(kBook)); }

  // The book row id (see the note at the top of this file).
  int32_t getId() const { return bookId_; }
  int32_t getBookId() const { return bookId_; }
  void setBookId(int64_t id) { bookId_ = static_cast<int32_t>(id); }
  // Sets download_id, which is also the download row id.
  void setDownloadId(int64_t id) { setId(id); }

  int32_t getBookshelfId() const { return bookshelfId_; }
  void setBookshelfId(int32_t value) { bookshelfId_ = value; }
  int32_t getBookType() const { return bookType_; }
  void setBookType(int32_t value) { bookType_ = value; }
  void addBookType(int32_t value) { bookType_ |= value; }
  const std::u16string& getTitle() const { return title_; }
  void setTitle(std::u16string value) { title_ = std::move(value); }
  const std::u16string& getSplitName() const { return splitName_; }
  void setSplitName(std::u16string value) { splitName_ = std::move(value); }
  const std::u16string& getAuthor() const { return author_; }
  void setAuthor(std::u16string value) { author_ = std::move(value); }
  const std::u16string& getPublisher() const { return publisher_; }
  void setPublisher(std::u16string value) { publisher_ = std::move(value); }
  int64_t getOrderTime() const { return orderTime_; }
  void setOrderTime(int64_t value) { orderTime_ = value; }
  int64_t getExpireTime() const { return expireTime_; }
  void setExpireTime(int64_t value) { expireTime_ = value; }
  // For a group head: the number of entries in its group.
  int32_t getFileCount() const { return fileCount_; }
  void setFileCount(int32_t value) { fileCount_ = value; }

 protected:
  explicit BookDTO(int32_t kind) : DownloadDTO(kind) {}

 private:
  int32_t bookId_ = 0;
  int32_t bookshelfId_ = 0;
  int32_t bookType_ = 0;
  std::u16string title_;
  std::u16string splitName_;
  std::u16string author_;
  std::u16string publisher_;
  int64_t orderTime_ = 0;
  int64_t expireTime_ = 0;
  int32_t fileCount_ = 0;
};

// An episode of a serial; serialcount is its number within the serial.
class SerialDTO : public BookDTO {
 public:
  static FW::RefPtr<SerialDTO> create() { return FW::RefPtr<SerialDTO>::adopt(new SerialDTO); }

  int32_t getSerialId() const { return serialId_; }
  void setSerialId(int64_t id) { serialId_ = static_cast<int32_t>(id); }
  int32_t getSerialCount() const { return serialCount_; }
  void setSerialCount(int32_t value) { serialCount_ = value; }

 private:
  SerialDTO() : BookDTO(kSerial) {}
  int32_t serialId_ = 0;
  int32_t serialCount_ = 0;
};

// A volume of a series or of a book number's volume group; series_count is
// its order key in the group.  The count also answers to the serial's
// accessor names, as list code treats both kinds of entry alike.
class SeriesDTO : public BookDTO {
 public:
  static FW::RefPtr<SeriesDTO> create() { return FW::RefPtr<SeriesDTO>::adopt(new SeriesDTO); }

  int32_t getSeriesId() const { return seriesId_; }
  void setSeriesId(int64_t id) { seriesId_ = static_cast<int32_t>(id); }
  int32_t getSeriesCount() const { return seriesCount_; }
  void setSeriesCount(int32_t value) { seriesCount_ = value; }
  int32_t getSerialCount() const { return seriesCount_; }
  void setSerialCount(int32_t value) { seriesCount_ = value; }

 private:
  SeriesDTO() : BookDTO(kSeries) {}
  int32_t seriesId_ = 0;
  int32_t seriesCount_ = 0;
};
