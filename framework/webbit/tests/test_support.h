// Helpers shared by the HTTP client's tests: an owning handle and reading a
// text reply (scoped environment settings come from the shared testing folder).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/scoped_environment.h"
#include "webbit/webbit.h"

namespace lumeno::webbit::tests {

// Owns a client handle for the length of a test.
class Client {
 public:
  explicit Client(const std::u16string& url, const std::u16string& charset = u"utf-8", int isPost = 0)
      : handle_(QuvoWebbit_new(url.c_str(), charset.c_str(), isPost)) {}
  ~Client() { QuvoWebbit_free(&handle_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  operator QuvoWebbitHandle*() const { return handle_; }

 private:
  QuvoWebbitHandle* handle_;
};

using testing::ScopedEnvironment;

// The decoded text of a connected handle, read the way callers do.
inline std::u16string responseText(QuvoWebbitHandle* handle) {
  const int32_t size = QuvoWebbit_getResponseSize(handle);
  std::u16string text(size_t(size) + 1, u'\0');
  if (!QuvoWebbit_getResponse(handle, text.data(), uint32_t(size))) return u"<no text>";
  text.resize(size_t(size));
  return text;
}

}  // namespace lumeno::webbit::tests
