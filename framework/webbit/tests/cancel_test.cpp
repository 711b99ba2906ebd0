// Cancelling a handle's request from another thread: a request waiting on a
// silent server ends as cancelled (not by a time-out), and a handle
// cancelled before it connects sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "test_support.h"
#include "testing/raw_reply_server.h"

namespace lumeno::webbit::tests {
namespace {

using namespace std::chrono_literals;
using testing::RawReplyServer;

TEST(CancelTest, CancelFromAnotherThreadEndsAWaitingRequest) {
  // The server takes the request, tells the test, and then says nothing
  // for far longer than the test may take.
  std::promise<void> requestArrived;
  RawReplyServer server([&](RawReplyServer::Connection& connection) {
    requestArrived.set_value();
    connection.pause(10min);
  });
  Client client(server.url16("/slow"));
  auto connecting = std::async(std::launch::async, [&] { return QuvoWebbit_connect(client); });
  requestArrived.get_future().wait();
  QuvoWebbit_cancel(client);
  EXPECT_EQ(connecting.get(), 0);
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_OPERATION_CANCELLED));
}

TEST(CancelTest, CancelledHandleNeverSends) {
  RawReplyServer server([](RawReplyServer::Connection& connection) {
    connection.send("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
  });
  Client client(server.url16("/never"));
  QuvoWebbit_cancel(client);
  EXPECT_EQ(QuvoWebbit_connect(client), 0);
  EXPECT_EQ(QuvoWebbit_getErrorCode(client), uint32_t(QUVOWEBBIT_ERROR_OPERATION_CANCELLED));
  EXPECT_EQ(server.bytesSent(), 0u);
  QuvoWebbit_cancel(nullptr);  // does nothing
}

}  // namespace
}  // namespace lumeno::webbit::tests
