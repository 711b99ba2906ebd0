// The folders every program works with: the user's documents and the book
// folders below them, the data folder holding "setinfo.ini", and the folder
// of the running program.  Computed once, in the constructor, which also
// creates the folders a book needs before it can be saved.
//
// On Linux the data folder is $XDG_DATA_HOME/Lumeno, documents are the XDG
// documents folder, and the program folder is that of the executable.  The
// Program Files folder has no Linux meaning; it is the program folder's
// parent (the install prefix), and the system folder is "/usr/lib".  Both are
// only shown in the system information and used as update placeholders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumeno {

// The system version the programs report to the store and show in the
// system information: the kernel release's major and minor numbers (0, 0
// when unknown).
struct SystemVersion {
  int32_t major = 0;
  int32_t minor = 0;
};
SystemVersion systemVersion();

// Whether `path` lies in a folder whose book files the library knows by the
// store numbers in their names: the book root in the user's documents (the
// default shelf, the audio books and the shelf's library folder lie in it)
// or the book folder the shelf's settings name.  Links and ".." are
// resolved first.  A file elsewhere is no library book, whatever its name.
bool IsInLibraryBookFolders(std::u16string_view path);

class ProgramFolder {
 public:
  ProgramFolder();
  virtual ~ProgramFolder();

  int32_t GetOsMajorVersion() const { return osMajorVersion; }
  int32_t GetOsMinorVersion() const { return osMinorVersion; }
  const std::u16string& GetProgramFilesFolder() const { return programFilesFolder; }
  const std::u16string& GetWindowsSystemFolder() const { return windowsSystemFolder; }
  const std::u16string& GetMyDocumentFolder() const { return myDocumentFolder; }
  const std::u16string& GetDefaultBookFolder() const { return defaultBookFolder; }
  const std::u16string& GetShelfBookFolder() const { return shelfBookFolder; }
  const std::u16string& GetAppDataFolder() const { return appDataFolder; }
  const std::u16string& GetLumenoFolder() const { return lumenoFolder; }
  const std::u16string& GetAudioBookFolder() const { return audioBookFolder; }
  // Empty when there is no data folder: the setting is then neither read nor
  // written, rather than put in the file system's root.
  const std::u16string& GetSettingsFile() const { return settingsFile; }

  // The user's book folder: the "bookFolder" text value of the shelf's
  // settings key when it is present and not empty, else the shelf's own book
  // folder.  Read on every call.
  std::u16string GetBookFolder() const;

  // A plain text (REG_SZ) value of a per-user key; empty when the value is
  // missing or of another type.
  static std::u16string QueryRegistryString(std::u16string_view keyPath, std::u16string_view valueName);

 private:
  void InitFolders();
  void CreateFolders() const;

  std::u16string programFilesFolder;
  std::u16string windowsSystemFolder;
  std::u16string myDocumentFolder;
  std::u16string defaultBookFolder;
  std::u16string shelfBookFolder;
  std::u16string appDataFolder;
  std::u16string lumenoFolder;
  std::u16string audioBookFolder;
  int32_t osMajorVersion = 0;
  int32_t osMinorVersion = 0;
  std::u16string settingsFile;
};

}  // namespace lumeno
