// The update libraries bound from the program folder, and the splash's
// update run over the stand-in libraries in each state.
#include <gtest/gtest.h>

#include "launcher/testing/launcher_fixture.h"
#include "launcher/update_bindings.h"
#include "launcher/update_check.h"

namespace lumeno::launcher {
namespace {

using testing::LauncherFolder;

// Both bindings can be built without their library, and each call then gives a neutral answer.
// OpenProductUpdate relies on this: it asks isChanged() even after open() has failed.
TEST(UpdateBindings, MissingLibraryAnswersNothing) {
  LauncherFolder folder;
  PreparoBinding preparo(folder.folderText());
  EXPECT_FALSE(preparo.open(StagingFolder(folder.folderText())));
  EXPECT_FALSE(preparo.isChanged());
  EXPECT_FALSE(preparo.process());
  ParvoUpdateBinding update(folder.folderText());
  EXPECT_FALSE(update.open(StagingFolder(folder.folderText())));
  EXPECT_FALSE(update.isChanged());
  EXPECT_EQ(update.getCount(), 0);
  EXPECT_EQ(update.getFileName(0), u"");
  EXPECT_EQ(update.getNoticeUrl(), u"");
  EXPECT_FALSE(update.process(0, nullptr));
  EXPECT_FALSE(update.needAfterService());
}

// The absolute open at the end shows that the stub itself works, so the refusal before it comes
// from the path given.
TEST(UpdateBindings, OnlyAnAbsolutePathIsLoaded) {
  LauncherFolder folder;
  folder.addStubPreparo();
  // A relative folder would make the loader search for the library.
  PreparoBinding relative(u"program");
  EXPECT_FALSE(relative.open(u"program/update"));
  PreparoBinding absolute(folder.folderText());
  EXPECT_TRUE(absolute.open(StagingFolder(folder.folderText())));
}

TEST(UpdateBindings, ReachTheLibrarysEntries) {
  LauncherFolder folder;
  folder.addStubParvoUpdate();
  folder.writeScenario({"files = 3", "notice = https://update.example/notice"});
  ParvoUpdateBinding update(folder.folderText());
  ASSERT_TRUE(update.open(StagingFolder(folder.folderText())));
  EXPECT_TRUE(update.open(StagingFolder(folder.folderText())));  // already open
  EXPECT_TRUE(update.isChanged());
  EXPECT_EQ(update.getCount(), 3);
  EXPECT_EQ(update.getFileName(2), u"file2.so");
  // With three files the valid indexes are 0 to 2, so 3 is the first one past the end and has an
  // empty name.
  EXPECT_EQ(update.getFileName(3), u"");
  EXPECT_EQ(update.getNoticeUrl(), u"https://update.example/notice");
  // Files can be installed singly and in any order, and without a progress function.
  EXPECT_TRUE(update.process(1, nullptr));
  update.close();
  // Once closed, the binding answers like one that was never opened.
  EXPECT_FALSE(update.isChanged());
  EXPECT_EQ(folder.stubInstalled(), std::vector<int>{1});
}

struct UpdateCheckCase {
  const char* name;
  bool preparo;
  bool parvo;
  std::vector<std::string> scenario;
  int32_t result;
  int32_t failureMessages;
  // Whether the result holds a binding. OpenProductUpdate stores it before trying to open it, so
  // this is true even when ParvoUpdate is absent or unreachable.
  bool binding;
};

class UpdateCheck : public ::testing::TestWithParam<UpdateCheckCase> {};

// The temporary folder must be writable, or RunUpdateCheck returns before it touches either
// library.
TEST_P(UpdateCheck, EndsWithTheRightResultAndMessages) {
  const UpdateCheckCase& c = GetParam();
  LauncherFolder folder;
  if (c.preparo) folder.addStubPreparo();
  if (c.parvo) folder.addStubParvoUpdate();
  folder.writeScenario(c.scenario);
  const UpdateCheckResult check = RunUpdateCheck(folder.folderText());
  EXPECT_EQ(check.result, c.result);
  EXPECT_EQ(check.failureMessages, c.failureMessages);
  EXPECT_EQ(check.binding != nullptr, c.binding);
}

// ServerUnreachable has no binding although ParvoUpdate is in place, because RunPreparation
// answers false and the second step is skipped. A failed preparation does not stop the run:
// PreparationFailsThenFiles counts one message, then still finds files and ends with result 1. In
// ParvoUpdateAbsent the failed open adds the message and isChanged() then gives 0.
INSTANTIATE_TEST_SUITE_P(
    Launcher, UpdateCheck,
    ::testing::Values(UpdateCheckCase{"BothAbsent", false, false, {}, 0, 0, false},
                      UpdateCheckCase{"ServerUnreachable", true, true, {"preparo = unreachable"}, 0, 0, false},
                      UpdateCheckCase{"ParvoUpdateAbsent", true, false, {}, 0, 1, true},
                      UpdateCheckCase{"ParvoUpdateUnreachable", true, true, {"parvo = unreachable"}, 0, 1, true},
                      UpdateCheckCase{"NothingToUpdate", true, true, {"parvo = unchanged"}, 0, 0, true},
                      UpdateCheckCase{"PreparationFailsThenFiles", true, true, {"preparo = failing"}, 1, 1, true},
                      UpdateCheckCase{"PreparedThenFiles", true, true, {"preparo = changed"}, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumeno::launcher
