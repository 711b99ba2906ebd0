// The update libraries' HTTP client: one connection to one server, GET
// requests only, the manifest read as text and update files saved to disk.
// It runs over the same libcurl transfer as the Webbit client (HTTP/1.1,
// verified TLS, time-outs), takes only 2xx replies as answers, and writes a
// saved file beside its name as "<name>.part" until the whole body arrived,
// so a failed download never leaves a partial file under the final name.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace lumeno::webbit {
class HttpTransfer;
}

namespace lumeno::update {

// Called with (total, bytes written in this step); total is the reply's
// Content-Length, -1 for a chunked reply and 0 when it gives none.  Its
// answer is not looked at: a caller stops a transfer through the client's
// stop flag.
using UpdateProgressCallback = int32_t (*)(int32_t total, int32_t bytesThisStep);

enum class UpdateNetResponseType : int32_t { None = 0, Text = 1, Other = 2 };

class UpdateNetClient {
 public:
  explicit UpdateNetClient(std::u16string url);
  ~UpdateNetClient();
  UpdateNetClient(const UpdateNetClient&) = delete;
  UpdateNetClient& operator=(const UpdateNetClient&) = delete;

  // Sends a GET of the URL's own path and query; true when a 2xx reply with
  // a Content-Type arrived.  A second call on a connected client does nothing
  // and answers true.
  bool connect();
  // A new GET of `pathAndQuery` over the same connection; true as connect.
  bool request(std::u16string_view pathAndQuery);

  int64_t getResponseSize() const { return responseSize; }
  // The decoded text of a text reply; empty for any other.
  const std::u16string& responseText() const { return text; }
  // The bytes of the body as received: a text reply's are kept, any other
  // is read now (at most `limit` bytes; false when it is longer or fails).
  bool readResponseBytes(std::string& bytes, size_t limit);
  // Writes the body to `file` through "<file>.part"; true when all of it
  // arrived, it is at most `maxBytes` long, and the file is in place.  A
  // longer reply is refused as soon as that shows (its length, or the byte
  // past the limit), so a server cannot fill the disk.
  bool saveResponseFile(const std::filesystem::path& file, UpdateProgressCallback progress, int64_t maxBytes);
  // The requests and saves that follow end as failed once `*stop` is true,
  // also while they wait for a byte; null never stops.
  void setStopFlag(const std::atomic<bool>* stop) { stopFlag = stop; }

  bool isUrlValid() const { return urlValid; }
  bool isSecure() const { return secure; }
  // "scheme://host[:port]" as given.
  const std::u16string& server() const { return site; }
  UpdateNetResponseType responseType() const { return type; }

 private:
  bool sendGet();
  void clearResponse();

  bool urlValid = false;
  bool connected = false;
  bool secure = false;
  std::u16string url;
  std::u16string site;
  std::u16string path;
  std::map<std::u16string, std::u16string> parameters;
  std::string body;
  std::u16string text;
  UpdateNetResponseType type = UpdateNetResponseType::None;
  int64_t contentLength = 0;
  int64_t responseSize = 0;
  std::unique_ptr<webbit::HttpTransfer> transfer;
  const std::atomic<bool>* stopFlag = nullptr;
};

// The parameters of a query text: split at "&", empty pieces and pieces
// without "=" skipped, the first value of a repeated key kept.
std::map<std::u16string, std::u16string> parseQueryParameters(std::u16string_view query);
// "k=v&k2=v2" in key order, keys and values percent-encoded in UTF-8 (an
// existing "%XX" left as it is, since it came from the URL's own query).
std::u16string buildQueryText(const std::map<std::u16string, std::u16string>& parameters);

}  // namespace lumeno::update
