// The configuration's folders, the settings file's reading rules and
// defaults, saving, and the window position.
#include "reader/reader_config.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

using lumeno::testing::TemporaryHome;
using lumeno::testing::writeFile;

// Worked out on each call rather than kept in a constant, so call it once the case's TemporaryHome
// is in place.
std::filesystem::path settingsPath() { return lumeno::appDataFolder() / "Lumeno" / "setinfo.ini"; }

// With no settings file written first, the values checked here are the defaults, and the folders
// exist because constructing the configuration creates them.
TEST(ReaderConfig, FreshUserGetsFoldersAndDefaults) {
  TemporaryHome home;
  ReaderConfig config;
  EXPECT_EQ(config.settingsFile, settingsPath());
  EXPECT_TRUE(std::filesystem::is_directory(config.msgFolder));
  EXPECT_TRUE(std::filesystem::is_directory(config.defaultShelfFolder));
  EXPECT_EQ(config.defaultShelfFolder, lumeno::documentsFolder() / "Book" / u8"기본책꽂이");
  EXPECT_EQ(config.view.skinFolderName, u"default");
  EXPECT_EQ(config.view.lineSpace, 20);
  EXPECT_EQ(config.view.defaultFont, u"나눔명조");
  EXPECT_EQ(config.view.defaultFontSize, 11);
  // The font height follows from the size: 11 * 96 / 72 = 14.67, rounded to 15.
  EXPECT_EQ(config.view.baseFont.lfHeight, 15);
  EXPECT_EQ(std::u16string(config.view.baseFont.lfFaceName), u"나눔명조");
  EXPECT_TRUE(config.view.twoPageView);
  EXPECT_FALSE(config.view.widePageView);
  EXPECT_EQ(config.lastReaderState, 1);
  EXPECT_EQ(config.view.nextPageFocus, 2);
  EXPECT_TRUE(config.autoRun);
}

// A value out of range falls back to the default instead of the nearest bound: a line space of 56
// reads as 20 while 55 stays, and a font size of 5 or 129 reads as 11 while 6 and 128 stay.
// TwoPageView=2 counts as off, a missing key as on. The first side is taken only when
// isChangedSideFirst=1 stands beside it.
TEST(ReaderConfig, ReadingRulesClampAndFlags) {
  struct Case {
    const char* lines;
    int32_t lineSpace, fontSize;
    bool twoPageView;
    int32_t side;
  } cases[] = {
      {"[BookView]\nLineSpace=0\nDefaultFontSize=5\nTwoPageView=2\n", 20, 11, false, 0},
      {"[BookView]\nLineSpace=-3\nDefaultFontSize=129\n", 20, 11, true, 0},
      {"[BookView]\nLineSpace=56\nDefaultFontSize=6\n", 20, 6, true, 0},
      {"[BookView]\nLineSpace=55\nDefaultFontSize=128\nTwoPageView=1\n", 55, 128, true, 0},
      {"[pdf]\nwhichSideIsFirst=1\n", 20, 11, true, 0},
      {"[pdf]\nwhichSideIsFirst=1\nisChangedSideFirst=0\n", 20, 11, true, 0},
      {"[pdf]\nwhichSideIsFirst=1\nisChangedSideFirst=1\n", 20, 11, true, 1},
  };
  for (const Case& c : cases) {
    // A new home for each case keeps one case's settings from the next. It is declared before the
    // configuration, which saves on destruction and so must go first.
    TemporaryHome home;
    writeFile(settingsPath(), c.lines);
    ReaderConfig config;
    EXPECT_EQ(config.view.lineSpace, c.lineSpace) << c.lines;
    EXPECT_EQ(config.view.defaultFontSize, c.fontSize) << c.lines;
    EXPECT_EQ(config.view.twoPageView, c.twoPageView) << c.lines;
    EXPECT_EQ(config.view.whichSideIsFirst, c.side) << c.lines;
    // Holds after loading even where the file says 0 or lacks the key, so the next save marks the
    // side as valid.
    EXPECT_TRUE(config.isChangedSideFirst);
  }
}

TEST(ReaderConfig, SaveWritesBackAndAlwaysClearsTheWideView) {
  TemporaryHome home;
  writeFile(settingsPath(), "[BookView]\nWidePageView=1\n");
  {
    // Nothing here calls a save: leaving the block destroys the configuration, and that writes the
    // file.
    ReaderConfig config;
    EXPECT_TRUE(config.view.widePageView);
    config.view.lineSpace = 30;
    config.view.defaultFont = u"나눔고딕";
    config.lastReadBookFilePath = u"/b/책.epub";
    config.lastReaderState = 2;
  }
  // Reads the file without going through ReaderConfig; the "?" default makes a key that was never
  // written fail the comparison.
  auto read = [](std::u16string_view section, std::u16string_view key) {
    return lumeno::getPrivateProfileString(section, key, u"?", settingsPath());
  };
  EXPECT_EQ(read(u"BookView", u"WidePageView"), u"0");
  EXPECT_EQ(read(u"BookView", u"LineSpace"), u"30");
  EXPECT_EQ(read(u"BookView", u"DefaultFont"), u"나눔고딕");
  EXPECT_EQ(read(u"Book", u"LastReadBookFilePath"), u"/b/책.epub");
  EXPECT_EQ(read(u"Lumeno", u"LastReaderState"), u"2");
  EXPECT_EQ(read(u"pdf", u"isChangedSideFirst"), u"1");
  ReaderConfig again;
  EXPECT_EQ(again.view.lineSpace, 30);
  EXPECT_FALSE(again.view.widePageView);
}

TEST(ReaderConfig, WindowPositionRoundTripsAndTopIsNeverNegative) {
  TemporaryHome home;
  {
    ReaderConfig config;
    EXPECT_EQ(config.windowRect.right, 0);
    EXPECT_FALSE(config.windowMaximised);
    // Only the top is raised, from -20 to 0; the bottom stays at 600, so the restored window is 20
    // shorter.
    config.SaveWindowPosition(RECT{10, -20, 810, 600}, true);
  }
  {
    ReaderConfig config;
    EXPECT_EQ(config.windowRect.left, 10);
    EXPECT_EQ(config.windowRect.top, 0);
    EXPECT_EQ(config.windowRect.right, 810);
    EXPECT_EQ(config.windowRect.bottom, 600);
    EXPECT_TRUE(config.windowMaximised);
    // Saving an ordinary window must also clear the maximised flag stored by the block before.
    config.SaveWindowPosition(RECT{10, 20, 810, 600}, false);
  }
  ReaderConfig config;
  EXPECT_FALSE(config.windowMaximised);
}

TEST(ReaderConfig, UserMessageFileWinsOverTheInstalledOne) {
  TemporaryHome home;
  lumeno::testing::ScratchFolder program;
  writeFile(program.path() / "msg" / "kr.ini", "[Message]\nmsg1=설치본\n");
  setenv("LUMENO_PROGRAM_FOLDER", program.path().c_str(), 1);
  {
    ReaderConfig config;
    EXPECT_EQ(config.messages.GetText(1), u"설치본");
  }
  // The installed file is still there, so this shows precedence and not just a fallback.
  writeFile(lumeno::appDataFolder() / "Lumeno" / "msg" / "kr.ini", "[Message]\nmsg1=사용자\n");
  {
    ReaderConfig config;
    EXPECT_EQ(config.messages.GetText(1), u"사용자");
  }
  unsetenv("LUMENO_PROGRAM_FOLDER");
}

// LOGFONTW holds 32 characters for the face name, and the last is needed for the terminating null.
TEST(SetFaceName, CutsLongNamesAt31Characters) {
  LOGFONTW font;
  SetFaceName(font, std::u16string(40, u'가'));
  EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(31, u'가'));
}

}  // namespace
}  // namespace Qorin
