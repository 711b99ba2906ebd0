// The EPUB player; see epub_player.h.
#include "reader_epub/epub_player.h"

#include "bookpackage/book_package.h"
#include "reader/book_types.h"

namespace Qorin {

namespace {

// A metadata text of the package; empty when the package has none.
std::u16string metadataText(BookPackage* package, const char16_t* key) {
  char16_t* value = BookPackage_getMeta(package, key);
  std::u16string text = value ? value : u"";
  BookPackage_freeText(&value);
  return text;
}

}  // namespace

CEpubPlayer::CEpubPlayer(std::u16string bookPath, const EpubReaderApi& api)
    : CEpubFamilyPlayer(std::move(bookPath), api) {
  if (bookType_ != kBookBpub) {
    title_ = BookName();
    return;
  }
  BookPackage* package = BookPackage_open(BookPath().c_str());
  if (!package) return;
  title_ = metadataText(package, u"title");
  author_ = metadataText(package, u"author");
  publisher_ = metadataText(package, u"publisher");
  adult_ = metadataText(package, u"adult") == u"Y";
  splitName_ = metadataText(package, u"split_name");
  char16_t* member = BookPackage_getOwnerMemberNumber(package);
  memberNumber_ = member ? member : u"";
  BookPackage_freeText(&member);
  nextBook_ = metadataText(package, u"Next_book_num");
  isbn_ = metadataText(package, u"isbn");
  fixedPrice_ = metadataText(package, u"fixed_price");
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

bool CEpubPlayer::ShowsAdultBadge() {
  return engine_ && static_cast<CEpubReaderWrap&>(*engine_).IsAdult();
}

std::unique_ptr<COstra> MakeEpubPlayer(std::u16string_view bookPath) {
  return std::make_unique<CEpubPlayer>(std::u16string(bookPath));
}

}  // namespace Qorin
