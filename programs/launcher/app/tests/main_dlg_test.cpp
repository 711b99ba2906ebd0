// The splash: it fades in while the update run waits on the server, and
// the run's end closes it whatever the fade has reached.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "launcher/main_dlg.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher_application.h"
#include "runenv/app_run_env.h"
#include "ui/qt_text.h"

namespace lumeno::launcher {
namespace {

struct SplashCase {
  const char* name;
  bool preparo;
  std::vector<std::string> scenario;
  int alpha;
  const char* text;
};

class Splash : public ::testing::TestWithParam<SplashCase> {};

TEST_P(Splash, FadesUntilTheUpdateRunEnds) {
  const SplashCase& c = GetParam();
  testing::launcherApplication();
  testing::LauncherFolder folder;
  if (c.preparo) folder.addStubPreparo();
  folder.writeScenario(c.scenario);
  AppRunEnv env(u"");
  testing::RecordingDesktop desktop;
  CMainDlg splash(env, desktop);
  EXPECT_EQ(splash.exec(), 0);
  EXPECT_EQ(splash.alpha() == 255, c.alpha == 255);
  EXPECT_EQ(splash.text(), QString::fromUtf8(c.text));
  EXPECT_EQ(splash.windowTitle(), QStringLiteral("Lumeno"));
  EXPECT_EQ(splash.size(), QSize(400, 211));
  EXPECT_TRUE(desktop.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Launcher, Splash,
                         ::testing::Values(
                             // Without libraries the run ends at its first tick, before the fade.
                             SplashCase{"EndsBeforeTheFade", false, {}, 0, "Lumeno 초기화 중..."},
                             // A slow server: eight fade ticks reach full opacity and the second
                             // line meanwhile.
                             SplashCase{"FadesInWhileTheServerIsSlow",
                                        true,
                                        {"delay = 2500", "preparo = unreachable"},
                                        255,
                                        "업데이트 정보 확인 중..."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A package-managed install: the folder is not the user's to change, so no
// update library is even loaded and the splash says why before it ends.
TEST(SplashInAReadOnlyInstall, SaysSoAndStartsWithoutAnUpdate) {
  if (geteuid() == 0) GTEST_SKIP() << "every folder is writable for the superuser";
  testing::launcherApplication();
  testing::LauncherFolder folder;
  folder.addStubPreparo();
  folder.writeScenario({"preparo = changed"});
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  AppRunEnv env(u"");
  testing::RecordingDesktop desktop;
  CMainDlg splash(env, desktop);
  EXPECT_EQ(splash.exec(), 0);
  EXPECT_EQ(splash.text(), ui::ToQString(kReadOnlyFolderText));
  EXPECT_TRUE(desktop.messages.empty());
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

}  // namespace
}  // namespace lumeno::launcher
