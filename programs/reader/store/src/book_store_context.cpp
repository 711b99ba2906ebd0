// The store context of one open book: see book_store_context.h.
#include "store/book_store_context.h"

#include <chrono>
#include <filesystem>

#include "reader/server_date.h"
#include "runenv/program_folder.h"
#include "shelf/book_file_download.h"
#include "shelf/store_failure.h"
#include "store/registration_failure.h"
#include "store/store_order_protocol.h"

namespace Qorin {
namespace {

int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Hears one book-file download: where the file goes, and whether anything
// went wrong on the way.
class PurchaseDownload : public shelf::DownloadCallBack {
 public:
  explicit PurchaseDownload(const BookStoreContext::TransferObserver& observer) : observer_(observer) {}
  bool onStart(int32_t total) override {
    total_ = total > 0 ? total : 0;
    return observe(0);
  }
  bool onProgress(int32_t received) override { return observe(received); }
  void onError(int32_t, std::u16string_view, std::u16string_view) override { failed_ = true; }
  void onCancelled() override { failed_ = true; }
  void onFileName(DownloadDTO&, std::u16string_view path) override { path_ = path; }

  // The file lies under its unlisted name until its row is written.
  bool saved() const {
    return !failed_ && !path_.empty() && std::filesystem::exists(std::filesystem::path(shelf::unlistedPath(path_)));
  }
  const std::u16string& path() const { return path_; }

 private:
  bool observe(int32_t received) {
    if (observer_ && !observer_(received, total_)) {
      failed_ = true;
      return false;
    }
    return true;
  }
  const BookStoreContext::TransferObserver& observer_;
  int32_t total_ = 0;
  bool failed_ = false;
  std::u16string path_;
};

}  // namespace

BookStoreContext::BookStoreContext(std::u16string bookPath, std::u16string memberNumber)
    : keys_(lumeno::parseBookFileName(bookPath, lumeno::NameReading::Reader)), memberNumber_(std::move(memberNumber)) {
  table_ = Shelvane_new();
  if (!table_) return;
  const ShelvaneText owner =
      table_->findBookUser(table_, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
  // An empty member number would forget who is logged in for nothing.
  if ((owner == nullptr || owner[0] == u'\0') && !memberNumber_.empty())
    table_->setMemberNum(table_, memberNumber_.c_str());
  table_->queueSync(table_, keys_.number.c_str(), keys_.volume.c_str(), keys_.letter.c_str());
}

BookStoreContext::~BookStoreContext() {
  if (table_) table_->release(table_);
}

bool BookStoreContext::LoadBookRecord() {
  if (!table_) return false;
  bookRecord_ = {};
  recordFromLibrary_ = table_->getBookInfo(table_, keys_.number.c_str(), keys_.volume.c_str(),
                                           keys_.letter.c_str(), &bookRecord_) == 1;
  if (!recordFromLibrary_) {
    if (keys_.number.size() == 6) {
      SetRecordText(bookRecord_.serial_num, keys_.number);
    } else {
      SetRecordText(bookRecord_.book_num, keys_.number);
    }
    SetRecordText(bookRecord_.split_num, keys_.volume);
    SetRecordText(bookRecord_.file_type, keys_.letter);
  }
  return true;
}

int32_t BookStoreContext::RecordServiceType() {
  if (!LoadBookRecord() || !recordFromLibrary_) return 0;
  return bookRecord_.service_type;
}

// A download row says how the store gave the book: bought or read with a
// free ticket is a purchase, rented or kept for ten years a rental.
bool BookStoreContext::IsStorePurchase() {
  const int32_t type = RecordServiceType();
  return type == 1 || type == 3;
}

bool BookStoreContext::IsStoreRental() {
  const int32_t type = RecordServiceType();
  return type == 2 || type == 4;
}

std::u16string BookStoreContext::GetNextBookInfo(int32_t direction) {
  if (!table_) return {};
  ShelvaneVolumeRef volume{};
  if (table_->findAdjacentVolume(table_, keys_.number.c_str(), keys_.volume.c_str(),
                                 keys_.letter.c_str(), direction == 1 ? 1 : 0, &volume) != 1)
    return {};
  std::u16string path(RecordText(volume.file_name));
  // A row whose file was deleted behind the library's back is no download.
  if (!path.empty() && !std::filesystem::exists(std::filesystem::path(path))) return {};
  return path;
}

// Only a reply of the store that names no volume says there is none; a
// request that failed, or a reply that is no document of the store's, is
// kept as the failure it was.
bool BookStoreContext::QueryAdjacentOrder(int32_t direction) {
  questionFailure_.reset();
  if (!LoadBookRecord()) return false;
  const shelf::TextReply reply = SendStoreRequest(OrderNextRequest(bookRecord_, direction), WorkStopToken());
  if (!reply.text || !IsOrderServiceReply(*reply.text)) {
    questionFailure_ = std::u16string(shelf::storeFailureText(shelf::failureOf(reply)));
    return false;
  }
  const bool serialMode = !RecordText(bookRecord_.serial_num).empty();
  auto offer = ParseOrderNextReply(*reply.text, serialMode);
  if (!offer) return false;
  if (!offer->series_num.empty()) SetRecordText(bookRecord_.series_num, offer->series_num);
  offer->service_type = ServiceTypeName(bookRecord_.service_type);
  offer->series_num = RecordText(bookRecord_.series_num);
  sale_ = std::move(*offer);
  saleDirection_ = direction == 1 ? 1 : -1;
  return true;
}

int32_t BookStoreContext::QueryCouponDiscount(std::u16string_view couponNumber, int32_t price,
                                              std::u16string_view service) {
  const auto reply =
      SendStoreRequest(CouponDiscountRequest(bookRecord_, sale_, couponNumber, price, service), WorkStopToken());
  return reply.text ? ParseCouponDiscountReply(*reply.text) : 0;
}

bool BookStoreContext::QueryCouponList(int32_t price, std::u16string_view service) {
  if (!LoadBookRecord()) return false;
  const auto reply = SendStoreRequest(CouponListRequest(bookRecord_, sale_, service), WorkStopToken());
  if (!reply.text) return false;
  coupons_ = ParseCouponListReply(*reply.text);
  // One request per coupon: a stop ends the list rather than each of them.
  for (StoreCoupon& coupon : coupons_) {
    if (WorkStopToken().stop_requested()) return false;
    coupon.discount = QueryCouponDiscount(coupon.member_coupon_num, price, service);
  }
  return true;
}

bool BookStoreContext::AddToCart(std::u16string_view service) {
  return IsOrderable(sale_) && SendCartOrder(service);
}

bool BookStoreContext::PayOrder(int32_t price, std::u16string_view couponNumber, std::u16string_view passwordFlag,
                                std::u16string_view password, std::u16string_view payMethod,
                                std::u16string_view service) {
  return IsOrderable(sale_) && SendPaidOrder(price, couponNumber, passwordFlag, password, payMethod, service);
}

bool BookStoreContext::OrderWithoutPayment(std::u16string_view service) {
  return Qorin::OrderWithoutPayment(*this, sale_, RecordServiceType(), service);
}

// Each failure is told here: the registration's by its own cause.
bool BookStoreContext::DownloadAndRegister(std::u16string_view service) {
  if (!DownloadPurchasedBook()) {
    if (!Cancelled()) ShowMessage(kBookFileDownloadFailed);
    return false;
  }
  return RegisterPurchasedBook(service);
}

bool BookStoreContext::ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) {
  // Not cut by a cancel: a check that did not happen would read as a wrong
  // password.
  const auto reply = SendStoreRequest(ValidatePasswordRequest(bookRecord_, password, passwordFlag));
  const bool valid = reply.text && ParseValidatePasswordReply(*reply.text);
  confirmedPassword_ = valid ? std::u16string(password) : std::u16string();
  return valid;
}

bool BookStoreContext::SendOrder(const StoreRequest& request, std::u16string& text) {
  if (WorkStopToken().stop_requested()) return false;
  auto reply = SendStoreRequest(request);
  if (!reply.text) return false;
  text = std::move(*reply.text);
  return true;
}

bool BookStoreContext::SendCartOrder(std::u16string_view service) {
  std::u16string reply;
  return SendOrder(CartRequest(bookRecord_, sale_, service), reply) && ParseCartReply(reply);
}

bool BookStoreContext::PlaceOrder(const StoreRequest& request) {
  std::u16string reply;
  if (!SendOrder(request, reply)) return false;
  const OrderReply order = ParseOrderReply(reply);
  if (order.refused) ShowMessage(OrderRefusalText(order));
  if (!order.placed) return false;
  sale_.expire_date = order.expireDate;
  return true;
}

bool BookStoreContext::SendFreeTicketOrder() { return PlaceOrder(FreeTicketOrderRequest(bookRecord_, sale_)); }

bool BookStoreContext::SendPaidOrder(int32_t price, std::u16string_view couponNumber,
                                     std::u16string_view passwordFlag, std::u16string_view password,
                                     std::u16string_view payMethod, std::u16string_view service) {
  // The dialogs confirm the password apart from the order and then send
  // none; the store is sent the confirmed one, so it need not trust that a
  // check happened.
  std::u16string flag(passwordFlag);
  std::u16string sentPassword(password);
  if (sentPassword.empty() && sale_.password_input_yn == u"Y" && !confirmedPassword_.empty()) {
    flag = u"Y";
    sentPassword = confirmedPassword_;
  }
  const bool placed =
      PlaceOrder(PaidOrderRequest(bookRecord_, sale_, price, couponNumber, flag, sentPassword, payMethod, service));
  if (placed) confirmedPassword_.clear();
  return placed;
}

bool BookStoreContext::DownloadPurchasedBook() {
  const bool serial = !sale_.serial_num.empty();
  FW::RefPtr<BookDTO> record = serial ? FW::RefPtr<BookDTO>(SerialDTO::create()) : BookDTO::create();
  record->setServiceType(serial ? DownloadDTO::kSerialGroup : DownloadDTO::kSingleItem);
  record->setUserNum(std::u16string(RecordText(bookRecord_.user_num)));
  record->setBookNum(sale_.book_num);
  record->setSerialNum(sale_.serial_num);
  record->setSplitNum(sale_.split_num);
  record->setFileType(sale_.file_type);
  PurchaseDownload download(transferObserver_);
  shelf::BookFileDownload(lumeno::ProgramFolder().GetBookFolder(), WorkStopToken(),
                          shelf::BookFileDownload::Saving::UntilListed)
      .run(*shelf::BookFileJob::create(record, &download));
  downloadedPath_ = download.saved() ? download.path() : std::u16string();
  return !downloadedPath_.empty();
}

// The saved file takes the book's name once the library's row names it, and
// is removed when the row could not be written, so the book folder holds no
// book the library does not know, also after a failure the person is told.
bool BookStoreContext::RegisterPurchasedBook(std::u16string_view service) {
  if (downloadedPath_.empty()) return false;
  const std::optional<SaveFailure> failure = WriteLibraryRow(service);
  shelf::settleUnlistedFile(downloadedPath_, !failure);
  if (failure) ShowMessage(RegistrationFailureText(*failure));
  return !failure;
}

std::optional<SaveFailure> BookStoreContext::WriteLibraryRow(std::u16string_view service) {
  // Without a member the store knows, or without a library, nothing can be
  // registered: that is a failure, not a quiet success.
  if (sale_.id.empty() || !table_) return SaveFailure::Unknown;
  ShelvaneBookInfo record{};
  record.service_type = ServiceTypeFromName(service);
  record.order_num = shelf::decimalValue(sale_.order_num);
  SetRecordText(record.user_num, RecordText(bookRecord_.user_num));
  SetRecordText(record.book_num, sale_.book_num);
  SetRecordText(record.split_num, sale_.split_num);
  SetRecordText(record.file_type, sale_.file_type);
  SetRecordText(record.serial_num, sale_.serial_num);
  SetRecordText(record.series_num, RecordText(bookRecord_.series_num));
  SetRecordText(record.before_series_num, sale_.before_series_num);
  SetRecordText(record.file_name, downloadedPath_);
  SetRecordText(record.title, sale_.title);
  SetRecordText(record.split_name, sale_.name);
  SetRecordText(record.author, sale_.author);
  SetRecordText(record.publisher, sale_.publisher);
  SetRecordText(record.read_progress, u"0");
  record.adult = bookRecord_.adult;
  record.book_type = bookRecord_.book_type;
  record.download_state = 2;
  record.download_time = record.last_read_time = record.order_time = secondsNow();
  record.expire_time = ParseServerDateTime(sale_.expire_date);
  record.serialcount = sale_.serialcount;
  // The library places a series volume by its count, so the bought volume
  // takes the place beside the open one rather than the open one's own.
  record.series_count = bookRecord_.series_count > 0 ? bookRecord_.series_count + saleDirection_ : 0;
  table_->registerDownload(table_, &record);
  if (table_->lastWriteFailure) {
    // The entry tells whether the rows were written, and why not: a read
    // of them now could meet a hold that began since and tell them unwritten.
    const int outcome = table_->lastWriteFailure(table_);
    if (outcome == SHELVANE_WRITE_DONE) return std::nullopt;
    return SaveFailureOfLibraryWrite(outcome);
  }
  // A library whose entry answers nothing: the registration happened when
  // the library now knows the file.
  ShelvaneBookInfo registered{};
  const std::u16string& number = sale_.serial_num.empty() ? sale_.book_num : sale_.serial_num;
  const bool listed =
      table_->getBookInfo(table_, number.c_str(), sale_.split_num.c_str(), sale_.file_type.c_str(), &registered) == 1 &&
      RecordText(registered.file_name) == downloadedPath_;
  if (!listed) return SaveFailure::Unknown;
  return std::nullopt;
}

void BookStoreContext::ShowMessage(std::u16string_view text) {
  if (messageSink_) messageSink_(text);
}

}  // namespace Qorin
