// The KPC player; see kpc_player.h.
#include "reader_epub/kpc_player.h"

#include <filesystem>

#include "bookpackage/book_package.h"

namespace Qorin {

namespace {

constexpr int32_t kMessageUnreadableBook = 75;

// The companion ".hsc" beside the book: the exact name first, then one whose
// extension differs only in letter case, as books copied from elsewhere
// may carry.
std::u16string findCompanion(const std::u16string& folder, const std::u16string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path exact = fs::path(folder + name + u".hsc");
  if (fs::is_regular_file(exact, error)) return exact.u16string();
  const fs::path directory = folder.empty() ? fs::path(u".") : fs::path(folder);
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) {
    const std::u16string candidate = entry->path().filename().u16string();
    if (candidate.size() != name.size() + 4 || candidate.compare(0, name.size(), name) != 0) continue;
    std::u16string extension = candidate.substr(name.size());
    for (char16_t& c : extension)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (extension == u".hsc" && entry->is_regular_file(error)) return entry->path().u16string();
  }
  return {};
}

}  // namespace

CKpcPlayer::CKpcPlayer(std::u16string bookPath, const EpubReaderApi& api)
    : CEpubFamilyPlayer(std::move(bookPath), api) {
  if (bookType_ != kKpcBookType) return;
  companionPath_ = findCompanion(BookFolder(), BookName());
  if (companionPath_.empty()) return;
  BookPackage* package = ReadSharedMetadata(companionPath_);
  if (!package) return;
  memberNumber_ = MetadataText(package, u"user_id");
  BookPackage_close(&package);
}

CKpcPlayer::~CKpcPlayer() = default;

bool CKpcPlayer::PrepareBook() {
  ReportProgress(5);
  WriteLog(u"MakeBook S");
  if (opened_) return true;
  engine_ = std::make_unique<CKpcReaderWrap>(std::filesystem::path(BookPath()), api_);
  opened_ = true;
  return true;
}

bool CKpcPlayer::ReadBook() {
  if (!opened_ || !engine_) return false;
  ReportProgress(10);
  if (!static_cast<CKpcReaderWrap&>(*engine_).ReadContent()) {
    ReportMessage(kMessageUnreadableBook, 0);
    engine_.reset();
    return false;
  }
  return true;
}

int32_t CKpcPlayer::LayOutEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) {
  return static_cast<CKpcReaderWrap&>(*engine_).Open(layout, progress);
}

void CKpcPlayer::DeleteBookFiles() {
  std::vector<std::u16string> companion;
  if (!companionPath_.empty()) companion.push_back(companionPath_);
  DeleteFiles(companion);
}

std::unique_ptr<COstra> MakeKpcPlayer(std::u16string_view bookPath) {
  return std::make_unique<CKpcPlayer>(std::u16string(bookPath));
}

}  // namespace Qorin
