// A download to disk killed at each of its file writes and at its rename: a
// child process saves a response over an earlier file of the same name and
// kills itself just before its n-th write to a file (or the rename), one round
// per n, until a round runs to its end.  After every kill the earlier file is
// still there whole; after the full round it is the whole new body.
//
// The kill point is exact because this program's own `write` and `rename`
// stand in front of the C library's.  The server runs in a process of its
// own, so the test process has no other thread when it forks: a child forked
// beside the server's threads could inherit a lock one of them held and hang.
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/paths.h"
#include "test_support.h"
#include "testing/loopback_server.h"
#include "testing/scratch.h"

namespace {
// File writes and renames left before the process kills itself; 0 never.
long stepsBeforeKill = 0;

void countStep() {
  if (stepsBeforeKill > 0 && --stepsBeforeKill == 0) raise(SIGKILL);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int descriptor, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  struct stat status {};
  if (stepsBeforeKill > 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) countStep();
  return real(descriptor, bytes, count);
}

extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  countStep();
  return real(from, to);
}

namespace lumeno::webbit::tests {
namespace {

// A process serving `body` at "/book" until it is killed; its port comes
// back through a pipe once it listens.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;

  explicit ServerProcess(const std::string& body) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(ready[0]);
      testing::LoopbackServer server;
      server.routes().Get("/book", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
      });
      server.start();
      const int listening = server.port();
      if (::write(ready[1], &listening, sizeof listening) != sizeof listening) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    if (pid > 0 && read(ready[0], &port, sizeof port) != sizeof port) port = 0;
    close(ready[0]);
  }
  ~ServerProcess() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::u16string url16(std::string_view path) const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + std::string(path);
    return std::u16string(url.begin(), url.end());
  }
};

TEST(SaveKillTest, AKillAtAnyWriteOrTheRenameKeepsTheEarlierFileWhole) {
  std::string body(256 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char((i * 7 + i / 251) & 0xFF);
  const ServerProcess server(body);
  ASSERT_GT(server.port, 0) << "the server process did not start";
  testing::ScratchFolder folder;
  const std::filesystem::path target = folder.path() / "book.bin";
  const std::string earlier = "the earlier download";
  testing::writeFile(target, earlier);

  int killPoints = 0;
  for (long steps = 1;; ++steps) {
    ASSERT_LT(steps, 1000) << "the download never ran to its end";
    const pid_t child = fork();
    if (child == 0) {
      Client client(server.url16("/book"));
      stepsBeforeKill = steps;
      const bool saved = QuvoWebbit_connect(client) &&
                         QuvoWebbit_saveResponseFileCallBack(client, fromNativePath(target).c_str(), nullptr);
      _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!WIFSIGNALED(status)) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(testing::readFile(target), body);
      break;
    }
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_EQ(testing::readFile(target), earlier) << "killed at step " << steps;
    ++killPoints;
  }
  EXPECT_GE(killPoints, 3) << "a few body writes and the rename";
  RecordProperty("kill_points", killPoints);
  std::cout << "kill points tried: " << killPoints << "\n";
}

}  // namespace
}  // namespace lumeno::webbit::tests
