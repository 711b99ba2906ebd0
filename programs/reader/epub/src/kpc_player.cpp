// The KPC player; see kpc_player.h.
#include "reader_epub/kpc_player.h"

#include <filesystem>

#include "bookpackage/book_package.h"
#include "reader/book_metadata.h"
#include "reader/open_failure_messages.h"
#include "storebook/book_kinds.h"

namespace Qorin {

// Opens a KPC book in two steps that can fail separately. The constructor looks for the purchase
// companion beside the book and takes the member number from it; PrepareBook creates the wrapper,
// and ReadBook has it open the archive. LayOutEngine follows a successful ReadBook, since it uses
// engine_ unchecked.
CKpcPlayer::CKpcPlayer(std::u16string bookPath, const EpubReaderApi& api)
    : CEpubFamilyPlayer(std::move(bookPath), api) {
  if (bookType_ != kKpcBookType) return;
  companionPath_ = FindCompanionFile(BookFolder(), BookName(), lumeno::CompanionExtension(lumeno::Companion::Purchase));
  if (companionPath_.empty()) return;
  BookPackage* package = ReadSharedMetadata(companionPath_);
  if (!package) return;
  memberNumber_ = PackageMetaText(package, u"user_id");
  BookPackage_close(&package);
}

CKpcPlayer::~CKpcPlayer() = default;

bool CKpcPlayer::PrepareBook() {
  ReportProgress(5);
  WriteLog(u"MakeBook S");
  if (opened_) return true;
  // Creating the wrapper stores the path; the archive is opened later, in ReadBook.
  engine_ = std::make_unique<CKpcReaderWrap>(std::filesystem::path(BookPath()), api_);
  opened_ = true;
  return true;
}

bool CKpcPlayer::ReadBook() {
  if (!opened_ || !engine_) return false;
  ReportProgress(10);
  if (!static_cast<CKpcReaderWrap&>(*engine_).ReadContent()) {
    // The failure is shown to the reader and also recorded as the reason the open failed.
    ReportMessage(kMessageUnreadableBook, 0);
    SetOpenFailure(kMessageUnreadableBook);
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
  // A book without a companion passes on an empty list.
  if (!companionPath_.empty()) companion.push_back(companionPath_);
  DeleteFiles(companion);
}

std::unique_ptr<COstra> MakeKpcPlayer(std::u16string_view bookPath) {
  return std::make_unique<CKpcPlayer>(std::u16string(bookPath));
}

}  // namespace Qorin
