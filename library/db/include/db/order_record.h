// `OrderDTO`: one row of the store's list of what the member bought (or a row
// made from a book file found in an old book folder).  The shelf shows these
// rows in its order list and merges them into the library tables.  Values
// stay the texts the store's reply gave; only the times and the flags are
// converted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/ref_count.h"
#include "platform/text.h"

class OrderDTO : public FW::RefCounted<OrderDTO> {
 public:
  // Kinds.
  static constexpr int32_t kBook = 0;
  static constexpr int32_t kSerialEntry = 1;
  static constexpr int32_t kSeriesEntry = 2;

  static FW::RefPtr<OrderDTO> create() { return FW::RefPtr<OrderDTO>::adopt(new OrderDTO); }

  // True when the item was filed under another series before: a non-empty
  // earlier number that differs from the present one.
  static bool seriesMoved(std::u16string_view beforeSeriesNum, std::u16string_view seriesNum) {
    return !beforeSeriesNum.empty() && beforeSeriesNum != seriesNum;
  }

  int32_t getKind() const { return kind_; }
  void setKind(int32_t value) { kind_ = value; }
  const std::u16string& getUserNum() const { return userNum_; }
  void setUserNum(std::u16string value) { userNum_ = std::move(value); }
  const std::u16string& getBookNum() const { return bookNum_; }
  void setBookNum(std::u16string value) { bookNum_ = std::move(value); }
  const std::u16string& getSeriesNum() const { return seriesNum_; }
  void setSeriesNum(std::u16string value) { seriesNum_ = std::move(value); }
  const std::u16string& getBeforeSeriesNum() const { return beforeSeriesNum_; }
  void setBeforeSeriesNum(std::u16string value) { beforeSeriesNum_ = std::move(value); }
  const std::u16string& getSerialNum() const { return serialNum_; }
  void setSerialNum(std::u16string value) { serialNum_ = std::move(value); }
  const std::u16string& getSplitNum() const { return splitNum_; }
  void setSplitNum(std::u16string value) { splitNum_ = std::move(value); }
  const std::u16string& getFileType() const { return fileType_; }
  void setFileType(std::u16string value) { fileType_ = std::move(value); }
  const std::u16string& getTitle() const { return title_; }
  void setTitle(std::u16string value) { title_ = std::move(value); }
  const std::u16string& getAuthor() const { return author_; }
  void setAuthor(std::u16string value) { author_ = std::move(value); }
  const std::u16string& getPublisher() const { return publisher_; }
  void setPublisher(std::u16string value) { publisher_ = std::move(value); }
  int64_t getOrderTime() const { return orderTime_; }
  void setOrderTime(int64_t value) { orderTime_ = value; }
  const std::u16string& getSplitName() const { return splitName_; }
  void setSplitName(std::u16string value) { splitName_ = std::move(value); }
  int64_t getExpireTime() const { return expireTime_; }
  void setExpireTime(int64_t value) { expireTime_ = value; }
  const std::u16string& getFileListUrl() const { return fileListUrl_; }
  void setFileListUrl(std::u16string value) { fileListUrl_ = std::move(value); }
  const std::u16string& getFileCount() const { return fileCount_; }
  void setFileCount(std::u16string value) { fileCount_ = std::move(value); }
  const std::u16string& getSerialCount() const { return serialCount_; }
  void setSerialCount(std::u16string value) { serialCount_ = std::move(value); }
  const std::u16string& getGiftYn() const { return giftYn_; }
  void setGiftYn(std::u16string value) { giftYn_ = std::move(value); }
  // gift_yn "Y" in either case.
  bool isGift() const { return lumeno::equalsIgnoreCase(giftYn_, u"Y"); }
  // "buy", "rental", "freeticket" or "rental_10".
  const std::u16string& getServiceType() const { return serviceType_; }
  void setServiceType(std::u16string value) { serviceType_ = std::move(value); }
  const std::u16string& getDownloadUrl() const { return downloadUrl_; }
  void setDownloadUrl(std::u16string value) { downloadUrl_ = std::move(value); }
  bool isAdult() const { return adult_; }
  void setAdult(bool value) { adult_ = value; }
  const std::u16string& getReaderType() const { return readerType_; }
  void setReaderType(std::u16string value) { readerType_ = std::move(value); }

  // Ticked in the order list; a locked row (all its files are in the
  // library already) cannot be ticked or unticked.
  bool isSelected() const { return selected_; }
  void setSelected(bool value) {
    if (!selectionLocked_) selected_ = value;
  }
  bool isSelectionLocked() const { return selectionLocked_; }
  void setSelectionLocked(bool value) { selectionLocked_ = value; }
  // The names the order-list views use for the same two flags.
  bool isChecked() const { return isSelected(); }
  void setChecked(bool value) { setSelected(value); }
  bool isLocked() const { return isSelectionLocked(); }
  void setLocked(bool value) { setSelectionLocked(value); }

  const std::u16string& getLocalFile() const { return localFile_; }
  void setLocalFile(std::u16string value) { localFile_ = std::move(value); }
  int64_t getFileTime() const { return fileTime_; }
  void setFileTime(int64_t value) { fileTime_ = value; }
  bool isViewFlag() const { return viewFlag_; }
  void setViewFlag(bool value) { viewFlag_ = value; }
  const std::u16string& getPreviewUrl() const { return previewUrl_; }
  void setPreviewUrl(std::u16string value) { previewUrl_ = std::move(value); }
  const std::u16string& getUrl() const { return url_; }
  void setUrl(std::u16string value) { url_ = std::move(value); }

 private:
  OrderDTO() = default;

  int32_t kind_ = kBook;
  std::u16string userNum_;
  std::u16string bookNum_;
  std::u16string seriesNum_;
  std::u16string beforeSeriesNum_;
  std::u16string serialNum_;
  std::u16string splitNum_;
  std::u16string fileType_;
  std::u16string title_;
  std::u16string author_;
  std::u16string publisher_;
  int64_t orderTime_ = 0;
  std::u16string splitName_;
  int64_t expireTime_ = 0;
  std::u16string fileListUrl_;
  std::u16string fileCount_;
  std::u16string serialCount_;
  std::u16string giftYn_;
  std::u16string serviceType_;
  std::u16string downloadUrl_;
  bool adult_ = false;
  std::u16string readerType_;
  bool selected_ = false;
  bool selectionLocked_ = false;
  std::u16string localFile_;
  int64_t fileTime_ = 0;
  bool viewFlag_ = false;
  std::u16string previewUrl_;
  std::u16string url_;
};
