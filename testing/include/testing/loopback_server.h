// An HTTP or HTTPS server on 127.0.0.1 for tests, on cpp-httplib.
//
// A test registers its routes on routes(), calls start(), and points the
// code under test at url("/path").  The server runs on its own threads,
// records every request it answers (method, target, headers, body) before
// the response head goes out, and stops when the object goes.  The store
// simulator and the update tests reuse it.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lumeno::testing {

// A self-signed certificate for "127.0.0.1" and "localhost", made at run
// time, with its private key; both PEM files.
struct TestCertificate {
  std::filesystem::path certificateFile;
  std::filesystem::path privateKeyFile;
};

// Writes a new key and certificate into `folder` (which must exist) under
// names starting with `name`.
TestCertificate makeTestCertificate(const std::filesystem::path& folder, std::string_view name = "loopback");

struct RecordedRequest {
  std::string method;
  std::string target;   // as on the request line: path and query
  std::string version;  // "HTTP/1.1"
  httplib::Headers headers;
  std::string body;

  bool hasHeader(std::string_view name) const;
  // The first value of the header (name compared without regard to case); empty when absent.
  std::string header(std::string_view name) const;
};

class LoopbackServer {
 public:
  LoopbackServer();
  explicit LoopbackServer(const TestCertificate& certificate);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Register handlers here before start().
  httplib::Server& routes() { return *server_; }
  // Binds a free port on 127.0.0.1 and serves until stop() or destruction.
  void start();
  // Binds `port` on 127.0.0.1 (0: a free one) and serves; false when the
  // port cannot be bound.
  bool listen(int port);
  void stop();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" (or https) followed by pathAndQuery.
  std::string url(std::string_view pathAndQuery) const;
  std::u16string url16(std::string_view pathAndQuery) const;

  std::vector<RecordedRequest> requests() const;
  size_t requestCount() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace lumeno::testing
