// ReaderConfig: the reader's configuration record.  It finds the reader's
// folders (creating the missing ones), reads the view settings from
// "setinfo.ini" in the reader's data folder, the main window's last position
// from the per-user registry, builds the default text font, and holds the
// message table.  Start-up builds one before anything else and copies a few
// command-line values into it; the view settings are one value (`view`)
// that the reading host commits the settings dialogs' pending copy into;
// the destructor writes the settings back.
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
#include "reader/view_settings.h"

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
  // The window's normal rectangle, and whether it was maximised over it: a
  // maximised window comes back maximised, its restore button returning to
  // the normal rectangle.
  void SaveWindowPosition(const RECT& rect, bool maximised);

  std::filesystem::path programFolder;
  std::filesystem::path dataFolder;
  std::filesystem::path settingsFile;
  std::filesystem::path msgFolder;
  std::filesystem::path messageFile;
  ReaderMessageTable messages;
  std::filesystem::path bookFolder;
  std::filesystem::path defaultShelfFolder;
  RECT windowRect{0, 0, 0, 0};
  bool windowMaximised = false;
  std::u16string fileArg, urlArg, pbpageArg, idArg, bookshelfArg;
  ViewSettings view;
  std::u16string lastReadBookFilePath;
  int32_t lastReaderState = 0;
  bool autoRun = false;
  bool isChangedSideFirst = false;
};

}  // namespace Qorin
