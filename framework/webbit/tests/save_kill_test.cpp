// A download to disk killed at each of its file writes and at its rename: a
// child process saves a response over an earlier file of the same name and
// kills itself just before its n-th write to a file (or the rename), one round
// per n, until a round runs to its end.  After every kill the earlier file is
// still there whole; after the full round it is the whole new body.
//
// The kill point is exact because this program's own `write` and `rename`
// stand in front of the C library's.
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

TEST(SaveKillTest, AKillAtAnyWriteOrTheRenameKeepsTheEarlierFileWhole) {
  std::string body(256 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char((i * 7 + i / 251) & 0xFF);
  testing::LoopbackServer server;
  server.routes().Get("/book", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  server.start();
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
