// The loopback test server; see loopback_server.h.
#include "testing/loopback_server.h"

#include <chrono>
#include <cstdlib>

#include "platform/text.h"

namespace lumeno::testing {

bool RecordedRequest::hasHeader(std::string_view name) const { return headers.count(std::string(name)) > 0; }

std::string RecordedRequest::header(std::string_view name) const {
  const auto found = headers.find(std::string(name));
  return found == headers.end() ? std::string() : found->second;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}

LoopbackServer::LoopbackServer(const TestCertificate& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificateFile.c_str(),
                                                   certificate.privateKeyFile.c_str())),
      scheme_("https") {
  if (!server_->is_valid()) std::abort();
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::start() {
  if (!listen(0)) std::abort();
}

bool LoopbackServer::listen(int port) {
  // A reply goes out in several writes (head, then body pieces); without
  // TCP_NODELAY the second waits for the client's delayed acknowledgement,
  // about 40 ms on every request of a kept-alive connection.
  server_->set_tcp_nodelay(true);
  // Recorded after the handler ran and before the response head is written,
  // so a client that has seen the head can rely on the record.
  server_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard lock(mutex_);
    requests_.push_back({request.method, request.target, request.version, request.headers, request.body});
  });
  if (port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else {
    port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
  }
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket already listens; waiting for the accept loop makes a later
  // stop() reliable.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void LoopbackServer::stop() {
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string LoopbackServer::url(std::string_view pathAndQuery) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

std::u16string LoopbackServer::url16(std::string_view pathAndQuery) const { return utf8ToUtf16(url(pathAndQuery)); }

std::vector<RecordedRequest> LoopbackServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t LoopbackServer::requestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

}  // namespace lumeno::testing
