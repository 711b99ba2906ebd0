// The real Lumeno program ending early, before its window: a command-line
// book that cannot be named, or that did not download, while the library is
// open and its kept note changes' thread has a change to write (another
// program, a real sqlite3 process, holds the notes file).  The thread is
// ended before main returns: a debugger stopped where the process exits
// finds no thread of the kept changes left to run into the static
// destructors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/library_files.h"
#include "db/vantiro_registry.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader_program_driver.h"
#include "shelvane/shelvane.h"
#include "testing/child_process.h"
#include "testing/closed_port.h"
#include "testing/held_sqlite_file.h"
#include "testing/scratch.h"

namespace {

namespace fs = std::filesystem;

bool HasDebugger() { return std::system("command -v gdb >/dev/null 2>&1") == 0; }

// Runs the reader with `arguments` under gdb, stopped where the process
// exits once main has returned: every thread's stack then.
std::string ThreadsAtExit(const std::vector<std::string>& arguments, const fs::path& output) {
  std::vector<std::string> command = {"gdb",    "-q",
                                      "-nx",    "-batch",
                                      "-ex",    "set breakpoint pending on",
                                      "-ex",    "break -qualified exit",
                                      "-ex",    "run",
                                      "-ex",    "thread apply all bt",
                                      "--args", (fs::path(LUMENO_BIN_DIR) / "Lumeno").string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t debugger = lumeno::testing::inChild([&] {
    const int written = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(written, STDOUT_FILENO);
    dup2(written, STDERR_FILENO);
    execvp(argv[0], argv.data());
    return 127;
  });
  lumeno::testing::exitStatus(debugger);
  return lumeno::testing::readFile(output);
}

TEST(LumenoEarlyEnd, EndsTheLibrarysWorkersBeforeMainReturns) {
  if (!HasDebugger()) GTEST_SKIP() << "gdb is not installed";
  lumeno::testing::runProgramsOffscreenAndUnattended();
  lumeno::testing::TemporaryHome home;
  VantiroRegistry::create()->setUserInfoSync(false);
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  ShelvaneReadInfo highlight{};
  highlight.info_type = 2;
  highlight.mark_position = 10;
  highlight.mark_position_end = 20;
  ASSERT_EQ(table->addReadInfo(table, u"223456789", u"001", u"A", &highlight), 1);
  lumeno::testing::HeldSqliteFile holder(lumeno::toNativePath(library_files::libraryFile(library_files::kReadInfoFile)),
                                         lumeno::testing::HeldSqliteFile::Hold::Exclusive);
  ASSERT_TRUE(holder.held());
  std::u16string memo = u"붙잡힌 동안";
  std::copy(memo.begin(), memo.end(), highlight.memo);
  ASSERT_EQ(table->updateMemo(table, u"223456789", u"001", u"A", &highlight), 1);  // kept for the file
  table->release(table);

  lumeno::testing::ClosedPort closed;
  const std::string nowhere = "http://" + closed.hostAndPort() + "/files/10000000501.bpub";
  const std::vector<std::vector<std::string>> cases = {{"/open:x"}, {"/open:" + nowhere, "/burl:" + nowhere}};
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const std::string threads = ThreadsAtExit(arguments, home.path() / "gdb.txt");
    ASSERT_NE(threads.find("hit Breakpoint 1"), std::string::npos) << threads;
    EXPECT_EQ(threads.find("WaitingNoteWrites"), std::string::npos) << threads;
  }
}

}  // namespace
