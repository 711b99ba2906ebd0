// The simulator's dispatcher: routes, fault switches, streaming and the
// control routes; see simulator.h.
#include "simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace lumeno::storesim {
namespace {

// The most that one send() call passes on, and so the most of a file that a reply holds in memory
// at a time.
constexpr size_t kChunkBytes = 256 * 1024;

// The bytes a reply sends, read piece by piece: a text body or a file that
// stays on disk.
class BodySource {
 public:
  // file_ stays closed for a text body; send() tells the two kinds apart by that alone.
  explicit BodySource(std::string body) : body_(std::move(body)), size_(body_.size()) {}
  explicit BodySource(const std::filesystem::path& file) : file_(file, std::ios::binary) {
    std::error_code error;
    // On failure file_size() returns the largest value its type holds, so the next line has to
    // reset the size. A file that cannot be opened or measured is then sent as an empty body.
    size_ = std::filesystem::file_size(file, error);
    if (error || !file_) size_ = 0;
  }
  size_t size() const { return size_; }
  // Sends up to `length` bytes from `offset`; false when the file fails.
  bool send(size_t offset, size_t length, httplib::DataSink& sink) {
    // The inner min keeps the unsigned subtraction from wrapping when offset lies past the end.
    // With 300000 bytes, a call at offset 0 sends 262144 and the next, at 262144, sends the
    // remaining 37856.
    length = std::min({length, kChunkBytes, size_ - std::min(offset, size_)});
    if (length == 0) return true;
    if (file_.is_open()) {
      buffer_.resize(length);
      file_.seekg(std::streamoff(offset));
      if (!file_.read(buffer_.data(), std::streamsize(length))) return false;
      return sink.write(buffer_.data(), length);
    }
    return sink.write(body_.data() + offset, length);
  }

 private:
  std::string body_;
  std::ifstream file_;
  std::vector<char> buffer_;
  size_t size_ = 0;
};

// The first setting of the kind wins. Without one, *value is left alone, so the caller's initial
// value serves as the default.
bool has(const std::vector<FaultSetting>& faults, Fault fault, long* value = nullptr) {
  for (const auto& setting : faults) {
    if (setting.fault != fault) continue;
    if (value) *value = setting.value;
    return true;
  }
  return false;
}

// ErrorForm::None must be handled by the caller, as serve() does; here it would fall through to
// the plain error row. The Lumeno form carries its message percent-encoded inside an attribute,
// the other two as plain UTF-8 text.
std::string errorBody(ErrorForm form) {
  if (form == ErrorForm::Lumeno) {
    return std::string(kXmlDeclaration) +
           "<lumeno><download url=\"\"/><error num=\"-1\" "
           "message=\"%EC%9E%A0%EC%8B%9C%20%ED%9B%84%20%EB%8B%A4%EC%8B%9C%20%EC%8B%9C%EB%8F%84%ED%95%B4%20"
           "%EC%A3%BC%EC%84%B8%EC%9A%94.\"/><user id=\"\"/></lumeno>";
  }
  if (form == ErrorForm::RootElements) {
    return std::string(kXmlDeclaration) +
           "<root><error_num>-1</error_num><error_message>잠시 후 다시 시도해 주세요.</error_message></root>";
  }
  return errorRow("-1", "잠시 후 다시 시도해 주세요.");
}

}  // namespace

// The parameter has been moved from once options_ is set, so the later fields read options_
// instead. That works because the class declares options_ before them.
StoreSimulator::StoreSimulator(SimulatorOptions options)
    : options_(std::move(options)), state_(options_.fixtures), table_(allRoutes()), log_(options_.logFile) {
  if (!log_.isOpen()) throw std::runtime_error("cannot write the request log " + options_.logFile.string());
  for (const auto& setting : options_.faults) faults_.set(setting);
  if (options_.tls) {
    std::filesystem::path folder = options_.certificateFolder;
    std::error_code error;
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
      throw std::runtime_error("the certificate folder " + folder.string() + " does not exist");
    if (folder.empty()) {
      // mkdtemp() overwrites the X's in place, so it needs a writable string, which then holds the
      // real folder name. Only a folder made here is noted in ownCertificateFolder_, so the
      // destructor leaves a folder given by the caller in place.
      std::string pattern = (std::filesystem::temp_directory_path() / "storesim-XXXXXX").string();
      if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the certificate");
      folder = ownCertificateFolder_ = pattern;
    }
    certificate_ = testing::makeTestCertificate(folder, "storesim");
    secureServer_ = std::make_unique<testing::LoopbackServer>(certificate_);
    registerRoutes(*secureServer_, "https");
  }
  server_ = std::make_unique<testing::LoopbackServer>();
  registerRoutes(*server_, "http");
}

StoreSimulator::~StoreSimulator() {
  stop();
  if (!ownCertificateFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(ownCertificateFolder_, ignored);
  }
}

// The front is given the ports of both servers, so they must be listening before it is made. Port
// 0 lets each take a free one.
bool StoreSimulator::start() {
  if (!secureServer_) return server_->listen(options_.port);
  // With TLS both servers listen privately and the front takes the port.
  if (!server_->listen(0) || !secureServer_->listen(0)) return false;
  front_ = std::make_unique<ProtocolFront>(server_->port(), secureServer_->port());
  return front_->start(options_.port);
}

// Sleeping handlers are woken before the servers are stopped; otherwise a stalled reply could
// sleep on for its full two minutes. Setting the flag under the mutex keeps a pause that is just
// about to sleep from missing the wake-up. Nothing sets stopping_ back, so later pauses return at
// once.
void StoreSimulator::stop() {
  {
    std::lock_guard lock(pauseMutex_);
    stopping_ = true;
  }
  pauseWake_.notify_all();
  if (front_) front_->stop();
  if (secureServer_) secureServer_->stop();
  server_->stop();
}

// Ask after start(): with TLS the front does not exist before that, and the number would be the
// plain server's.
int StoreSimulator::port() const { return front_ ? front_->port() : server_->port(); }

std::string StoreSimulator::address() const {
  return std::string(secureServer_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port());
}

// The wait releases the mutex, so several requests can pause side by side. The caller is not told
// whether time ran out or the simulator stopped, and has to check stopping_ itself if that
// matters.
void StoreSimulator::pause(long milliseconds) {
  std::unique_lock lock(pauseMutex_);
  pauseWake_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

// cpp-httplib takes the first pattern that matches, in order of registration. The control routes
// therefore come first, out of reach of fault switches, and the catch-all patterns last.
void StoreSimulator::registerRoutes(testing::LoopbackServer& server, const std::string& scheme) {
  auto& http = server.routes();
  http.Get("/_storesim/(.*)",
           [this](const httplib::Request& request, httplib::Response& response) { serveControl(request, response); });
  http.Post("/_storesim/(.*)",
            [this](const httplib::Request& request, httplib::Response& response) { serveControl(request, response); });
  for (const auto& route : table_.routes()) {
    // The handler keeps a reference into table_, so the table must not change after registration.
    // The scheme is copied, because the parameter may be a temporary that is gone when a request
    // arrives.
    auto handler = [this, &route, scheme](const httplib::Request& request, httplib::Response& response) {
      serve(route, scheme, request, response);
    };
    if (route.method == "POST") {
      http.Post(route.pattern, handler);
    } else {
      http.Get(route.pattern, handler);
    }
  }
  // Anything else is logged and answered as the store's web server would.
  static const Route unknown{"unknown", "", "", ErrorForm::None,
                             [](const RouteRequest&, StoreState&) { return notFoundReply(); }};
  auto fallback = [this, scheme](const httplib::Request& request, httplib::Response& response) {
    serve(unknown, scheme, request, response);
  };
  http.Get(".*", fallback);
  http.Post(".*", fallback);
}

// The switches are taken once, and each later step consults that same list. First comes the delay,
// then the choice of a reply, changes to its body or file, the way it is sent, and last the
// headers and the log entry.
void StoreSimulator::serve(const Route& route, const std::string& scheme, const httplib::Request& request,
                           httplib::Response& response) {
  const auto faults = faults_.take(route.name, request.path);
  long milliseconds = 0;
  if (has(faults, Fault::Delay, &milliseconds)) pause(milliseconds);

  const std::string host = request.get_header_value("Host");
  RouteRequest routeRequest{request, scheme + "://" + (host.empty() ? "127.0.0.1:" + std::to_string(port()) : host)};

  Reply reply;
  // The first switch that matches decides, so NotFound beats ServerError when both are set. The
  // route's handler runs only when none of these is set.
  if (has(faults, Fault::NotFound)) {
    reply = notFoundReply();
  } else if (has(faults, Fault::ServerError)) {
    reply = htmlReply(500, "<html><body><h1>500 Internal Server Error</h1></body></html>");
  } else if (has(faults, Fault::TooManyRequests)) {
    reply = htmlReply(429, "<html><body><h1>429 Too Many Requests</h1></body></html>");
  } else if (has(faults, Fault::RequestTimeout)) {
    reply = htmlReply(408, "<html><body><h1>408 Request Timeout</h1></body></html>");
  } else if (has(faults, Fault::HtmlPage)) {
    reply = htmlReply(200, "<html><head><title>점검 중</title></head><body><p>서비스 점검 중입니다.</p></body></html>");
  } else if (has(faults, Fault::ErrorRow)) {
    // A route with ErrorForm::None has no error document of its own, so it answers with a bare 500
    // page.
    reply = route.errorForm == ErrorForm::None ? htmlReply(500, "<html><body>error</body></html>")
                                               : xmlReply(errorBody(route.errorForm));
  } else {
    try {
      reply = route.handler(routeRequest, state_);
    } catch (const std::exception& error) {
      reply = htmlReply(500, std::string("<html><body>") + escapeXml(error.what()) + "</body></html>");
    }
  }
  // Fixture texts name the simulator's own addresses as "{server}"; the
  // client's view of the address is known only now.
  reply.body = withServerAddress(std::move(reply.body), routeRequest.baseUrl);
  // Row and preview changes work on the text body, so they have no effect on a reply that names a
  // file. A ManyRows value of 0 means 100000 rows.
  long rows = 0;
  if (has(faults, Fault::ManyRows, &rows))
    reply.body = withRowsRepeated(std::move(reply.body), rows > 0 ? rows : 100000);
  long previews = 0;
  if (has(faults, Fault::ForeignPreview, &previews)) reply.body = withForeignPreviews(std::move(reply.body), previews);
  // The status and content type stay those of the first reply; only the bytes change. A text reply
  // is swapped too, and with no other book the reply stays as it was.
  if (has(faults, Fault::WrongBody)) {
    const auto other = otherBookFile(reply.file);
    if (!other.empty()) {
      reply.file = other;
      reply.body.clear();
    }
  }

  response.status = reply.status;
  // The providers below run after serve() has returned, so they share ownership of the source. A
  // std::function must also be copyable, which a BodySource with its file stream is not.
  auto source = reply.file.empty() ? std::make_shared<BodySource>(std::move(reply.body))
                                   : std::make_shared<BodySource>(reply.file);
  const size_t size = source->size();
  long stallMilliseconds = 0;
  const bool stall = has(faults, Fault::Stall, &stallMilliseconds);
  const bool cut = has(faults, Fault::Cut);
  if (stall && stallMilliseconds == 0) stallMilliseconds = 120000;
  const size_t half = size / 2;
  long endlessMilliseconds = 0;
  // Endless comes before Chunked, and either one leaves Stall and Cut without effect, as only the
  // last branch looks at them.
  if (has(faults, Fault::Endless, &endlessMilliseconds)) {
    if (endlessMilliseconds == 0) endlessMilliseconds = 1000;
    // A blank now and then keeps a client's stall time-out from firing:
    // only a deadline of its own ends this reply.
    response.set_chunked_content_provider(
        reply.contentType, [this, source, size, endlessMilliseconds](size_t offset, httplib::DataSink& sink) {
          if (offset < size) return source->send(offset, std::min<size_t>(size - offset, 16 * 1024), sink);
          pause(endlessMilliseconds);
          {
            // pause() also returns early on a stop, so the flag is read again here; returning
            // false ends the reply.
            std::lock_guard lock(pauseMutex_);
            if (stopping_) return false;
          }
          return sink.write(" ", 1);
        });
  } else if (has(faults, Fault::Chunked)) {
    // The length is not announced in a chunked reply, so done() has to mark its end.
    response.set_chunked_content_provider(reply.contentType, [source, size](size_t offset, httplib::DataSink& sink) {
      if (offset >= size) {
        sink.done();
        return true;
      }
      // Small chunks, so a chunked reply really arrives in several pieces.
      return source->send(offset, std::min<size_t>(size - offset, 16 * 1024), sink);
    });
  } else {
    // The full size is announced even when the reply will be cut. With Cut and 1000 bytes, the
    // first call is held to 500 and the next, at offset 500, returns false, so the client gets
    // half of what was promised. Stall pauses there instead and then goes on, pausing again before
    // each further piece.
    response.set_content_provider(
        size, reply.contentType,
        [this, source, half, stall, cut, stallMilliseconds](size_t offset, size_t length, httplib::DataSink& sink) {
          if ((stall || cut) && offset >= half) {
            if (cut) return false;
            pause(stallMilliseconds);
            // The lock ends with this block, so it is not held while bytes are written.
            std::lock_guard lock(pauseMutex_);
            if (stopping_) return false;
          }
          if ((stall || cut) && offset < half) length = std::min(length, half - offset);
          return source->send(offset, length, sink);
        });
  }
  // The content type goes out as the switches say.  cpp-httplib writes a
  // "text/plain" type of its own when a reply has none, so "no type" is
  // sent as an empty header, which gives a client no usable type either.
  response.headers.erase("Content-Type");
  // The provider setters above have already stored a Content-Type, hence the erase; setting
  // another without it would send two.
  if (has(faults, Fault::NoContentType)) {
    response.set_header("Content-Type", "");
  } else {
    response.set_header(has(faults, Fault::LowerCaseContentType) ? "content-type" : "Content-Type", reply.contentType);
  }
  long retryAfterSeconds = 0;
  // Independent of the status, so it can be combined with TooManyRequests. Unlike Stall, a value
  // of 0 is sent as it is.
  if (has(faults, Fault::RetryAfter, &retryAfterSeconds))
    response.set_header("Retry-After", std::to_string(retryAfterSeconds));

  // Written before the body goes out, so the entry shows the chosen status, not whether the
  // transfer was cut or stalled. It points at the request's own parameters and must not be kept
  // beyond this call.
  LogEntry entry{request.method, request.path, route.name, &request.params, reply.status, {}, request.remote_port};
  for (const auto& setting : faults) entry.faults.emplace_back(faultName(setting.fault));
  log_.write(entry);
}

std::filesystem::path StoreSimulator::otherBookFile(const std::filesystem::path& notThis) const {
  std::error_code error;
  std::vector<std::filesystem::path> books;
  for (const auto& item : std::filesystem::directory_iterator(state_.folder() / "books", error)) {
    if (item.is_regular_file() && item.path() != notThis) books.push_back(item.path());
  }
  std::sort(books.begin(), books.end());
  return books.empty() ? std::filesystem::path() : books.front();
}

void StoreSimulator::serveControl(const httplib::Request& request, httplib::Response& response) {
  const std::string action = request.matches.size() > 1 ? std::string(request.matches[1]) : std::string();
  if (action == "clear") {
    faults_.clear();
    response.set_content("cleared\n", "text/plain");
    return;
  }
  if (action == "fault") {
    const auto fault = faultByName(request.get_param_value("name"));
    // ErrorRow only fills the field when the name is unknown; valid is false then, and the setting
    // is never stored.
    FaultSetting setting{fault.value_or(Fault::ErrorRow)};
    const std::string route = request.get_param_value("route");
    if (!route.empty()) setting.route = route;
    bool valid = fault.has_value();
    try {
      if (request.has_param("value")) setting.value = std::stol(request.get_param_value("value"));
      if (request.has_param("count")) setting.remaining = std::stoi(request.get_param_value("count"));
    } catch (const std::exception&) {
      valid = false;
    }
    // stol and stoi throw on text that is no number or is out of range. Accepted are a value of 0
    // or more and a count of -1 or at least 1.
    if (!valid || setting.value < 0 || setting.remaining == 0 || setting.remaining < -1) {
      response.status = 400;
      response.set_content("unknown fault or bad value\n", "text/plain");
      return;
    }
    faults_.set(setting);
    response.set_content("set\n", "text/plain");
    return;
  }
  if (action == "routes") {
    std::string list;
    for (const auto& route : table_.routes()) list += route.name + " " + route.method + " " + route.pattern + "\n";
    response.set_content(list, "text/plain");
    return;
  }
  response.status = 404;
  response.set_content("unknown control action\n", "text/plain");
}

}  // namespace lumeno::storesim
