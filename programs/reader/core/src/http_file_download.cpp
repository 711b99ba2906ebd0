// The libcurl transfer of http_file_download.h.
#include "reader/http_file_download.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/text.h"
#include "reader/download_texts.h"

namespace Qorin {
namespace {

struct Transfer {
  HttpFileDownload* owner = nullptr;
  const DownloadEvents* events = nullptr;
  CURL* easy = nullptr;
  std::FILE* file = nullptr;
  long status = 0;
  bool statusSeen = false;
  int64_t amount = 0;
  int64_t total = -1;
  bool retrieving = false;
  int writeError = 0;

  void report(int32_t id, const std::u16string& argument) const {
    if (events->status) events->status(id, argument);
  }
};

size_t onHeader(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    size_t space = line.find(' ');
    transfer.status = space == std::string_view::npos ? 0 : std::strtol(line.data() + space + 1, nullptr, 10);
    transfer.statusSeen = true;
    transfer.total = -1;
  } else if (transfer.status / 100 == 3 && lumeno::startsWithIgnoreCase(lumeno::utf8ToUtf16(line), u"location:")) {
    std::u16string location(lumeno::trim(lumeno::utf8ToUtf16(line.substr(9))));
    transfer.report(kTextRedirecting, location);
  } else if ((line == "\r\n" || line == "\n") && transfer.status == 200) {
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    transfer.total = length;
    transfer.report(kTextFileInformation, u"");
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<Transfer*>(context);
  size_t bytes = size * count;
  // The body of a refusal (an error page, an authentication request) is
  // read and dropped; only a 200 body is the file.
  if (transfer.status != 200) return bytes;
  if (transfer.owner->Cancelled()) return 0;
  if (!transfer.retrieving) {
    transfer.retrieving = true;
    transfer.report(kTextRetrieving, u"");
  }
  if (std::fwrite(data, 1, bytes, transfer.file) != bytes) {
    transfer.writeError = errno ? errno : EIO;
    return 0;
  }
  transfer.amount += int64_t(bytes);
  if (transfer.events->progress) transfer.events->progress(transfer.amount, transfer.total);
  return bytes;
}

// libcurl calls this at least about once a second while a transfer waits,
// which is what lets a cancel end a silent transfer promptly.
int onTick(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->owner->Cancelled() ? 1 : 0;
}

bool isConnectFailure(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: case CURLE_URL_MALFORMAT: case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: case CURLE_COULDNT_CONNECT: case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: case CURLE_SSL_CACERT_BADFILE: case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_SEND_ERROR:
      return true;
    default:
      return false;
  }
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
  std::string address = lumeno::utf16ToUtf8(WithScheme(url));
  std::filesystem::path partPath = target;
  partPath += ".part";
  auto result = [&](DownloadResult::Outcome outcome, int32_t textId = 0, int32_t code = 0) {
    std::error_code ignored;
    std::filesystem::remove(partPath, ignored);
    return DownloadResult{outcome, textId, code};
  };

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partPath.c_str(), "wb"), &std::fclose);
  if (!file) return result(DownloadResult::kFailed, kTextOpenFailed, errno);
  std::unique_ptr<CURL, void (*)(CURL*)> easy(curl_easy_init(), &curl_easy_cleanup);
  if (!easy) return result(DownloadResult::kFailed, kTextStartFailed, 0);
  if (cancel_) return result(DownloadResult::kCancelled);

  Transfer transfer;
  transfer.owner = this;
  transfer.events = &events;
  transfer.easy = easy.get();
  transfer.file = file.get();
  CURL* handle = easy.get();
  bool secure = lumeno::startsWithIgnoreCase(lumeno::utf8ToUtf16(address), u"https:");
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 30L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* caFile = std::getenv("LUMENO_CA_FILE"); caFile && *caFile) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, caFile);
  }
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "Lumeno");
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &onBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &onTick);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  std::string userName = lumeno::utf16ToUtf8(user), secret = lumeno::utf16ToUtf8(password);
  if (!user.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERNAME, userName.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, secret.c_str());
  }

  transfer.report(kTextResolving, HostOfUrl(lumeno::utf8ToUtf16(address)));
  CURLcode code = curl_easy_perform(handle);
  if (cancel_) return result(DownloadResult::kCancelled);
  if (transfer.writeError) return result(DownloadResult::kFailed, kTextDownloadFailed, transfer.writeError);
  if (code != CURLE_OK) {
    if (!transfer.statusSeen || isConnectFailure(code)) {
      return result(DownloadResult::kFailed, kTextConnectFailed, int32_t(code));
    }
    return result(DownloadResult::kFailed, kTextDownloadFailed, int32_t(code));
  }
  if (!transfer.statusSeen) return result(DownloadResult::kFailed, kTextNoResponse);
  if (transfer.status == 401 || transfer.status == 407) return result(DownloadResult::kAuthenticationRequired);
  if (transfer.status != 200) return result(DownloadResult::kFailed, kTextBadResponse, int32_t(transfer.status));
  if (transfer.total >= 0 && transfer.amount != transfer.total) {
    return result(DownloadResult::kFailed, kTextDownloadFailed, int32_t(CURLE_PARTIAL_FILE));
  }
  if (std::fflush(file.get()) != 0 || std::fclose(file.release()) != 0) {
    return result(DownloadResult::kFailed, kTextDownloadFailed, errno);
  }
  std::error_code error;
  std::filesystem::rename(partPath, target, error);
  if (error) return result(DownloadResult::kFailed, kTextDownloadFailed, error.value());
  return DownloadResult{DownloadResult::kComplete, 0, 0};
}

}  // namespace Qorin
