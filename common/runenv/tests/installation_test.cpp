// URL-scheme registration, the shared "AutoRun" setting and the system
// information, each under a temporary HOME.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <vector>

#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runenv/app_run_env.h"
#include "runenv/system_info.h"
#include "runenv/url_schemes.h"
#include "testing/scoped_environment.h"
#include "testing/scratch.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;

// The desktop's default-handler table, in memory; nothing when `reachable` is false.
class FakeMimeDefaults : public MimeDefaults {
 public:
  std::map<std::string, std::string> defaults;
  std::vector<std::string> setCalls;
  bool reachable = true;

  std::optional<std::string> queryDefault(const std::string& mimeType) override {
    if (!reachable) return std::nullopt;
    auto found = defaults.find(mimeType);
    return found == defaults.end() ? std::string() : found->second;
  }
  bool setDefault(const std::string& entry, const std::string& mimeType) override {
    setCalls.push_back(mimeType);
    defaults[mimeType] = entry;
    return true;
  }
};

fs::path desktopEntryPath() { return appDataFolder() / "applications" / kLinkHandlerDesktopEntry; }

// A home, a program folder holding the link handler, and system data
// folders of its own (no installed package's entry unless a test adds one).
struct RegistrationStage {
  testing::TemporaryHome home;
  testing::ScratchFolder programs;
  testing::ScopedEnvironment programFolder{"LUMENO_PROGRAM_FOLDER", programs.path().string()};
  testing::ScopedEnvironment systemData{"XDG_DATA_DIRS", (home.path() / "system-share").string()};
  RegistrationStage() { testing::writeFile(programs.path() / "VantiroShelfProtocolHandler", "the handler"); }
  fs::path systemEntryPath() const { return home.path() / "system-share" / "applications" / kLinkHandlerDesktopEntry; }
};

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST(UrlSchemes, RegistrationIsWrittenOnceAndIdempotent) {
  RegistrationStage stage;
  AppRunEnv env(u"");
  FakeMimeDefaults mime;
  ASSERT_TRUE(env.RegisterUrlProtocols(mime));

  const std::string entry = testing::readFile(desktopEntryPath());
  const std::string exec = "Exec=" + utf16ToUtf8(env.GetLumenoFolder()) + "/VantiroShelfProtocolHandler %u\n";
  EXPECT_NE(entry.find(exec), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/vantiroshelf;x-scheme-handler/vantiroshelfs;\n"), std::string::npos);
  EXPECT_EQ(mime.setCalls,
            (std::vector<std::string>{"x-scheme-handler/vantiroshelf", "x-scheme-handler/vantiroshelfs"}));

  const ino_t written = inodeOf(desktopEntryPath());
  mime.setCalls.clear();
  ASSERT_TRUE(env.RegisterUrlProtocols(mime));
  EXPECT_EQ(inodeOf(desktopEntryPath()), written);  // not rewritten
  EXPECT_TRUE(mime.setCalls.empty());
}

TEST(UrlSchemes, DifferingEntryIsRewrittenAndTheUsersChoiceKept) {
  RegistrationStage stage;
  AppRunEnv env(u"");
  std::string changed = *linkHandlerDesktopEntryText(env.GetLumenoFolder());
  changed.replace(changed.find("VantiroShelfProtocolHandler"), 7, "vantiro");  // differs in letter case only
  testing::writeFile(desktopEntryPath(), changed);

  FakeMimeDefaults mime;
  mime.defaults["x-scheme-handler/vantiroshelf"] = "someone-else.desktop";
  ASSERT_TRUE(env.RegisterUrlProtocols(mime));
  EXPECT_EQ(testing::readFile(desktopEntryPath()), *linkHandlerDesktopEntryText(env.GetLumenoFolder()));
  EXPECT_EQ(mime.defaults["x-scheme-handler/vantiroshelf"], "someone-else.desktop");
  EXPECT_EQ(mime.setCalls, std::vector<std::string>{"x-scheme-handler/vantiroshelfs"});

  FakeMimeDefaults unreachable;
  unreachable.reachable = false;
  EXPECT_TRUE(env.RegisterUrlProtocols(unreachable));
  EXPECT_TRUE(unreachable.setCalls.empty());
}

TEST(UrlSchemes, RegistrationFailsWhenTheEntryCannotBeWritten) {
  RegistrationStage stage;
  AppRunEnv env(u"");
  testing::writeFile(appDataFolder() / "applications", "a file where the folder should be");
  FakeMimeDefaults mime;
  EXPECT_FALSE(env.RegisterUrlProtocols(mime));
  EXPECT_TRUE(mime.setCalls.empty());
}

// The installed package's entry serves the schemes: no user-level copy
// shadows it and no default is set; and no entry is written for a program
// folder without the handler.
TEST(UrlSchemes, NoUserEntryBesideTheSystemsOrForAMissingHandler) {
  {
    RegistrationStage stage;
    testing::writeFile(stage.systemEntryPath(), "[Desktop Entry]\n");
    FakeMimeDefaults mime;
    EXPECT_TRUE(AppRunEnv(u"").RegisterUrlProtocols(mime));
    EXPECT_FALSE(fs::exists(desktopEntryPath()));
    EXPECT_TRUE(mime.setCalls.empty());
  }
  {
    RegistrationStage stage;
    fs::remove(stage.programs.path() / "VantiroShelfProtocolHandler");
    FakeMimeDefaults mime;
    EXPECT_FALSE(AppRunEnv(u"").RegisterUrlProtocols(mime));
    EXPECT_FALSE(fs::exists(desktopEntryPath()));
    EXPECT_TRUE(mime.setCalls.empty());
  }
}

// Quoted only where needed: xdg-open outside a desktop environment takes
// the Exec line's first word as the program without unquoting it.
TEST(UrlSchemes, ExecLineQuotesTheProgramPathWhereNeeded) {
  const struct {
    const char16_t* folder;
    std::optional<std::string> exec;
  } cases[] = {
      {u"/opt/lumeno", R"(Exec=/opt/lumeno/VantiroShelfProtocolHandler %u)"},
      {u"/usr/lib/lumeno-1.0/내책", R"(Exec=/usr/lib/lumeno-1.0/내책/VantiroShelfProtocolHandler %u)"},
      {u"/opt/a'b", R"(Exec="/opt/a'b/VantiroShelfProtocolHandler" %u)"},
      {u"/opt/내 책", R"(Exec="/opt/내 책/VantiroShelfProtocolHandler" %u)"},
      {u"/o\"p`t$%\\x", R"(Exec="/o\\"p\\`t\\$%%\\\\x/VantiroShelfProtocolHandler" %u)"},
      {u"/opt/a\nb", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> entry = linkHandlerDesktopEntryText(c.folder);
    if (!c.exec) {
      EXPECT_FALSE(entry);
      continue;
    }
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->find("\n" + *c.exec + "\n"), std::string::npos) << *entry;
  }
}

// xdg-mime itself need not be installed: a stand-in script records its arguments.
TEST(UrlSchemes, XdgMimeIsStartedWithoutAShell) {
  testing::ScratchFolder scratch;
  const fs::path log = scratch.path() / "calls";
  const fs::path script = scratch.path() / "xdg-mime";
  testing::writeFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + log.string() + "'\necho >> '" + log.string() +
                                 "'\n[ \"$1\" = query ] && echo '  chosen.desktop'\nexit 0\n");
  fs::permissions(script, fs::perms::owner_all);

  XdgMime xdgMime(script.string());
  EXPECT_EQ(xdgMime.queryDefault("x-scheme-handler/vantiroshelf"), "chosen.desktop");
  EXPECT_TRUE(xdgMime.setDefault("a b;$(x).desktop", "x-scheme-handler/vantiroshelfs"));
  EXPECT_EQ(testing::readFile(log),
            "query|default|x-scheme-handler/vantiroshelf|\n"
            "default|a b;$(x).desktop|x-scheme-handler/vantiroshelfs|\n");
  EXPECT_FALSE(XdgMime((scratch.path() / "missing").string()).queryDefault("x"));
}

TEST(AutoRunSetting, ReadsTheSharedSetting) {
  testing::TemporaryHome home;
  AppRunEnv env(u"");
  const fs::path file = toNativePath(env.GetFolders().GetSettingsFile());
  const struct {
    std::optional<std::string> content;
    bool autoRun;
  } cases[] = {
      {std::nullopt, true},
      {"[Updater]\nAutoRun=1\n", true},
      {"[updater]\nautorun=1\n", true},
      {"[Updater]\nAutoRun=0\n", false},
      {"[Updater]\nAutoRun=2\n", false},
      {"[Updater]\nAutoRun=abc\n", false},
      {"[Updater]\nOther=0\n", true},
      {"[Other]\nAutoRun=0\n", true},
  };
  for (const auto& c : cases) {
    fs::remove(file);
    if (c.content) testing::writeFile(file, *c.content);
    EXPECT_EQ(env.IsAutoRunUpdate(), c.autoRun) << c.content.value_or("(no file)");
  }
}

TEST(AutoRunSetting, WritesOneOrZero) {
  testing::TemporaryHome home;
  AppRunEnv env(u"");
  const fs::path file = toNativePath(env.GetFolders().GetSettingsFile());
  testing::writeFile(file, "[View]\nFontSize=12\n");
  ASSERT_TRUE(env.SetAutoRunUpdate(false));
  EXPECT_FALSE(env.IsAutoRunUpdate());
  EXPECT_NE(testing::readFile(file).find("AutoRun=0"), std::string::npos);
  EXPECT_NE(testing::readFile(file).find("FontSize=12"), std::string::npos);
  ASSERT_TRUE(env.SetAutoRunUpdate(true));
  EXPECT_TRUE(env.IsAutoRunUpdate());
}

TEST(AutoRunSetting, UnwritableSettingsFileIsReported) {
  testing::TemporaryHome home;
  AppRunEnv env(u"");
  fs::remove_all(toNativePath(env.GetAppDataFolder()));
  testing::writeFile(toNativePath(env.GetAppDataFolder()), "a file where the data folder should be");
  EXPECT_FALSE(env.SetAutoRunUpdate(false));
  EXPECT_TRUE(env.IsAutoRunUpdate());
}

class RecordingPresenter : public MessageBoxPresenter {
 public:
  std::u16string caption, text;
  void showMessage(std::u16string_view shownCaption, std::u16string_view shownText) override {
    caption = shownCaption;
    text = shownText;
  }
};

TEST(SystemInfo, ListsCommandLineVersionAndFolders) {
  testing::TemporaryHome home;
  AppRunEnv env(u"/file:\"/l/a b.epub\"");
  const ProgramFolder& f = env.GetFolders();
  const std::u16string expected =
      u"/file:\"/l/a b.epub\"\r\nOS Ver:" + utf8ToUtf16(std::to_string(f.GetOsMajorVersion())) + u"." +
      utf8ToUtf16(std::to_string(f.GetOsMinorVersion())) + u"\r\nprogramFilesFolder:" + f.GetProgramFilesFolder() +
      u"\r\nlumenoFolder:" + f.GetLumenoFolder() + u"\r\nwindowsSystemFolder:/usr/lib\r\nmyDocumentFolder:" +
      f.GetMyDocumentFolder() + u"\r\nappDataFolder:" + f.GetAppDataFolder() + u"\r\ndefaultBookFolder:" +
      f.GetDefaultBookFolder();
  EXPECT_EQ(SystemInfoText(env.GetCommandLine(), f), expected);

  RecordingPresenter presenter;
  env.ShowSystemInfo(presenter);
  EXPECT_EQ(presenter.caption, u"시스템 정보 확인");
  EXPECT_EQ(presenter.text, expected);
}

}  // namespace
}  // namespace lumeno
