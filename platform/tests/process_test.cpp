/*
 * Starts real child programs and checks what reached them or what they printed. A program begun
 * with startProgram or openWithDesktop runs on by itself, so the tests learn its arguments from a
 * file it leaves in a scratch folder, which waitForFile polls for. runToolForOutput hands the
 * output back directly and needs no polling.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/known_folders.h"
#include "platform/process.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno {
namespace {

// The content of a file that a started program writes whole (by renaming);
// "" when it has not appeared within the tests' wait limit.
std::string waitForFile(const std::filesystem::path& file) {
  // That the file exists is enough of a signal only because the writer renames a finished file
  // into place; one written directly under its final name could be read half done.
  testing::waitForState([&] { return std::filesystem::exists(file); },
                        [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); });
  return testing::readFile(file);
}

TEST(Process, StartsAProgramWithTheCommandLineSplitIntoArgv) {
  testing::ScratchFolder folder;
  // Quotes hold the spaces together but stay in the argument, and the double space before
  // /pbpage:3 makes no empty argument. The leading echo-argv does not appear in the helper's
  // output.
  ASSERT_TRUE(startProgram(u"platform_test_helper", u"echo-argv /file:\"내 책/소설 1권.epub\"  /pbpage:3 plain",
                           folder.path()));
  EXPECT_EQ(waitForFile(folder.path() / "argv.txt"),
            "/file:\"내 책/소설 1권.epub\"\n/pbpage:3\nplain\ncwd=" + folder.path().string() + "\n");
}

TEST(Process, WithoutAWorkingFolderTheChildStaysInOurs) {
  testing::ScratchFolder folder;
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  const bool started = startProgram((programFolder() / "platform_test_helper").u16string(), u"echo-argv");
  // The current folder belongs to the whole process. It is put back before the ASSERT, which would
  // leave the test on failure and strand later tests in a deleted folder.
  std::filesystem::current_path(saved);
  ASSERT_TRUE(started);
  EXPECT_EQ(waitForFile(folder.path() / "argv.txt"), "cwd=" + folder.path().string() + "\n");
}

TEST(Process, RefusesWhatCannotStart) {
  testing::ScratchFolder folder;
  struct Case {
    std::u16string program;
    // The last case names a program that does start in the first test, so only its absent folder
    // can cause the refusal.
    std::optional<std::filesystem::path> workingFolder;
  } cases[] = {
      {u"no-such-program", std::nullopt},
      {u"", std::nullopt},
      {u"../bin/platform_test_helper", std::nullopt},  // neither a bare name nor an absolute path
      {u"sub\\platform_test_helper", std::nullopt},
      {u"platform_test_helper", folder.path() / "absent"},
  };
  for (const auto& c : cases) EXPECT_FALSE(startProgram(c.program, u"echo-argv", c.workingFolder));
}

TEST(Process, OpensTargetsWithXdgOpenAsOneArgument) {
  testing::ScratchFolder folder;
  testing::writeFile(folder.path() / "bin/xdg-open",
                     "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$FAKE_XDG_OUT.part\" && "
                     "mv \"$FAKE_XDG_OUT.part\" \"$FAKE_XDG_OUT\"\n");
  std::filesystem::permissions(folder.path() / "bin/xdg-open", std::filesystem::perms::owner_all);
  const std::string savedPath = getenv("PATH");
  // The script's folder goes in front so that it is found before an installed xdg-open; the rest
  // of PATH stays because the script calls mv.
  setenv("PATH", ((folder.path() / "bin").string() + ":" + savedPath).c_str(), 1);
  setenv("FAKE_XDG_OUT", (folder.path() / "out").c_str(), 1);

  // A shell would split this at the spaces and run the id parts. The "1" and the unchanged text
  // expected below show that none had a hand in it.
  EXPECT_TRUE(openWithDesktop(u"https://store.example/a b?x=1&y=$(id);`id` \"책\""));
  EXPECT_FALSE(openWithDesktop(u"--help"));
  EXPECT_FALSE(openWithDesktop(u""));
  EXPECT_EQ(waitForFile(folder.path() / "out"), "1\nhttps://store.example/a b?x=1&y=$(id);`id` \"책\"\n");
  setenv("PATH", savedPath.c_str(), 1);
  unsetenv("FAKE_XDG_OUT");
}

TEST(Process, RunsAToolAndReadsItsOutput) {
  // printf repeats its format for each further argument, so the two bars show two arguments, with
  // the space and the quotes intact.
  EXPECT_EQ(runToolForOutput("printf", {"%s|", "a b", "\"c\""}), "a b|\"c\"|");
  EXPECT_EQ(runToolForOutput("false", {}), std::nullopt);                // non-zero status
  EXPECT_EQ(runToolForOutput("no-such-lumeno-tool", {}), std::nullopt);  // cannot start
}

}  // namespace
}  // namespace lumeno
