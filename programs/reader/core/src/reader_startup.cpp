// The start-up decisions of reader_startup.h.
#include "reader/reader_startup.h"

#include <array>
#include <filesystem>

#include "platform/paths.h"
#include "platform/text.h"
#include "reader/reader_config.h"
#include "reader/reader_host.h"
#include "runenv/app_run_env.h"
#include "storebook/book_kinds.h"

namespace Qorin {

// Carries the start-up values from the run environment into the reader's configuration.
// ReadStartupArgs fills one StartupArgs, which DownloadCommandLineBook may update with the fetched
// file and its address, CheckCommandLineBookName tests and ApplyStartupArgs copies out. The
// download has to come before the other two, since both read the `file` it sets.
StartupArgs ReadStartupArgs(const lumeno::AppRunEnv& runEnv) {
  StartupArgs args;
  struct Key {
    std::u16string_view name;
    std::u16string StartupArgs::*member;
  };
  constexpr std::array<Key, 10> keys = {{{u"skin", &StartupArgs::skin},
                                         {u"alert", &StartupArgs::alert},
                                         {u"file", &StartupArgs::file},
                                         {u"pbpage", &StartupArgs::pbpage},
                                         {u"open", &StartupArgs::open},
                                         {u"burl", &StartupArgs::burl},
                                         {u"iurl", &StartupArgs::iurl},
                                         {u"id", &StartupArgs::id},
                                         {u"bookshelf", &StartupArgs::bookshelf},
                                         {u"parvo", &StartupArgs::parvo}}};
  for (const Key& key : keys) runEnv.GetValue(key.name, args.*(key.member));
  return args;
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return lumeno::endsWithIgnoreCase(text, suffix);
}

// Only the address's own file name is used, so a crafted address cannot
// place the file outside the book folder or under a name with a query.
std::optional<std::u16string> AppendUrlFileName(std::u16string_view folder, std::u16string_view address) {
  std::optional<std::u16string> name = lumeno::fileNameFromUrl(address);
  if (!name) return std::nullopt;
  return lumeno::joinPath(folder, *name);
}

// An empty `open` asks for no download and returns true with args untouched. False follows exactly
// one message, and leaves `file` and `bookUrl` as they came in.
bool DownloadCommandLineBook(StartupArgs& args, std::u16string_view defaultBookFolder, const RunDownload& download,
                             const ShowMessage& showMessage) {
  if (args.open.empty()) return true;
  const lumeno::BookKind* kind = lumeno::bookKindOfPath(args.open);
  // `open` is itself the address only when its book kind carries kReaderOpenAddress; with another
  // kind, or none, it merely requests the download, and burl, then iurl, supplies the address.
  std::u16string address = kind && (kind->uses & lumeno::kReaderOpenAddress) ? args.open : std::u16string();
  if (address.empty()) address = !args.burl.empty() ? args.burl : args.iurl;
  if (address.empty()) {
    showMessage(0, kMessageNoBookAddress);
    return false;
  }
  std::optional<std::u16string> target = AppendUrlFileName(defaultBookFolder, address);
  if (!target || !download(address, *target)) {
    showMessage(0, kMessageDownloadFailed);
    return false;
  }
  args.file = *target;
  args.bookUrl = address;
  return true;
}

bool CheckCommandLineBookName(const StartupArgs& args, const ShowMessage& showMessage) {
  // U+FFFD is what decoding puts in place of bytes it cannot read, but a real name may contain it
  // too, so a file that exists under the name passes. A failed lookup counts as absent instead of
  // throwing.
  if (args.file.find(u'\uFFFD') == std::u16string::npos) return true;
  std::error_code error;
  if (std::filesystem::exists(lumeno::diskPath(args.file), error)) return true;
  showMessage(0, kMessageBookNameNotUtf8);
  return false;
}

void ApplyStartupArgs(const StartupArgs& args, ReaderConfig& config, ReaderHost& host) {
  if (!args.skin.empty()) host.ChangeSettingsNow([&args](ViewSettings& view) { view.skinFolderName = args.skin; });
  config.fileArg = args.file;
  // The address actually downloaded wins; without a download bookUrl adds nothing and burl, then
  // iurl, is taken. Unlike the skin, these fields are overwritten even by empty values.
  config.urlArg = !args.bookUrl.empty() ? args.bookUrl : !args.burl.empty() ? args.burl : args.iurl;
  config.pbpageArg = args.pbpage;
  config.idArg = args.id;
  config.bookshelfArg = args.bookshelf;
}

}  // namespace Qorin
