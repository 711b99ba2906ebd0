// The run-environment record the shelf, the launcher and the audio-book
// player build at start: the command line and its keys, the program folders,
// the book to open (a local file or a download address), where a download
// is saved, which program the launcher starts, the URL-scheme registration,
// the shared "AutoRun" setting and the system information.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runenv/program_folder.h"
#include "runenv/run_env.h"

namespace lumeno {

class MimeDefaults;
class MessageBoxPresenter;

// Which program the launcher starts.
enum LaunchTarget : int32_t {
  kLaunchReader = 0,
  kLaunchBulkDownloader = 1,
  kLaunchAudioBookPlayer = 2,
  kLaunchShelf = 3,
};

// The program file name of a launch target, as found in the program folder.
std::u16string_view LaunchTargetProgram(LaunchTarget target);

// True for an "http://" or "https://" address (the scheme in any case).
bool IsWebAddress(std::u16string_view text);

class AppRunEnv {
 public:
  explicit AppRunEnv(std::u16string_view commandLine);
  // From the program's own argv elements (CRunEnv).
  explicit AppRunEnv(const std::vector<std::u16string>& arguments);
  ~AppRunEnv();

  bool GetValue(std::u16string_view key, std::u16string& value) const { return runEnv.GetValue(key, value); }
  const std::u16string& GetCommandLine() const { return runEnv.GetCommandLine(); }
  const std::u16string& GetLumenoFolder() const { return folders.GetLumenoFolder(); }
  const std::u16string& GetAppDataFolder() const { return folders.GetAppDataFolder(); }
  const std::u16string& GetMyDocumentFolder() const { return folders.GetMyDocumentFolder(); }
  const std::u16string& GetDefaultBookFolder() const { return folders.GetDefaultBookFolder(); }
  const std::u16string& GetAudioBookFolder() const { return folders.GetAudioBookFolder(); }
  const ProgramFolder& GetFolders() const { return folders; }

  const std::u16string& GetBookNum() const { return bookNum; }
  const std::u16string& GetSplitNum() const { return splitNum; }
  const std::u16string& GetFileType() const { return fileType; }
  const std::u16string& GetLocalFile() const { return localFile; }
  const std::u16string& GetBookUrl() const { return bookUrl; }
  // Empty when the address is not a web address or names no safe file.
  const std::u16string& GetDownloadPath() const { return downloadPath; }
  bool IsRemote() const { return isRemote; }

  void SetRemoteBook(std::u16string_view address);
  void SetLocalBook(std::u16string_view path);
  // downloadPath when the book is remote, else localFile.
  const std::u16string& GetBookPath() const { return isRemote ? downloadPath : localFile; }

  LaunchTarget GetLaunchTarget() const;
  // The full path of the program the launcher starts; it passes its own
  // command line on to it.
  std::u16string GetLaunchProgram() const;

  // Installs the link handler for "vantiroshelf:" and "vantiroshelfs:" links:
  // its desktop entry in the user's applications folder (written only when
  // missing or different) and, through `defaults`, the default handler for
  // both schemes where the user has chosen none.  False when the desktop
  // entry cannot be written.
  bool RegisterUrlProtocols(MimeDefaults& defaults) const;
  bool RegisterUrlProtocols() const;  // with xdg-mime

  // The "AutoRun" value of section "Updater" in "setinfo.ini": true when it
  // is 1 or missing.
  bool IsAutoRunUpdate() const;
  // Writes "1" or "0"; false when the settings file cannot be written (or
  // there is no data folder for it).
  bool SetAutoRunUpdate(bool on) const;

  // Shows the system-information text (SystemInfoText) with the caption
  // "시스템 정보 확인" and an OK button.
  void ShowSystemInfo(MessageBoxPresenter& presenter) const;

 private:
  void ReadBookKeys();
  void ParseBookFileName(std::u16string_view path);
  void MakeDownloadPath();

  CRunEnv runEnv;
  ProgramFolder folders;
  std::u16string bookNum;
  std::u16string splitNum;
  std::u16string fileType;
  std::u16string localFile;
  std::u16string bookUrl;
  std::u16string downloadPath;
  bool isRemote = false;
};

}  // namespace lumeno
