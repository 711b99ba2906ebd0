// The reader's start-up decisions, without a window: which command-line
// keys it reads, whether a book must be downloaded first, from which
// address and into which file.  The program (CLumenoApp) runs them with
// the download dialog and the message box it owns.
//
// The command line arrives as argv and is rebuilt into its text; the keys
// are read from it as the run environment reads them.  A book is
// downloaded only when "open" is given: "open" itself when it names a
// book-package address (".bpi", ".qzp", ".qzz", ".epp", ".ppub", ".ppdf"),
// else "burl", else "iurl".  The file it is saved to is the default book
// folder joined with the address's own file name: its last path segment
// without query and fragment, refused when it could leave the folder or is
// otherwise unsafe.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno {
class AppRunEnv;
}

namespace Qorin {

class ReaderConfig;
class ReaderHost;

struct StartupArgs {
  std::u16string skin, alert, file, pbpage, open, burl, iurl, id, bookshelf, parvo;
  // The address of the book to download (empty when none).
  std::u16string bookUrl;
};

// Message numbers of the start-up.
inline constexpr int32_t kMessageNoBookAddress = 1;
inline constexpr int32_t kMessageDownloadFailed = 4;
// The book file's name on the command line is not UTF-8.
inline constexpr int32_t kMessageBookNameNotUtf8 = 83;

StartupArgs ReadStartupArgs(const lumeno::AppRunEnv& runEnv);

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// folder + "/" + the file name of the address; none when the address names
// no safe file name.
std::optional<std::u16string> AppendUrlFileName(std::u16string_view folder, std::u16string_view address);

// Runs the download (the modal dialog, answering whether the whole file
// arrived); shows a message through `showMessage` (extra, id) on failure.
using RunDownload = std::function<bool(const std::u16string& url, const std::u16string& targetPath)>;
using ShowMessage = std::function<void(int32_t extra, int32_t id)>;

// Answers whether the reader may go on: nothing to download, or the
// download succeeded (then `args.file` names the downloaded book and
// `args.bookUrl` its address).
bool DownloadCommandLineBook(StartupArgs& args, std::u16string_view defaultBookFolder, const RunDownload& download,
                             const ShowMessage& showMessage);

// Answers whether the reader may go on to open the command line's book
// file; shows the message through `showMessage` when not.  A name whose
// bytes are not UTF-8 reaches the reader with U+FFFD where they were, so no
// file answers to it: that book is not damaged, and another download of it
// would not help, as the message for a file that does not open would say.
bool CheckCommandLineBookName(const StartupArgs& args, const ShowMessage& showMessage);

// Copies the command line's values into the configuration: the book, its
// address and where to open it, and a skin for this run.  The skin goes in
// as a change made at once, so a settings dialog's later commit keeps it.
void ApplyStartupArgs(const StartupArgs& args, ReaderConfig& config, ReaderHost& host);

}  // namespace Qorin
