// What the transfer layer offers callers beyond the flat client: basic
// credentials, kept to the host they were given for, and the report of each
// redirect followed.
#include <gtest/gtest.h>

#include <vector>

#include "testing/loopback_server.h"
#include "webbit/http_transfer.h"
#include "webbit/response_head.h"

namespace lumeno::webbit::tests {
namespace {

using testing::LoopbackServer;

// "user:pass" in basic form.
constexpr std::string_view kUserPass = "Basic dXNlcjpwYXNz";

void serveProtectedBook(LoopbackServer& server) {
  server.routes().Get("/private", [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") != kUserPass) {
      response.status = 401;
      response.set_header("WWW-Authenticate", "Basic realm=\"books\"");
      return;
    }
    response.set_content("book", "application/octet-stream");
  });
}

TEST(TransferCredentialsTest, SentOnlyWhenGivenAndOnlyToTheirHost) {
  LoopbackServer server;
  serveProtectedBook(server);
  server.routes().Get("/elsewhere", [&server](const httplib::Request&, httplib::Response& response) {
    // Same server under another host name: libcurl must not carry the
    // credentials across.
    response.set_redirect("http://localhost:" + std::to_string(server.port()) + "/private", 302);
  });
  server.start();

  struct Case {
    const char* path;
    const char* user;
    const char* password;
    int32_t status;
  } cases[] = {
      {"/private", "", "", 401},
      {"/private", "user", "wrong", 401},
      {"/private", "user", "pass", 200},
      {"/elsewhere", "user", "pass", 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.user + ":" + c.password);
    HttpTransfer transfer;
    HttpTransfer::Request request;
    request.url = server.url(c.path);
    request.userName = c.user;
    request.password = c.password;
    ASSERT_TRUE(transfer.begin(request));
    EXPECT_EQ(parseStatus(transfer.head()), c.status);
    if (c.status == 200) {
      std::string body;
      ASSERT_TRUE(transfer.readBody(body));
      EXPECT_EQ(body, "book");
    }
  }
  // Without a name nothing is sent at all.
  EXPECT_FALSE(server.requests().front().hasHeader("Authorization"));
}

TEST(TransferRedirectTest, EachFollowedRedirectIsReportedAsSent) {
  LoopbackServer server;
  server.routes().Get("/first", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/second?n=1", 301);
  });
  server.routes().Get("/second", [&server](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server.url("/third"), 302);
  });
  server.routes().Get("/third", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("arrived", "text/plain");
  });
  server.start();

  std::vector<std::string> reported;
  HttpTransfer transfer;
  transfer.setRedirectReport([&](std::string_view location) { reported.emplace_back(location); });
  HttpTransfer::Request request;
  request.url = server.url("/first");
  ASSERT_TRUE(transfer.begin(request));
  EXPECT_EQ(reported, (std::vector<std::string>{"/second?n=1", server.url("/third")}));
  std::string body;
  ASSERT_TRUE(transfer.readBody(body));
  EXPECT_EQ(body, "arrived");

  // A request with no redirect reports nothing.
  reported.clear();
  request.url = server.url("/third");
  ASSERT_TRUE(transfer.begin(request));
  EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace lumeno::webbit::tests
