// ReaderConfig: the reader's configuration record.  It finds the reader's
// folders (creating the missing ones), reads the view settings from
// "setinfo.ini" in the reader's data folder, the main window's last position
// from the per-user registry, builds the default text font, and holds the
// message table.  Start-up builds one before anything else and copies a few
// command-line values into it; the reading host and the settings dialogs
// read and change its members directly; the destructor writes the settings
// back.
//
// Folders: the data folder is "<application data>/Lumeno" (XDG data home),
// the book folder "<documents>/Book" with the default shelf folder
// "기본책꽂이" inside it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/logfont.h"
#include "platform/types.h"
#include "reader/reader_messages.h"

namespace Qorin {

class ReaderConfig {
 public:
  ReaderConfig();
  ~ReaderConfig();
  ReaderConfig(const ReaderConfig&) = delete;
  ReaderConfig& operator=(const ReaderConfig&) = delete;

  bool InitFolders();
  bool FindMessageFile();
  bool InitBookFolders();
  void Load();
  void Save();
  void BuildBaseFont();
  void LoadWindowPosition();
  void SaveWindowPosition(const RECT& rect);

  std::filesystem::path programFolder;
  std::filesystem::path dataFolder;
  std::filesystem::path settingsFile;
  std::filesystem::path msgFolder;
  std::filesystem::path messageFile;
  ReaderMessageTable messages;
  std::filesystem::path bookFolder;
  std::filesystem::path defaultShelfFolder;
  RECT windowRect{0, 0, 0, 0};
  std::u16string skinFolderName;
  std::u16string fileArg, urlArg, pbpageArg, idArg, bookshelfArg;
  std::u16string bgName;
  int32_t lineSpace = 0, heightMargin = 0, widthMargin = 0, textAlign = 0;
  std::u16string defaultFont;
  int32_t defaultFontSize = 0;
  LOGFONTW baseFont{};
  bool twoPageView = false, widePageView = false, useSameFont = false;
  std::u16string lastReadBookFilePath;
  int32_t lastReaderState = 0;
  bool showTitle = false, showEBPage = false, showPBPage = false, showPosPercent = false, showOneLineHelp = false;
  bool autoUp = false, showImgRatio = false, imageTwoPageView = false, showIBPage = false, lrKeyImgDrag = false;
  bool autoRun = false;
  int32_t nextPageScale = 0, nextPageFocus = 0, pageDirection = 0, whichSideIsFirst = 0;
  bool isChangedSideFirst = false;
};

// Sets the face of a font description: at most 31 characters, a longer name
// is cut there.
void SetFaceName(LOGFONTW& font, std::u16string_view face);

}  // namespace Qorin
