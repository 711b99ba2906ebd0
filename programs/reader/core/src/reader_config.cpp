// Loading and saving the reader's configuration (reader_config.h).
#include "reader/reader_config.h"

#include <system_error>
#include <vector>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "storebook/book_folders.h"

namespace Qorin {
namespace {

// Fills the reader's configuration on construction and writes the settings back on destruction.
// The folders come first, because the message file search and the settings load use the paths they
// set; the base font is built after the load has filled the view. Settings go to an ini file in
// the data folder, while the window's place has its own registry key and is written only by
// SaveWindowPosition, not by the destructor.
constexpr std::u16string_view kWindowPositionKey = u"Software\\Lumeno\\Lumeno\\WindowPosition";
// Beside the normal rectangle, as a desktop window's placement keeps it.
constexpr std::u16string_view kWindowMaximisedValue = u"Maximized";

// create_directories returns false for a folder that already exists, so its result is not the
// answer; the is_directory check is. Both calls take an error code, so a file system failure gives
// false instead of an exception.
bool ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

// The results of the folder and message steps are not looked at: a step that fails does not stop
// the ones after it.
ReaderConfig::ReaderConfig() {
  InitFolders();
  FindMessageFile();
  InitBookFolders();
  Load();
  BuildBaseFont();
  LoadWindowPosition();
}

// Changes made to the members while the reader runs reach the settings file here.
ReaderConfig::~ReaderConfig() { Save(); }

bool ReaderConfig::InitFolders() {
  // Set before the early return below, so the message table beside the program can still be found
  // when there is no application data folder.
  programFolder = lumeno::programFolder();
  std::filesystem::path appData = lumeno::appDataFolder();
  // Returning here leaves settingsFile unassigned, and Save writes nothing while that path is
  // empty.
  if (appData.empty() || !ensureFolder(appData)) return false;
  dataFolder = appData / "Lumeno";
  ensureFolder(dataFolder);
  settingsFile = dataFolder / "setinfo.ini";
  msgFolder = dataFolder / "msg";
  ensureFolder(msgFolder);
  messageFile = msgFolder / "kr.ini";
  return true;
}

// The user's own message file wins; without one, the table installed beside
// the program is used, so a fresh user still sees the messages' texts.
bool ReaderConfig::FindMessageFile() {
  // The empty test skips the user's file when InitFolders returned before naming it.
  if (!messageFile.empty() && messages.SetPrimaryFile(messageFile)) return true;
  return !programFolder.empty() && messages.SetPrimaryFile(programFolder / "msg" / "kr.ini");
}

// The folder layout is worked out on the platform layer's own path text, so the documents path is
// converted on the way in and the results on the way out. A failure of either book folder itself
// is not reported; only a missing documents folder gives false.
bool ReaderConfig::InitBookFolders() {
  std::filesystem::path documents = lumeno::documentsFolder();
  if (documents.empty() || !ensureFolder(documents)) return false;
  const lumeno::BookFolders folders = lumeno::bookFoldersUnder(lumeno::fromNativePath(documents));
  bookFolder = lumeno::toNativePath(folders.root);
  ensureFolder(bookFolder);
  defaultShelfFolder = lumeno::toNativePath(folders.defaultShelf);
  ensureFolder(defaultShelfFolder);
  return true;
}

// Each read names its own default, and the keys must match those Save writes, so a new setting
// needs a line in both. A line space or font size out of range goes back to its default rather
// than to the nearest limit.
void ReaderConfig::Load() {
  const lumeno::PrivateProfileReading settings(settingsFile);
  auto text = [&](std::u16string_view section, std::u16string_view key, std::u16string_view fallback) {
    std::u16string value = settings.string(section, key, fallback);
    // Longer values are cut to 259 UTF-16 units, which also applies to the last read book's path.
    if (value.size() > 259) value.resize(259);
    return value;
  };
  auto number = [&](std::u16string_view section, std::u16string_view key, int32_t fallback) {
    return settings.integer(section, key, fallback);
  };
  auto flag = [&](std::u16string_view section, std::u16string_view key, bool fallback) {
    // Only exactly 1 means on: a stored 2 reads as off even where the fallback is true.
    return number(section, key, fallback ? 1 : 0) == 1;
  };
  view.skinFolderName = text(u"Skin", u"SkinFolderName", u"default");
  view.bgName = text(u"Skin", u"BgName", u"default");
  lastReadBookFilePath = text(u"Book", u"LastReadBookFilePath", u"");
  lastReaderState = number(u"Lumeno", u"LastReaderState", 1);
  view.lineSpace = number(u"BookView", u"LineSpace", 20);
  // Accepts 1 to 55; a stored 60 becomes 20, not 55.
  if (view.lineSpace <= 0 || view.lineSpace > 55) view.lineSpace = 20;
  view.heightMargin = number(u"BookView", u"HeightMargin", 0);
  view.widthMargin = number(u"BookView", u"WidthMargin", 0);
  view.textAlign = number(u"BookView", u"TextAlign", 0);
  view.twoPageView = flag(u"BookView", u"TwoPageView", true);
  view.widePageView = flag(u"BookView", u"WidePageView", false);
  view.useSameFont = flag(u"BookView", u"UseSameFont", false);
  view.defaultFont = text(u"BookView", u"DefaultFont", u"나눔명조");
  view.defaultFontSize = number(u"BookView", u"DefaultFontSize", 11);
  // Accepts 6 to 128; a stored 5 becomes 11.
  if (view.defaultFontSize < 6 || view.defaultFontSize > 128) view.defaultFontSize = 11;
  view.showTitle = flag(u"BookView", u"ShowTitle", true);
  view.showEBPage = flag(u"BookView", u"ShowEBPage", true);
  view.showPBPage = flag(u"BookView", u"ShowPBPage", false);
  view.showPosPercent = flag(u"BookView", u"ShowPosPercent", true);
  view.showOneLineHelp = flag(u"BookView", u"ShowOneLineHelp", true);
  // The same key name stands in the BookView section for text books; the section alone keeps the
  // two settings apart.
  view.imageTwoPageView = flag(u"iBook", u"TwoPageView", true);
  view.autoUp = flag(u"iBook", u"AutoUp", true);
  view.showImgRatio = flag(u"iBook", u"ShowImgRatio", true);
  view.showIBPage = flag(u"iBook", u"ShowIBPage", true);
  autoRun = flag(u"Updater", u"AutoRun", true);
  view.lrKeyImgDrag = flag(u"iBook", u"LRKeyImgDrag", false);
  view.nextPageScale = number(u"pdf", u"nextPageScale", 0);
  view.nextPageFocus = number(u"pdf", u"nextPageFocus", 2);
  view.pageDirection = number(u"pdf", u"pageDirection", 0);
  view.whichSideIsFirst = number(u"pdf", u"whichSideIsFirst", 0);
  isChangedSideFirst = flag(u"pdf", u"isChangedSideFirst", false);
  // Files from before the first-side setting was changeable hold a value
  // nobody chose; it is reset once and the file marked as converted.
  if (!isChangedSideFirst) {
    view.whichSideIsFirst = 0;
    // This changes memory only. Save writes the mark as 1, and from then on Load keeps the stored
    // side; until a save succeeds, the reset happens again at each load.
    isChangedSideFirst = true;
  }
}

// Collects the entries in memory and hands them over in a single call at the end.
void ReaderConfig::Save() {
  if (settingsFile.empty()) return;
  // Every key in one replacement of the file, as the writes one by one
  // would leave it.
  std::vector<lumeno::PrivateProfileEntry> entries;
  auto text = [&](std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // Copies all three views, because the entries outlive them: the text number() formats is a
    // temporary that is gone before the file is written.
    entries.push_back({std::u16string(section), std::u16string(key), std::u16string(value)});
  };
  auto number = [&](std::u16string_view section, std::u16string_view key, int32_t value) {
    text(section, key, lumeno::u16format(u"%d", value));
  };
  auto flag = [&](std::u16string_view section, std::u16string_view key, bool value) {
    // Writes 1 or 0, the form in which Load's flag reads them back.
    text(section, key, value ? u"1" : u"0");
  };
  text(u"Skin", u"SkinFolderName", view.skinFolderName);
  text(u"Skin", u"BgName", view.bgName);
  text(u"Book", u"LastReadBookFilePath", lastReadBookFilePath);
  number(u"Lumeno", u"LastReaderState", lastReaderState);
  number(u"BookView", u"LineSpace", view.lineSpace);
  number(u"BookView", u"HeightMargin", view.heightMargin);
  number(u"BookView", u"WidthMargin", view.widthMargin);
  number(u"BookView", u"TextAlign", view.textAlign);
  text(u"BookView", u"DefaultFont", view.defaultFont);
  number(u"BookView", u"DefaultFontSize", view.defaultFontSize);
  flag(u"BookView", u"UseSameFont", view.useSameFont);
  flag(u"BookView", u"TwoPageView", view.twoPageView);
  // The wide view is chosen per session and always starts off.
  flag(u"BookView", u"WidePageView", false);
  flag(u"BookView", u"ShowPosPercent", view.showPosPercent);
  flag(u"BookView", u"ShowPBPage", view.showPBPage);
  flag(u"BookView", u"ShowEBPage", view.showEBPage);
  flag(u"BookView", u"ShowOneLineHelp", view.showOneLineHelp);
  flag(u"BookView", u"ShowTitle", view.showTitle);
  flag(u"iBook", u"TwoPageView", view.imageTwoPageView);
  flag(u"iBook", u"AutoUp", view.autoUp);
  flag(u"iBook", u"ShowImgRatio", view.showImgRatio);
  flag(u"iBook", u"ShowIBPage", view.showIBPage);
  flag(u"Updater", u"AutoRun", autoRun);
  flag(u"iBook", u"LRKeyImgDrag", view.lrKeyImgDrag);
  number(u"pdf", u"nextPageScale", view.nextPageScale);
  number(u"pdf", u"nextPageFocus", view.nextPageFocus);
  number(u"pdf", u"pageDirection", view.pageDirection);
  number(u"pdf", u"whichSideIsFirst", view.whichSideIsFirst);
  number(u"pdf", u"isChangedSideFirst", isChangedSideFirst ? 1 : 0);
  lumeno::writePrivateProfileStrings(entries, settingsFile);
}

void ReaderConfig::BuildBaseFont() { view.BuildBaseFont(); }

// A value missing from the registry leaves its member as it was, so a partly stored rectangle
// mixes stored sides with the earlier ones.
void ReaderConfig::LoadWindowPosition() {
  const lumeno::RegistryKeyReading stored(lumeno::RegistryRoot::CurrentUser, kWindowPositionKey);
  auto read = [&](std::u16string_view name, int32_t& member) {
    if (auto value = stored.dword(name)) {
      // Brings back the sign SaveWindowPosition stored as unsigned: 4294967286 becomes -10, as for
      // a window reaching past the left edge of the main screen.
      member = int32_t(*value);
    }
  };
  read(u"Left", windowRect.left);
  read(u"Top", windowRect.top);
  read(u"Right", windowRect.right);
  read(u"Bottom", windowRect.bottom);
  // Only the top is raised, and the bottom stays: a top of -20 with a bottom of 600 gives a height
  // of 600 instead of 620. A negative left is kept.
  if (windowRect.top < 0) windowRect.top = 0;
  // A missing value counts as not maximised; any value but 0 counts as maximised.
  windowMaximised = stored.dword(kWindowMaximisedValue).value_or(0) != 0;
}

// Stores the caller's rectangle and state without touching windowRect or windowMaximised, which
// keep what was loaded.
void ReaderConfig::SaveWindowPosition(const RECT& rect, bool maximised) {
  using lumeno::RegistryRoot;
  using lumeno::RegistryValue;
  auto write = [&](std::u16string_view name, int32_t value) {
    // Registry numbers of this type are unsigned, so a negative coordinate is stored as its 32-bit
    // pattern. Each value is a write of its own and its result is not looked at, so one that fails
    // does not hold back the others.
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, kWindowPositionKey, name, RegistryValue::dword(uint32_t(value)));
  };
  write(u"Left", rect.left);
  write(u"Top", rect.top);
  write(u"Right", rect.right);
  write(u"Bottom", rect.bottom);
  write(kWindowMaximisedValue, maximised ? 1 : 0);
}

}  // namespace Qorin
