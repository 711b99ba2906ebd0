// The book-file information request and the saving of one book file.
#include "shelf/book_file_download.h"

#include <filesystem>
#include <memory>

#include "db/shelvane.h"
#include "platform/ascii_number.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runenv/url_coding.h"
#include "shelf/store_client.h"
#include "storebook/book_file_name.h"
#include "webbit/webbit.h"

namespace shelf {
namespace {

constexpr int32_t kSerialItem = 0x10000;

// The number the store files the record under: the serial's for a serial
// episode, else the book's.
const std::u16string& itemNumber(const DownloadDTO& record) {
  return record.getItemClass() == kSerialItem ? record.getSerialNum() : record.getBookNum();
}

struct ProgressContext {
  CallBack* callback;
  std::stop_token stop;
};

// Hands the client's progress to the callback: the first step with a total
// is the start, the last (total equal to the bytes received) the end.
bool progressAdapter(void* context, int32_t total, int32_t received) {
  auto& progress = *static_cast<ProgressContext*>(context);
  if (progress.stop.stop_requested()) return false;
  if (!progress.callback) return true;
  if (total != 0 && received == 0) return progress.callback->onStart(total);
  if (total != received) return progress.callback->onProgress(received);
  progress.callback->onDone(received);
  return true;
}

// A failed request or transfer of `client`: a cancel (by the caller or the
// owner) is reported as one, anything else as the client's error.
void reportFailure(CallBack* callback, QuvoWebbitHandle* client) {
  if (!callback) return;
  const uint32_t error = QuvoWebbit_getErrorCode(client);
  if (error == QUVOWEBBIT_ERROR_OPERATION_CANCELLED) {
    callback->onCancelled();
  } else {
    callback->onError(static_cast<int32_t>(error), {}, {});
  }
}

}  // namespace

bool requestBookFileInfo(std::u16string_view userNum, std::u16string_view url, std::u16string_view booknum,
                         BookFileInfo& info, std::stop_token stop) {
  const TextReply reply =
      requestText(url, u"utf-8", {{u"user_num", std::u16string(userNum)}, {u"booknum", std::u16string(booknum)}}, false,
                  std::move(stop));
  info = {};
  if (!reply.text) {
    info.errorNum = static_cast<int32_t>(reply.errorCode);
    return false;
  }
  const auto root = replyRoot(*reply.text, u"lumeno");
  info.downloadUrl = attributeText(root.findChild(u"download"), u"url");
  const auto error = root.findChild(u"error");
  const std::u16string number = attributeText(error, u"num");
  if (!number.empty()) {
    // A number the store wrote that does not read as one still refuses.
    info.errorNum = lumeno::asciiNumber<int32_t>(lumeno::trim(number)).value_or(-1);
  }
  const std::u16string message = attributeText(error, u"message");
  if (!message.empty()) info.errorMessage = lumeno::urlDecode(message);
  info.userId = attributeText(root.findChild(u"user"), u"id");
  return !info.downloadUrl.empty() && info.errorNum == 0;
}

std::u16string unlistedPath(std::u16string_view path) { return std::u16string(path) + u".unlisted"; }

std::error_code settleUnlistedFile(std::u16string_view path, bool listed) {
  const std::filesystem::path unlisted = lumeno::toNativePath(unlistedPath(path));
  std::error_code naming;
  if (listed) std::filesystem::rename(unlisted, lumeno::toNativePath(path), naming);
  if (!listed || naming) {
    std::error_code ignored;
    std::filesystem::remove(unlisted, ignored);
  }
  return naming;
}

std::u16string BookFileDownload::localPath(const DownloadDTO& record) const {
  const std::u16string& item = itemNumber(record);
  const std::u16string extension = Shelvane::getFileExtension(record.getFileType());
  if (!lumeno::isStoreNumber(item) || !lumeno::isStoreNumber(record.getSplitNum()) || extension.empty()) return {};
  return lumeno::joinPath(folder_, item + record.getSplitNum() + extension);
}

void BookFileDownload::run(const BookFileJob& job) {
  BookDTO* record = job.getRecord();
  DownloadCallBack* callback = job.getCallBack();
  if (!record) return;
  const std::u16string& item = itemNumber(*record);
  const std::u16string path = localPath(*record);
  if (path.empty()) {
    // A record whose numbers cannot name a file in the book folder.
    if (callback) callback->onError(0, kPurchaseLookupFailed, {});
    return;
  }
  std::u16string url = record->getUrl();
  if (url.empty()) {
    url = storeAddress(lumeno::isSerialNumber(item) ? u"/download/certificate_serial.asp" : u"/download/certificate.asp");
  }
  BookFileInfo info;
  if (!requestBookFileInfo(record->getUserNum(), url, item + record->getSplitNum() + record->getFileType(), info,
                           stop_)) {
    if (!callback) return;
    if (stop_.stop_requested()) {
      callback->onCancelled();
    } else if (info.errorNum != 0) {
      callback->onError(info.errorNum, info.errorMessage, info.userId);
    } else {
      callback->onError(0, kPurchaseLookupFailed, info.userId);
    }
    return;
  }
  if (callback) callback->onFileName(*record, path);
  // A book folder chosen in the settings, or the default on a first
  // download, may not exist yet.
  std::error_code error;
  std::filesystem::create_directories(lumeno::toNativePath(folder_), error);
  downloadFile(info.downloadUrl, saving_ == Saving::UntilListed ? unlistedPath(path) : path, callback);
}

bool BookFileDownload::downloadFile(std::u16string_view url, std::u16string_view path, CallBack* callback) {
  const std::u16string pathText(path);
  WebbitClient client = openClient(url, u"utf-8", false, stop_);
  if (!client) {
    if (callback) callback->onError(QUVOWEBBIT_ERROR_NOT_ENOUGH_MEMORY, {}, {});
    return false;
  }
  if (!QuvoWebbit_connect(client.get()) || QuvoWebbit_getResponseType(client.get()) != QuvoWebbitResponseBinary) {
    reportFailure(callback, client.get());
    return false;
  }
  if (callback && !callback->onStart(QuvoWebbit_getContentLength(client.get()))) return true;
  ProgressContext progress{callback, stop_};
  if (QuvoWebbit_saveResponseFileCallBack2(client.get(), pathText.c_str(), progressAdapter, &progress)) return true;
  reportFailure(callback, client.get());
  return false;
}

}  // namespace shelf
