// The EPUB player; see epub_player.h.
#include "reader_epub/epub_player.h"

#include "bookpackage/book_package.h"
#include "reader/book_metadata.h"
#include "reader/book_types.h"

namespace Qorin {

// Runs an EPUB through the stages of opening. The constructor settles the title or purchase data
// by book type, PrepareBook creates the engine wrapper, ReadBook checks that it exists, and
// LayOutEngine passes it the layout. Nothing is created until ready_ holds, and opened_ then marks
// the wrapper as made.
CEpubPlayer::CEpubPlayer(std::u16string bookPath, const EpubReaderApi& api)
    : CEpubFamilyPlayer(std::move(bookPath), api) {
  if (bookType_ != kBookBpub) {
    // Until the book's own metadata is read as it opens: the shelf lists a
    // plain EPUB by that title.
    title_ = BookName();
    titleFromMetadata_ = true;
    return;
  }
  BookPackage* package = ReadSharedMetadata(BookPath());
  // Without shared metadata the member number and next book keep their initial values.
  if (!package) return;
  char16_t* member = BookPackage_getOwnerMemberNumber(package);
  memberNumber_ = member ? member : u"";
  BookPackage_freeText(&member);
  nextBook_ = PackageMetaText(package, u"Next_book_num");
  BookPackage_close(&package);
}

CEpubPlayer::~CEpubPlayer() = default;

bool CEpubPlayer::PrepareBook() {
  if (ready_ && opened_) return true;
  ReportProgress(5);
  if (!ready_) return false;
  if (!engine_) engine_ = std::make_unique<CEpubReaderWrap>(std::u16string(BookPath()), api_);
  opened_ = true;
  return true;
}

bool CEpubPlayer::ReadBook() {
  if (!opened_ || !engine_) return false;
  ReportProgress(10);
  return true;
}

int32_t CEpubPlayer::LayOutEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) {
  return engine_->OpenEngine(layout, progress);
}

// The cast relies on PrepareBook having stored a CEpubReaderWrap; with no engine yet there is no
// badge.
bool CEpubPlayer::ShowsAdultBadge() { return engine_ && static_cast<CEpubReaderWrap&>(*engine_).IsAdult(); }

std::unique_ptr<COstra> MakeEpubPlayer(std::u16string_view bookPath) {
  return std::make_unique<CEpubPlayer>(std::u16string(bookPath));
}

}  // namespace Qorin
