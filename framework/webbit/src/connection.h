// QuvoWebbitConnection: the object behind a client handle.  It keeps the
// cracked URL and the request parameters, sends the request through an
// HttpTransfer, reads and classifies the response head, keeps a text body
// decoded, and saves a body to a file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "webbit/http_transfer.h"
#include "webbit/response_head.h"
#include "webbit/webbit.h"

namespace lumeno::webbit {

class QuvoWebbitConnection {
 public:
  QuvoWebbitConnection(std::u16string_view url, std::u16string_view charset, int isPost);

  // Behind QuvoWebbit_setParam: false once connected.
  bool setParam(std::u16string_view key, std::u16string_view value);
  // Behind QuvoWebbit_connect.
  bool open();
  // Behind QuvoWebbit_request.
  bool request(std::u16string_view pathAndQuery, int isPost);
  // Behind QuvoWebbit_close.
  void close();
  // Behind QuvoWebbit_cancel: the one operation another thread may call.
  void cancel() { cancel_->raise(); }

  bool connected() const { return connected_; }
  uint32_t errorCode() const { return errorCode_; }
  QuvoWebbitResponseType responseType() const { return responseType_; }
  int32_t responseSize() const { return responseSize_; }
  int32_t contentLength() const { return clamped(contentLength_); }
  int32_t status() const { return status_; }
  int32_t retryAfter() const { return parseRetryAfter(rawHeaders_); }
  // The decoded body when the response is usable text.
  const std::u16string* responseText() const;

  bool saveToFile(std::u16string_view path, QuvoWebbitProgressCallback progress);
  bool saveToFileWithContext(std::u16string_view path, QuvoWebbitProgressCallback2 progress, void* context);

 private:
  struct Parameter {
    std::u16string value;
    // Parameters parsed from a URL's own query were encoded by the caller;
    // their "%XX" escapes pass the encoding unchanged.
    bool fromUrlQuery = false;
  };

  static int32_t clamped(int64_t length);

  void crackUrl();
  void parseQuery(std::u16string_view query);
  void addParameter(std::u16string key, std::u16string value, bool fromUrlQuery);
  std::u16string buildParameters() const;
  std::string requestUrl(const std::u16string& objectName) const;
  bool sendRequest(int isPost);
  void resetResponse();

  bool readResponse();

  // The shared part of both saves: `step` is told each written piece, and
  // answers false to cancel.  `finish` runs once the file is in place.
  bool saveBody(std::u16string_view path, const std::function<bool(int32_t written)>& step,
                const std::function<void(int64_t total)>& finish);
  bool saveText(std::u16string_view path, const std::function<void(int32_t written)>& report);

  bool urlValid_ = false;
  bool connected_ = false;
  std::u16string url_;
  std::u16string charset_;
  std::u16string scheme_;
  std::u16string host_;
  uint16_t port_ = 0;
  int isPost_ = 0;
  std::u16string path_;
  std::u16string query_;
  // Ordered by UTF-16 units, as std::u16string compares.
  std::map<std::u16string, Parameter> parameters_;

  std::string rawHeaders_;
  std::string bodyBytes_;
  std::u16string bodyText_;
  QuvoWebbitResponseType responseType_ = QuvoWebbitResponseNone;
  int32_t status_ = 0;
  std::u16string responseCharset_;
  DecodeMode decodeMode_ = DecodeMode::Oem;
  int64_t contentLength_ = 0;  // -1 chunked, 0 absent
  int32_t responseSize_ = 0;
  bool responseReady_ = false;  // the last send answered true

  // Made with the connection and never replaced, so a cancelling thread
  // never meets a half-made one.
  std::unique_ptr<CancelSignal> cancel_ = std::make_unique<CancelSignal>();
  std::unique_ptr<HttpTransfer> transfer_;  // made by open, dropped by close
  uint32_t errorCode_ = 0;
};

}  // namespace lumeno::webbit
