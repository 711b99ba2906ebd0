// The book keys of a command line: which book to open, where a download is
// saved, and which program the launcher starts.
#include "runenv/app_run_env.h"

#include <optional>

#include "platform/paths.h"
#include "platform/text.h"
#include "storebook/book_file_name.h"
#include "storebook/book_kinds.h"

namespace lumeno {

std::u16string_view LaunchTargetProgram(LaunchTarget target) {
  switch (target) {
    case kLaunchBulkDownloader:
      return u"Fetchery";
    case kLaunchAudioBookPlayer:
      return u"Sonaro";
    case kLaunchShelf:
      return u"VantiroShelf";
    case kLaunchReader:
      break;
  }
  return u"Lumeno";
}

bool IsWebAddress(std::u16string_view text) {
  return startsWithIgnoreCase(text, u"http://") || startsWithIgnoreCase(text, u"https://");
}

AppRunEnv::AppRunEnv(std::u16string_view commandLine) : runEnv(commandLine) { ReadBookKeys(); }

AppRunEnv::AppRunEnv(const std::vector<std::u16string>& arguments) : runEnv(arguments) { ReadBookKeys(); }

AppRunEnv::~AppRunEnv() = default;

// burl wins over iurl and both over open; file decides that the local file is
// opened while the download address and path are still filled in.  An open
// value that is no web address names a local file.
void AppRunEnv::ReadBookKeys() {
  std::u16string value;
  if (runEnv.GetValue(u"open", value)) {
    isRemote = IsWebAddress(value);
    (isRemote ? bookUrl : localFile) = value;
    ParseBookFileName(value);
  }
  if (runEnv.GetValue(u"burl", value) || runEnv.GetValue(u"iurl", value)) {
    isRemote = true;
    bookUrl = value;
    ParseBookFileName(value);
  }
  if (runEnv.GetValue(u"file", value)) {
    isRemote = false;
    localFile = value;
    ParseBookFileName(value);
  }
  MakeDownloadPath();
}

// Book numbers come from the run environment's reading of book file names.
// A web address contributes only the file name it would be saved under.
void AppRunEnv::ParseBookFileName(std::u16string_view path) {
  bookNum.clear();
  splitNum.clear();
  fileType.clear();
  std::optional<std::u16string> name = IsWebAddress(path) ? fileNameFromUrl(path) : std::u16string(path);
  if (!name) return;

  BookFileName parsed = parseBookFileName(*name, NameReading::RunEnvironment);
  fileType = std::move(parsed.letter);
  bookNum = std::move(parsed.number);
  splitNum = std::move(parsed.volume);
  // The numbers end up in file names: only letters and digits will do.
  if (!isStoreNumber(bookNum) || !isStoreNumber(splitNum)) {
    bookNum.clear();
    splitNum.clear();
  }
}

void AppRunEnv::MakeDownloadPath() {
  downloadPath.clear();
  if (!IsWebAddress(bookUrl)) return;
  const std::optional<std::u16string> name = fileNameFromUrl(bookUrl);
  if (!name) return;
  const std::u16string& folder =
      GetFileTypeCode(*name) == kBaudFileType ? folders.GetAudioBookFolder() : folders.GetDefaultBookFolder();
  if (!folder.empty()) downloadPath = joinPath(folder, *name);
}

void AppRunEnv::SetRemoteBook(std::u16string_view address) {
  isRemote = true;
  localFile.clear();
  bookUrl = address;
  MakeDownloadPath();
  ParseBookFileName(bookUrl);
}

void AppRunEnv::SetLocalBook(std::u16string_view path) {
  isRemote = false;
  localFile = path;
  ParseBookFileName(localFile);
}

LaunchTarget AppRunEnv::GetLaunchTarget() const {
  std::u16string ignored;
  if (runEnv.GetValue(u"fetchery", ignored)) return kLaunchBulkDownloader;
  if (runEnv.GetValue(u"vantiroshelf", ignored)) return kLaunchShelf;
  if (GetFileTypeGroup(GetBookPath()) == kAudioBookGroup) return kLaunchAudioBookPlayer;
  return kLaunchReader;
}

std::u16string AppRunEnv::GetLaunchProgram() const {
  return joinPath(folders.GetLumenoFolder(), LaunchTargetProgram(GetLaunchTarget()));
}

}  // namespace lumeno
