/*
 * Tests the messages that one process sends to another's window by caption, carried over a Unix
 * socket whose path is derived from that caption. A frame is an eight-byte header, holding the id
 * and the payload length, followed by the payload; a reply is one four-byte number. The decoder is
 * checked first on its own, then senders are run against servers in helper processes and in this
 * one. Every test that touches a socket path first sets up a temporary home. A sender gets the
 * handler's number back, or no value when there is no server, no reply or a refusal.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <mutex>

#include "helper_process.h"
#include "platform/known_folders.h"
#include "platform/window_message_server.h"
#include "platform/window_messages.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

using namespace std::chrono_literals;
using testing::HelperProcess;

constexpr std::u16string_view kShelf = u"Vantiro 내서재";

// Builds a header that may announce any length without carrying a payload. It encodes an empty
// message and overwrites bytes 4 to 7, borrowing the reply encoder because it writes a 32-bit
// number in the same form. The cast lets ids through that the enum does not list.
std::string header(uint32_t id, uint32_t length) {
  std::string bytes = encodeWindowMessage(WindowMessage(id), "");
  bytes.replace(4, 4, encodeWindowReply(length));
  return bytes;
}

// Sends raw bytes to the caption's socket and returns all the server sent
// back before closing the connection.
std::string exchangeRaw(std::u16string_view caption, std::string_view bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short of the array, so the path stays
  // terminated.
  windowSocketPath(caption).string().copy(address.sun_path, sizeof address.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    // Differs from the empty string that a refusal yields, so an unreachable server cannot pass
    // for one that refused.
    return "(no connection)";
  }
  // The server may already have closed its end; without this flag the write could raise SIGPIPE
  // and end the whole test program.
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  std::string received;
  char buffer[64];
  pollfd readable{fd, POLLIN, 0};
  // Each wait is bounded to 60 seconds, so a server that neither answers nor closes cannot hang
  // the test. A close shows up as a read of 0 and an error as a negative result; both end the
  // loop.
  while (poll(&readable, 1, 60000) > 0) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received.append(buffer, size_t(got));
  }
  close(fd);
  return received;
}

TEST(WindowMessages, DecoderTakesWholeFramesOnly) {
  using State = WindowMessageDecoder::State;
  const std::string frame = encodeWindowMessage(WindowMessage::CommandLine, "/url:x 내서재");
  struct Case {
    const char* what;
    std::string bytes;
    State expected;
  } cases[] = {
      {"whole frame", frame, State::Complete},
      {"header only", frame.substr(0, 8), State::Incomplete},
      {"part of the payload", frame.substr(0, frame.size() - 1), State::Incomplete},
      {"bytes after the frame", frame + "x", State::Invalid},
      {"empty close", encodeWindowMessage(WindowMessage::Close, ""), State::Complete},
      {"unknown id 0", header(0, 0), State::Invalid},
      {"unknown id 4", header(4, 0), State::Invalid},
      {"longest payload announced", header(1, kMaxWindowMessagePayload), State::Incomplete},
      {"oversize payload announced", header(1, kMaxWindowMessagePayload + 1), State::Invalid},
  };
  for (const auto& c : cases) {
    // The same bytes go in at once and one at a time, and both must end in the same state. For the
    // frame with "x" added, the second decoder is complete after the last payload byte and must
    // still turn invalid on the next one.
    WindowMessageDecoder whole, byByte;
    EXPECT_EQ(whole.feed(c.bytes), c.expected) << c.what;
    for (char byte : c.bytes) byByte.feed(std::string_view(&byte, 1));
    EXPECT_EQ(byByte.state(), c.expected) << c.what;
  }
  WindowMessageDecoder decoder;
  decoder.feed(frame);
  EXPECT_EQ(decoder.id(), WindowMessage::CommandLine);
  EXPECT_EQ(decoder.payload(), "/url:x 내서재");
  // Four different bytes, so a mistake in their order would show.
  EXPECT_EQ(decodeWindowReply(encodeWindowReply(0xA1B2C3D4)), 0xA1B2C3D4u);
  EXPECT_EQ(decodeWindowReply("abc"), std::nullopt);
}

TEST(WindowMessages, SocketNamesIgnoreCaptionCaseAndStayInTheUsersFolder) {
  testing::TemporaryHome home;
  const auto shelf = windowSocketPath(kShelf);
  EXPECT_EQ(shelf, windowSocketPath(u"VANTIRO 내서재"));
  EXPECT_NE(shelf, windowSocketPath(u"AUDIO ORBEN"));
  EXPECT_EQ(shelf.parent_path(), runtimeFolder() / "lumeno");
  EXPECT_EQ(windowSocketPath(u"../../x").parent_path(), runtimeFolder() / "lumeno");
}

TEST(WindowMessages, ServerInAnotherProcessAnswersEachMessage) {
  testing::TemporaryHome home;
  EXPECT_FALSE(windowExists(kShelf));
  EXPECT_EQ(sendCommandLine(kShelf, u"/url:x"), std::nullopt);

  HelperProcess shelf({"serve", "Vantiro 내서재"});
  ASSERT_EQ(shelf.readLine(), "listening");
  EXPECT_TRUE(windowExists(u"vantiro 내서재"));
  EXPECT_FALSE(windowExists(u"AUDIO ORBEN"));

  // The helper replies with ten times the message id, giving 10, 30 and 20 for ids 1, 3 and 2, and
  // prints the id and payload it received. Number and line together show that the message arrived
  // intact and that the answer belongs to it.
  EXPECT_EQ(sendCommandLine(kShelf, u"/vantiroshelf /url:\"https://h/a b\""), 10u);
  EXPECT_EQ(shelf.readLine(), "1 /vantiroshelf /url:\"https://h/a b\"");
  EXPECT_EQ(sendRaise(kShelf), 30u);
  EXPECT_EQ(shelf.readLine(), "3 ");

  struct stat info {};
  ASSERT_EQ(stat(windowSocketPath(kShelf).c_str(), &info), 0);
  // The mask drops the file type bits. Only the owner may use the socket, and below only the owner
  // may enter its folder.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(windowSocketPath(kShelf).parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  WindowMessageServer second(kShelf, [](WindowMessage, std::string_view) { return 0u; });
  EXPECT_FALSE(second.listening());  // the caption has a live owner

  EXPECT_EQ(sendClose(kShelf), 20u);
  EXPECT_EQ(shelf.readLine(), "2 ");
  EXPECT_EQ(shelf.wait(), 0);
  EXPECT_FALSE(windowExists(kShelf));
}

TEST(WindowMessages, SenderGivesUpWhenNoReplyComes) {
  testing::TemporaryHome home;
  HelperProcess silent({"silent-server", "AUDIO ORBEN"});
  ASSERT_EQ(silent.readLine(), "listening");
  // True although this server never replies, so the check needs a listener and not an answer.
  EXPECT_TRUE(windowExists(u"AUDIO ORBEN"));
  EXPECT_EQ(sendClose(u"AUDIO ORBEN", 200ms), std::nullopt);
}

TEST(WindowMessages, OversizeAndMalformedMessagesAreRefused) {
  testing::TemporaryHome home;
  // Sending blocks this thread until the reply comes, so the handler has to run on another thread,
  // and the vector they share needs a lock.
  std::mutex mutex;
  std::vector<size_t> received;  // payload sizes that reached the handler
  WindowMessageServer server(kShelf, [&](WindowMessage, std::string_view payload) {
    std::lock_guard guard(mutex);
    received.push_back(payload.size());
    return 1u;
  });
  ASSERT_TRUE(server.listening());

  const std::string longest(kMaxWindowMessagePayload, 'x');
  EXPECT_EQ(sendWindowMessage(kShelf, WindowMessage::CommandLine, longest), 1u);
  EXPECT_EQ(sendWindowMessage(kShelf, WindowMessage::CommandLine, longest + "x"), std::nullopt);
  // The announced length alone is enough for a refusal: no payload byte is ever sent.
  EXPECT_EQ(exchangeRaw(kShelf, header(1, kMaxWindowMessagePayload + 1)), "");  // closed, no reply
  EXPECT_EQ(exchangeRaw(kShelf, header(7, 0)), "");
  EXPECT_EQ(exchangeRaw(kShelf, encodeWindowMessage(WindowMessage::Raise, "") + "extra"), "");
  // A well-formed message after the refusals shows that they did not stop the server.
  EXPECT_EQ(exchangeRaw(kShelf, encodeWindowMessage(WindowMessage::Raise, "")), encodeWindowReply(1));

  std::lock_guard guard(mutex);
  // Only the longest allowed payload and the empty raise got through; none of the refused messages
  // reached the handler.
  EXPECT_EQ(received, (std::vector<size_t>{kMaxWindowMessagePayload, 0}));
}

TEST(WindowMessages, ACaptionLeftByADeadOwnerCanBeTakenOver) {
  testing::TemporaryHome home;
  HelperProcess dead({"serve", "Vantiro 내서재"});
  ASSERT_EQ(dead.readLine(), "listening");
  dead.kill();
  dead.wait();
  EXPECT_TRUE(std::filesystem::exists(windowSocketPath(kShelf)));  // left behind
  // The socket file outlives a killed owner, so its presence says nothing about a live window; the
  // check must fail although the file is there.
  EXPECT_FALSE(windowExists(kShelf));

  WindowMessageServer server(kShelf, [](WindowMessage id, std::string_view) { return uint32_t(id); });
  ASSERT_TRUE(server.listening());
  EXPECT_EQ(sendRaise(kShelf), 3u);
  // An orderly stop removes the socket file, unlike the kill above.
  server.stop();
  EXPECT_FALSE(windowExists(kShelf));
  EXPECT_FALSE(std::filesystem::exists(windowSocketPath(kShelf)));
}

}  // namespace
}  // namespace lumeno
