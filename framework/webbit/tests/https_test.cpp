// HTTPS: a certificate made at test time is trusted only through the CA
// file setting, a scheme written in capitals still means TLS, and a redirect
// never leaves TLS for plain HTTP.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "test_support.h"
#include "testing/loopback_server.h"
#include "testing/scratch.h"

namespace lumeno::webbit::tests {
namespace {

using testing::LoopbackServer;

class HttpsTest : public ::testing::Test {
 protected:
  HttpsTest()
      : certificate_(testing::makeTestCertificate(folder_.path(), "server")),
        otherCertificate_(testing::makeTestCertificate(folder_.path(), "other")),
        server_(certificate_) {}

  void SetUp() override {
    plain_.routes().Get("/plain", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("plain", "text/plain");
    });
    plain_.start();
    server_.routes().Get("/secure", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<secure/>", "text/xml; charset=utf-8");
    });
    server_.routes().Get("/downgrade", [this](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(plain_.url("/plain"), 302);
    });
    server_.start();
  }

  testing::ScratchFolder folder_;
  testing::TestCertificate certificate_;
  testing::TestCertificate otherCertificate_;
  LoopbackServer plain_;
  LoopbackServer server_;
};

TEST_F(HttpsTest, TrustedCertificateServesTheRequest) {
  ScopedEnvironment trust("LUMENO_CA_FILE", certificate_.certificateFile.string());
  for (const char* scheme : {"https", "HTTPS"}) {
    SCOPED_TRACE(scheme);
    Client client(utf8ToUtf16(std::string(scheme) + "://127.0.0.1:" + std::to_string(server_.port()) + "/secure"));
    ASSERT_TRUE(QuvoWebbit_connect(client)) << QuvoWebbit_getErrorCode(client);
    EXPECT_EQ(responseText(client), u"<secure/>");
  }
}

TEST_F(HttpsTest, UntrustedCertificateIsRefused) {
  const std::optional<std::string> trustSettings[] = {std::nullopt, otherCertificate_.certificateFile.string()};
  for (const auto& caFile : trustSettings) {
    SCOPED_TRACE(caFile.value_or("system store"));
    ScopedEnvironment trust("LUMENO_CA_FILE", caFile);
    Client client(server_.url16("/secure"));
    EXPECT_FALSE(QuvoWebbit_connect(client));
    EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_SECURE_FAILURE));
  }
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(HttpsTest, RedirectToPlainHttpIsRefused) {
  ScopedEnvironment trust("LUMENO_CA_FILE", certificate_.certificateFile.string());
  Client client(server_.url16("/downgrade"));
  EXPECT_FALSE(QuvoWebbit_connect(client));
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_REDIRECT_FAILED));
  EXPECT_EQ(plain_.requestCount(), 0u);
}

}  // namespace
}  // namespace lumeno::webbit::tests
