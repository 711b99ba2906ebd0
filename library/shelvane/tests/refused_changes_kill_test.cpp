// Kept note changes the notes file refuses are set aside in one file, in
// steps: the change's line appended to that file and synced, the notice's
// record of it written, the kept line marked written.  A program killed at
// each step (a real kill: this program's own `write`, `fdatasync` and
// `pwrite` stand before the C library's and kill the process at that step
// of the set-aside) leaves the next open to finish it: a line cut while it
// was appended is cut back, a change is never set aside twice, and the
// notice counts and names each change once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "local_library.h"
#include "platform/text.h"
#include "testing/held_sqlite_file.h"

namespace {

// Where the program kills itself; set in the killed program only.
enum class Step { None, WhileAppending, Appended, Recorded };
Step killAt = Step::None;

std::string nameOf(int fd) {
  char name[4096];
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name);
  return length > 0 ? std::string(name, size_t(length)) : std::string();
}

// The file the refused changes lie in, and the kept changes' file.
bool isRefusedChanges(int fd) { return nameOf(fd).find("/notes-waiting.damaged-") != std::string::npos; }
bool isKeptChanges(int fd) { return std::string_view(nameOf(fd)).ends_with("/notes-waiting"); }

[[noreturn]] void killNow() {
  ::kill(::getpid(), SIGKILL);
  for (;;) ::pause();
}

ssize_t writeAt(int fd, const void* bytes, size_t size, off_t at) {
  if (killAt == Step::Recorded && size == 1 && isKeptChanges(fd)) killNow();  // the mark
  return ::syscall(SYS_pwrite64, fd, bytes, size, at);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void* bytes, size_t size) {
  if (killAt == Step::WhileAppending && size > 1 && isRefusedChanges(fd)) {
    ::syscall(SYS_write, fd, bytes, size / 2);
    killNow();
  }
  return ::syscall(SYS_write, fd, bytes, size);
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int fd) {
  const int synced = int(::syscall(SYS_fdatasync, fd));
  if (killAt == Step::Appended && isRefusedChanges(fd)) killNow();
  return synced;
}

extern "C" __attribute__((visibility("default"))) ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
  return writeAt(fd, bytes, size, at);
}
extern "C" __attribute__((visibility("default"))) ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t at) {
  return writeAt(fd, bytes, size, at);
}

namespace {

using lumeno::testing::HeldSqliteFile;
using lumeno::testing::readFile;
using lumeno::testing::waitForState;
using lumeno::testing::writeFile;
using namespace shelvane_tests;

constexpr char16_t kBook[] = u"423456789";
constexpr char kKilled[] = "RefusedChangesProgram.DISABLED_OpensAndWritesTheKeptChanges";

// The program killed at a step: it opens the library, whose thread writes
// the kept changes, and ends once none waits (unless the kill came first).
TEST(RefusedChangesProgram, DISABLED_OpensAndWritesTheKeptChanges) {
  killAt = Step(std::stoi(readFile(Signal("step"))));
  Shelvane_Tag* table = Shelvane_new();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
  table->release(table);
}

// The kept file's lines in turn.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end + 1 - start));
  return lines;
}

std::filesystem::path refusedChangesFile() {
  const std::string prefix = keptChangesFile().filename().string() + ".damaged-";
  for (const auto& entry : std::filesystem::directory_iterator(keptChangesFile().parent_path()))
    if (entry.path().filename().string().starts_with(prefix)) return entry.path();
  return {};
}

std::u16string takeNotice() {
  std::u16string notice(4096, u'\0');
  notice.resize(size_t(std::max(0, Shelvane_takeDamageNotice(notice.data(), int32_t(notice.size())))));
  return notice;
}

size_t timesIn(std::u16string_view text, std::u16string_view part) {
  size_t times = 0;
  for (size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + 1)) ++times;
  return times;
}

// Two memos kept under a hold for highlights the notes file does not hold:
// the file refuses both.  The first is set aside whole; the program that
// sets the second aside is killed at each step.  The next open finishes
// it: the file the refused changes lie in holds the two kept lines, each
// once and whole (what a run without a kill leaves), and the notice counts
// two changes and names each memo once.
TEST(RefusedChanges, AKillAtEachStepOfASetAsideLeavesEachChangeSetAsideOnceAndToldOnce) {
  const std::pair<const char*, Step> steps[] = {{"while appending", Step::WhileAppending},
                                                {"appended, not recorded", Step::Appended},
                                                {"recorded, not marked written", Step::Recorded}};
  for (const auto& [stepName, step] : steps) {
    SCOPED_TRACE(stepName);
    lumeno::testing::TemporaryHome home;
    VantiroRegistry::create()->setUserInfoSync(false);
    std::string kept;
    {
      Shelvane_Tag* table = Shelvane_new();
      HeldSqliteFile holder(notesFile(), HeldSqliteFile::Hold::Exclusive);
      ASSERT_TRUE(holder.held());
      ShelvaneReadInfo first = note(2, 100, 110, u"첫째 메모");
      ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &first), 1);
      ShelvaneReadInfo second = note(2, 200, 210, u"둘째 메모");
      ASSERT_EQ(table->updateMemo(table, kBook, kSplit, kType, &second), 1);
      table->release(table);
      // Taken away while the file is held: each part below brings its own.
      kept = readFile(keptChangesFile());
      std::filesystem::remove(keptChangesFile());
    }
    const std::vector<std::string> lines = linesOf(kept);
    ASSERT_EQ(lines.size(), 2u);

    writeFile(keptChangesFile(), lines[0]);
    Shelvane_Tag* first = Shelvane_new();
    ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
    first->release(first);
    ASSERT_EQ(readFile(refusedChangesFile()), lines[0]);

    writeFile(keptChangesFile(), lines[1]);
    GiveSignal("step", std::to_string(int(step)));
    const pid_t killed = RunProgram(kKilled);
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed at the step";
    ASSERT_TRUE(std::filesystem::exists(keptChangesFile())) << "the change was marked written";

    Shelvane_Tag* next = Shelvane_new();
    ASSERT_TRUE(waitForState([] { return !std::filesystem::exists(keptChangesFile()); }, pause20ms));
    next->release(next);
    EXPECT_EQ(SetAsideKeptFiles(), 1u);
    EXPECT_EQ(readFile(refusedChangesFile()), kept) << "each change once and whole";

    Shelvane_Tag* last = Shelvane_new();
    const std::u16string notice = takeNotice();
    EXPECT_EQ(timesIn(notice, u"변경 2개"), 1u) << lumeno::utf16ToUtf8(notice);
    EXPECT_EQ(timesIn(notice, u"첫째 메모"), 1u) << lumeno::utf16ToUtf8(notice);
    EXPECT_EQ(timesIn(notice, u"둘째 메모"), 1u) << lumeno::utf16ToUtf8(notice);
    Shelvane_damageNoticeSeen();
    last->release(last);
  }
}

}  // namespace
