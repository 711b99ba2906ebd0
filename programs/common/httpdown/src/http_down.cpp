// CHttpDown's request and its two ways of taking the body: see http_down.h.
//
// The body is always read to its end and held against the Content-Length:
// a reply cut short is a failure, never a truncated text or file reported
// as success.  "No Content-Length" and "Content-Length: 0" are different
// replies and are kept apart (the first is read until the server ends it,
// the second has nothing to save).
#include "httpdown/http_down.h"

#include <algorithm>
#include <optional>

#include "http_down_internal.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "webbit/cancel_signal.h"
#include "webbit/http_transfer.h"
#include "webbit/part_file.h"
#include "webbit/response_head.h"

namespace lumeno {
namespace {

// A Content-Length value: decimal digits only, within what a file can hold.
std::optional<int64_t> parseLength(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t length = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    length = length * 10 + (c - '0');
  }
  return length;
}

bool isChunked(std::string_view head) {
  const auto encoding = webbit::headerValue(head, "Transfer-Encoding");
  return encoding && asciiLowered(*encoding).find("chunked") != std::string::npos;
}

}  // namespace

CHttpDown::CHttpDown(std::u16string_view url) : url(url), cancel(std::make_unique<webbit::CancelSignal>()) {}

CHttpDown::~CHttpDown() { Close(); }

void CHttpDown::Close() {
  contentLength = 0;
  opened = false;
  transfer.reset();
}

bool CHttpDown::Open() {
  Close();
  status = 0;
  std::u16string address(trim(url));
  if (address.empty()) return false;
  if (!startsWithIgnoreCase(address, u"http://") && !startsWithIgnoreCase(address, u"https://")) {
    address.insert(0, u"http://");
  }
  if (!ParseUrl(address, parts)) return false;

  if (cancel->raised()) return false;
  transfer = std::make_unique<webbit::HttpTransfer>(cancel.get());
  webbit::HttpTransfer::Request request;
  request.url = requestUrl(parts);
  request.userAgent = "CHttpDown/1.0";
  if (!transfer->begin(request)) return false;
  opened = readHead();
  return opened;
}

bool CHttpDown::readHead() {
  const std::string& head = transfer->head();
  status = webbit::parseStatus(head);
  if (status != 200) return false;
  const auto type = webbit::headerValue(head, "Content-Type");
  contentType = type ? utf8ToUtf16(*type) : std::u16string();
  const auto length = webbit::headerValue(head, "Content-Length");
  noLength = !length || isChunked(head);
  if (noLength) return true;
  const std::optional<int64_t> value = parseLength(*length);
  if (!value) return false;  // a length we cannot read: the body cannot be checked
  contentLength = *value;
  return true;
}

std::u16string CHttpDown::ReadText() {
  if (!opened) return {};
  opened = false;
  if (!noLength && contentLength == 0) return {};
  std::string body;
  if (!transfer->readBody(body)) return {};
  if (!noLength && int64_t(body.size()) != contentLength) return {};
  // Text ends at a zero byte, as it did for the callers' C strings.
  body.resize(std::min(body.find('\0'), body.size()));
  return utf8ToUtf16(body);
}

bool CHttpDown::SaveToFile(std::u16string_view path, HttpDownProgress progress, void* user) {
  if (!opened) return false;
  opened = false;
  if ((!noLength && contentLength == 0) || path.empty()) return false;
  webbit::PartFile file(toNativePath(path));
  if (!file.open()) return false;
  int64_t written = 0;
  bool stopped = false;
  const auto end = transfer->streamBody([&](std::span<const char> piece) {
    if (!file.write(piece)) return false;
    written += int64_t(piece.size());
    stopped = progress && !progress(user, contentLength, written);
    return !stopped;
  });
  if (stopped || end != webbit::HttpTransfer::StreamEnd::Complete) return false;
  if (!noLength && written != contentLength) return false;
  return file.commit();
}

void CHttpDown::Cancel() { cancel->raise(); }

}  // namespace lumeno
