// The simulator's request log: one JSON object per line for every request
// it answers (method, path, route, decoded parameters, status, the faults
// applied, and the client's port, which tells connections apart), written as the reply leaves so tests can assert on
// it. Secrets never reach the file: passwords, member, user and order numbers and keys are written as "***".
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

namespace lumeno::storesim {

// Whether a parameter of this name carries a secret.
bool isSecretParameter(std::string_view name);

struct LogEntry {
  std::string method;
  std::string path;
  std::string route;
  const httplib::Params* params = nullptr;
  int status = 0;
  std::vector<std::string> faults;
  int clientPort = 0;
};

class RequestLog {
 public:
  // Appends to `file`; with an empty path the lines go to standard error.
  explicit RequestLog(const std::filesystem::path& file);
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  bool isOpen() const { return out_ != nullptr; }
  void write(const LogEntry& entry);

 private:
  std::mutex mutex_;
  std::FILE* out_ = nullptr;
  bool ownsFile_ = false;
};

}  // namespace lumeno::storesim
