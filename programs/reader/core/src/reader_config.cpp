// Loading and saving the reader's configuration (reader_config.h).
#include "reader/reader_config.h"

#include <system_error>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "storebook/book_folders.h"

namespace Qorin {
namespace {

constexpr std::u16string_view kWindowPositionKey = u"Software\\Lumeno\\Lumeno\\WindowPosition";

bool ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

// Muldiv as Windows rounds it: to the nearest, halves away from zero.
int32_t mulDiv(int32_t number, int32_t numerator, int32_t denominator) {
  int64_t product = int64_t(number) * numerator;
  int64_t half = denominator / 2;
  return int32_t(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

void SetFaceName(LOGFONTW& font, std::u16string_view face) {
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  size_t count = std::min(face.size(), size_t(LF_FACESIZE - 1));
  std::copy_n(face.begin(), count, font.lfFaceName);
}

ReaderConfig::ReaderConfig() {
  InitFolders();
  FindMessageFile();
  InitBookFolders();
  Load();
  BuildBaseFont();
  LoadWindowPosition();
}

ReaderConfig::~ReaderConfig() { Save(); }

bool ReaderConfig::InitFolders() {
  programFolder = lumeno::programFolder();
  std::filesystem::path appData = lumeno::appDataFolder();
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
  if (!messageFile.empty() && messages.SetPrimaryFile(messageFile)) return true;
  return !programFolder.empty() && messages.SetPrimaryFile(programFolder / "msg" / "kr.ini");
}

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

void ReaderConfig::Load() {
  const std::filesystem::path& file = settingsFile;
  auto text = [&](std::u16string_view section, std::u16string_view key, std::u16string_view fallback) {
    std::u16string value = lumeno::getPrivateProfileString(section, key, fallback, file);
    if (value.size() > 259) value.resize(259);
    return value;
  };
  auto number = [&](std::u16string_view section, std::u16string_view key, int32_t fallback) {
    return lumeno::getPrivateProfileInt(section, key, fallback, file);
  };
  auto flag = [&](std::u16string_view section, std::u16string_view key, bool fallback) {
    return number(section, key, fallback ? 1 : 0) == 1;
  };
  skinFolderName = text(u"Skin", u"SkinFolderName", u"default");
  bgName = text(u"Skin", u"BgName", u"default");
  lastReadBookFilePath = text(u"Book", u"LastReadBookFilePath", u"");
  lastReaderState = number(u"Lumeno", u"LastReaderState", 1);
  lineSpace = number(u"BookView", u"LineSpace", 20);
  if (lineSpace <= 0 || lineSpace > 55) lineSpace = 20;
  heightMargin = number(u"BookView", u"HeightMargin", 0);
  widthMargin = number(u"BookView", u"WidthMargin", 0);
  textAlign = number(u"BookView", u"TextAlign", 0);
  twoPageView = flag(u"BookView", u"TwoPageView", true);
  widePageView = flag(u"BookView", u"WidePageView", false);
  useSameFont = flag(u"BookView", u"UseSameFont", false);
  defaultFont = text(u"BookView", u"DefaultFont", u"나눔명조");
  defaultFontSize = number(u"BookView", u"DefaultFontSize", 11);
  if (defaultFontSize < 6 || defaultFontSize > 128) defaultFontSize = 11;
  showTitle = flag(u"BookView", u"ShowTitle", true);
  showEBPage = flag(u"BookView", u"ShowEBPage", true);
  showPBPage = flag(u"BookView", u"ShowPBPage", false);
  showPosPercent = flag(u"BookView", u"ShowPosPercent", true);
  showOneLineHelp = flag(u"BookView", u"ShowOneLineHelp", true);
  imageTwoPageView = flag(u"iBook", u"TwoPageView", true);
  autoUp = flag(u"iBook", u"AutoUp", true);
  showImgRatio = flag(u"iBook", u"ShowImgRatio", true);
  showIBPage = flag(u"iBook", u"ShowIBPage", true);
  autoRun = flag(u"Updater", u"AutoRun", true);
  lrKeyImgDrag = flag(u"iBook", u"LRKeyImgDrag", false);
  nextPageScale = number(u"pdf", u"nextPageScale", 0);
  nextPageFocus = number(u"pdf", u"nextPageFocus", 2);
  pageDirection = number(u"pdf", u"pageDirection", 0);
  whichSideIsFirst = number(u"pdf", u"whichSideIsFirst", 0);
  isChangedSideFirst = flag(u"pdf", u"isChangedSideFirst", false);
  // Files from before the first-side setting was changeable hold a value
  // nobody chose; it is reset once and the file marked as converted.
  if (!isChangedSideFirst) {
    whichSideIsFirst = 0;
    isChangedSideFirst = true;
  }
}

void ReaderConfig::Save() {
  if (settingsFile.empty()) return;
  const std::filesystem::path& file = settingsFile;
  auto text = [&](std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    lumeno::writePrivateProfileString(section, key, value, file);
  };
  auto number = [&](std::u16string_view section, std::u16string_view key, int32_t value) {
    text(section, key, lumeno::u16format(u"%d", value));
  };
  auto flag = [&](std::u16string_view section, std::u16string_view key, bool value) {
    text(section, key, value ? u"1" : u"0");
  };
  text(u"Skin", u"SkinFolderName", skinFolderName);
  text(u"Skin", u"BgName", bgName);
  text(u"Book", u"LastReadBookFilePath", lastReadBookFilePath);
  number(u"Lumeno", u"LastReaderState", lastReaderState);
  number(u"BookView", u"LineSpace", lineSpace);
  number(u"BookView", u"HeightMargin", heightMargin);
  number(u"BookView", u"WidthMargin", widthMargin);
  number(u"BookView", u"TextAlign", textAlign);
  text(u"BookView", u"DefaultFont", defaultFont);
  number(u"BookView", u"DefaultFontSize", defaultFontSize);
  flag(u"BookView", u"UseSameFont", useSameFont);
  flag(u"BookView", u"TwoPageView", twoPageView);
  // The wide view is chosen per session and always starts off.
  flag(u"BookView", u"WidePageView", false);
  flag(u"BookView", u"ShowPosPercent", showPosPercent);
  flag(u"BookView", u"ShowPBPage", showPBPage);
  flag(u"BookView", u"ShowEBPage", showEBPage);
  flag(u"BookView", u"ShowOneLineHelp", showOneLineHelp);
  flag(u"BookView", u"ShowTitle", showTitle);
  flag(u"iBook", u"TwoPageView", imageTwoPageView);
  flag(u"iBook", u"AutoUp", autoUp);
  flag(u"iBook", u"ShowImgRatio", showImgRatio);
  flag(u"iBook", u"ShowIBPage", showIBPage);
  flag(u"Updater", u"AutoRun", autoRun);
  flag(u"iBook", u"LRKeyImgDrag", lrKeyImgDrag);
  number(u"pdf", u"nextPageScale", nextPageScale);
  number(u"pdf", u"nextPageFocus", nextPageFocus);
  number(u"pdf", u"pageDirection", pageDirection);
  number(u"pdf", u"whichSideIsFirst", whichSideIsFirst);
  number(u"pdf", u"isChangedSideFirst", isChangedSideFirst ? 1 : 0);
}

void ReaderConfig::BuildBaseFont() {
  baseFont = LOGFONTW{};
  baseFont.lfHeight = mulDiv(defaultFontSize, 96, 72);
  baseFont.lfWeight = FW_NORMAL;
  baseFont.lfCharSet = DEFAULT_CHARSET;
  SetFaceName(baseFont, defaultFont);
}

void ReaderConfig::LoadWindowPosition() {
  using lumeno::RegistryRoot;
  auto read = [&](std::u16string_view name, int32_t& member) {
    if (auto value = lumeno::readRegistryDword(RegistryRoot::CurrentUser, kWindowPositionKey, name)) {
      member = int32_t(*value);
    }
  };
  read(u"Left", windowRect.left);
  read(u"Top", windowRect.top);
  read(u"Right", windowRect.right);
  read(u"Bottom", windowRect.bottom);
  if (windowRect.top < 0) windowRect.top = 0;
}

void ReaderConfig::SaveWindowPosition(const RECT& rect) {
  using lumeno::RegistryRoot;
  using lumeno::RegistryValue;
  auto write = [&](std::u16string_view name, int32_t value) {
    lumeno::writeRegistryValue(RegistryRoot::CurrentUser, kWindowPositionKey, name, RegistryValue::dword(uint32_t(value)));
  };
  write(u"Left", rect.left);
  write(u"Top", rect.top);
  write(u"Right", rect.right);
  write(u"Bottom", rect.bottom);
}

}  // namespace Qorin
