// Request log lines with masked secrets; see request_log.h.
#include "request_log.h"

#include <algorithm>
#include <cctype>

#include "storesim/xml_text.h"

namespace lumeno::storesim {

// Turns each request's entry into one line of JSON and appends it to a file or standard error,
// masking the values of secret parameters by name. Three names must match in full, ignoring case;
// "password", "passwd" and "key" count anywhere in the name.
bool isSecretParameter(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static constexpr std::string_view kSecretNames[] = {"member_num", "user_num", "order_num"};
  for (const auto secret : kSecretNames) {
    if (lower == secret) return true;
  }
  return lower.find("password") != std::string::npos || lower.find("passwd") != std::string::npos ||
         lower.find("key") != std::string::npos;
}

RequestLog::RequestLog(const std::filesystem::path& file) {
  if (file.empty()) {
    out_ = stderr;
    return;
  }
  out_ = std::fopen(file.c_str(), "a");
  // Standard error is never owned, so the destructor closes only a file opened here.
  ownsFile_ = out_ != nullptr;
}

RequestLog::~RequestLog() {
  if (ownsFile_) std::fclose(out_);
}

void RequestLog::write(const LogEntry& entry) {
  Json line;
  line["method"] = entry.method;
  line["path"] = entry.path;
  line["route"] = entry.route;
  Json params = Json::object();
  if (entry.params) {
    for (const auto& [name, value] : *entry.params) {
      // A JSON object holds each name once, so of a repeated parameter the last value is kept.
      params[name] = isSecretParameter(name) ? std::string("***") : value;
    }
  }
  line["params"] = std::move(params);
  line["status"] = entry.status;
  line["faults"] = entry.faults;
  line["client_port"] = entry.clientPort;
  // Bytes that are not UTF-8 (a client's broken encoding) are replaced, not
  // allowed to stop the log.
  const std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // The line is built before the lock is taken; the lock keeps lines of concurrent requests from
  // mixing, and the flush lets a reader see each line at once.
  std::lock_guard lock(mutex_);
  if (!out_) return;
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
}

}  // namespace lumeno::storesim
