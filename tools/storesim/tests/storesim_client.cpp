// Shared test client helpers; see storesim_client.h.
#include "storesim_client.h"

#include "platform/text.h"

namespace lumeno::storesim::tests {
namespace {

// Keeps one simulator process for the whole test program and talks to it through Webbit. The gtest
// environment starts it before the first test and deletes it after the last, so simulator() may be
// called only in between. fetch and download each use a handle of their own, connect first and
// then read the outcome.
testing::StoreSimulatorProcess* suiteSimulator = nullptr;

class SimulatorEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { suiteSimulator = new testing::StoreSimulatorProcess(); }
  void TearDown() override {
    delete suiteSimulator;
    suiteSimulator = nullptr;
  }
};

// Registers during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new SimulatorEnvironment);

class Handle {
 public:
  Handle(const std::u16string& url, bool post) : handle_(QuvoWebbit_new(url.c_str(), u"utf-8", post ? 1 : 0)) {}
  ~Handle() { QuvoWebbit_free(&handle_); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  operator QuvoWebbitHandle*() const { return handle_; }

 private:
  QuvoWebbitHandle* handle_;
};

}  // namespace

testing::StoreSimulatorProcess& simulator() { return *suiteSimulator; }

Answer fetch(const std::u16string& url, const Params& params, bool post) {
  Handle handle(url, post);
  for (const auto& [key, value] : params) QuvoWebbit_setParam(handle, key.c_str(), value.c_str());
  Answer answer;
  answer.connected = QuvoWebbit_connect(handle) == 1;
  answer.errorCode = QuvoWebbit_getErrorCode(handle);
  answer.type = QuvoWebbit_getResponseType(handle);
  answer.contentLength = QuvoWebbit_getContentLength(handle);
  if (answer.connected && answer.type == QuvoWebbitResponseText) {
    const int32_t size = QuvoWebbit_getResponseSize(handle);
    // Leaves room for a terminating zero, which the resize drops: a reply of 100 units gets a
    // buffer of 101.
    std::u16string text(size_t(size) + 1, u'\0');
    if (QuvoWebbit_getResponse(handle, text.data(), uint32_t(size) + 1)) {
      text.resize(size_t(size));
      answer.text = utf16ToUtf8(text);
    }
  }
  return answer;
}

bool download(const std::u16string& url, const std::filesystem::path& path, uint32_t* errorCode) {
  Handle handle(url, false);
  const bool saved = QuvoWebbit_connect(handle) == 1 &&
                     QuvoWebbit_getResponseType(handle) == QuvoWebbitResponseBinary &&
                     QuvoWebbit_saveResponseFile(handle, utf8ToUtf16(path.string()).c_str()) == 1;
  // Read whether or not saving worked, before the handle is freed on return.
  if (errorCode) *errorCode = QuvoWebbit_getErrorCode(handle);
  return saved;
}

nlohmann::json lastLogEntry(testing::StoreSimulatorProcess& server) {
  const auto lines = server.logLines();
  // An empty log gives a null JSON value instead of a parse error.
  return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back());
}

}  // namespace lumeno::storesim::tests
