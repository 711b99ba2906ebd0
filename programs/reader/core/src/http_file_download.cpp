// The download dialog's transfer of http_file_download.h, over the HTTP
// client's transfer layer (wire rules, cancel) and its part-file writer.
#include "reader/http_file_download.h"

#include "platform/text.h"
#include "reader/download_texts.h"
#include "webbit/cancel_signal.h"
#include "webbit/error_codes.h"
#include "webbit/http_transfer.h"
#include "webbit/part_file.h"
#include "webbit/response_head.h"
#include "webbit/webbit.h"

namespace Qorin {
namespace {

namespace webbit = lumeno::webbit;

bool isWebAddress(std::u16string_view address) {
  return lumeno::startsWithIgnoreCase(address, u"http://") || lumeno::startsWithIgnoreCase(address, u"https://");
}

// The body length the head declares; -1 when it declares none (a chunked
// body, or one that ends when the server closes).
int64_t declaredLength(std::string_view head) {
  if (!webbit::headerValue(head, "Content-Length")) return -1;
  return webbit::parseContentLength(head);
}

}  // namespace

std::u16string WithScheme(std::u16string_view url) {
  if (url.find(u"://") != std::u16string_view::npos) return std::u16string(url);
  return u"http://" + std::u16string(url);
}

std::u16string HostOfUrl(std::u16string_view url) {
  size_t start = url.find(u"://");
  start = start == std::u16string_view::npos ? 0 : start + 3;
  size_t end = url.find_first_of(u"/?#", start);
  std::u16string_view authority = url.substr(start, end == std::u16string_view::npos ? url.npos : end - start);
  if (size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) authority.remove_prefix(at + 1);
  return std::u16string(authority);
}

DownloadResult HttpFileDownload::Run(const std::u16string& url, const std::filesystem::path& target,
                                     const std::u16string& user, const std::u16string& password,
                                     const DownloadEvents& events) {
  auto report = [&events](int32_t id, const std::u16string& argument) {
    if (events.status) events.status(id, argument);
  };
  const std::u16string address = WithScheme(url);

  // Removes the part file, and so any partial body, unless committed.
  webbit::PartFile file(target);
  if (!file.open()) {
    return {DownloadResult::kFailed, kTextOpenFailed, int32_t(webbit::errorCodeForErrno(file.error()))};
  }
  if (!isWebAddress(address)) {
    return {DownloadResult::kFailed, kTextConnectFailed, QUVOWEBBIT_ERROR_INVALID_URL};
  }
  if (Cancelled()) return {DownloadResult::kCancelled};

  webbit::HttpTransfer transfer(cancel_.get());
  transfer.setRedirectReport(
      [&report](std::string_view location) { report(kTextRedirecting, lumeno::utf8ToUtf16(location)); });
  webbit::HttpTransfer::Request request;
  request.url = lumeno::utf16ToUtf8(address);
  request.userAgent = "Lumeno";
  request.userName = lumeno::utf16ToUtf8(user);
  request.password = lumeno::utf16ToUtf8(password);

  report(kTextResolving, HostOfUrl(address));
  if (!transfer.begin(request)) {
    if (Cancelled()) return {DownloadResult::kCancelled};
    const uint32_t error = transfer.errorCode();
    // A head that never became a valid status line.
    if (error == QUVOWEBBIT_ERROR_INVALID_SERVER_RESPONSE) return {DownloadResult::kFailed, kTextNoResponse, 0};
    return {DownloadResult::kFailed, kTextConnectFailed, int32_t(error)};
  }
  const int32_t status = webbit::parseStatus(transfer.head());
  // The refusal's body is dropped with the transfer; the caller asks for a
  // name and password and runs again.
  if (status == 401 || status == 407) return {DownloadResult::kAuthenticationRequired};
  if (status != 200) return {DownloadResult::kFailed, kTextBadResponse, status};

  const int64_t total = declaredLength(transfer.head());
  report(kTextFileInformation, u"");
  int64_t amount = 0;
  bool writeFailed = false;
  const auto end = transfer.streamBody([&](std::span<const char> piece) {
    if (Cancelled()) return false;
    if (amount == 0) report(kTextRetrieving, u"");
    if (!file.write(piece)) {
      writeFailed = true;
      return false;
    }
    amount += int64_t(piece.size());
    if (events.progress) events.progress(amount, total);
    return true;
  });
  if (Cancelled()) return {DownloadResult::kCancelled};
  if (writeFailed) {
    return {DownloadResult::kFailed, kTextDownloadFailed, int32_t(webbit::errorCodeForErrno(file.error()))};
  }
  if (end != webbit::HttpTransfer::StreamEnd::Complete) {
    return {DownloadResult::kFailed, kTextDownloadFailed, int32_t(transfer.errorCode())};
  }
  // A body cut short of its declared length is never the file.
  if (total >= 0 && amount != total) {
    return {DownloadResult::kFailed, kTextDownloadFailed, QUVOWEBBIT_ERROR_CONNECTION_ERROR};
  }
  if (!file.commit()) {
    return {DownloadResult::kFailed, kTextDownloadFailed, int32_t(webbit::errorCodeForErrno(file.error()))};
  }
  return {DownloadResult::kComplete};
}

HttpFileDownload::HttpFileDownload() : cancel_(std::make_unique<webbit::CancelSignal>()) {
  // Made on the window's thread before the transfer's worker starts: the
  // network library's set-up is not safe beside other threads.
  webbit::setUpTransfers();
}

HttpFileDownload::~HttpFileDownload() = default;

void HttpFileDownload::Cancel() { cancel_->raise(); }

bool HttpFileDownload::Cancelled() const { return cancel_->raised(); }

}  // namespace Qorin
