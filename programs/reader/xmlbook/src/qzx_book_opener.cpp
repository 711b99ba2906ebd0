// The open steps of an own-format book, by book type: plain text, XML
// document files (with the style file beside them), book packages and
// image books, each with its log texts and progress in a fixed order that
// the reader's open dialog and the logs rely on.
#include <cstdlib>

#include "xmlbook/qzx_book_opener.h"

namespace Qorin {

void QzxBookOpener::Log(const char16_t* text) const {
  if (logCallback) logCallback(text);
}

void QzxBookOpener::Progress(int32_t percent) const {
  if (progressCallback) progressCallback(percent);
}

void QzxBookOpener::RelayMessage(int32_t message) {
  state = message;
  if (messageCallback) messageCallback(message, 0);
}

std::unique_ptr<QzxBook> QzxBookOpener::TakeBook() {
  opened_ = false;
  return std::move(book_);
}

bool QzxBookOpener::Fail(const char16_t* logText) {
  if (logText) Log(logText);
  if (book_) book_->Close();
  book_.reset();
  opened_ = false;
  return false;
}

bool QzxBookOpener::PrepareBook() {
  Log(u"MakeBook S");
  if (ready && !opened_) {
    if (!book_) book_ = std::make_unique<QzxBook>();
    book_->packageOpener = packageOpener;
    book_->messageRelay = [this](int32_t message) { RelayMessage(message); };
    if (!book_->SetFile(bookPath)) {
      book_.reset();
      return false;
    }
    Log(u"MakeBook Check File Format S");
    if (!book_->DetectType()) {
      book_.reset();
      return false;
    }
  }
  if (!book_) return false;
  if (book_->type >= 7 && book_->type <= 9) Log(u"MakeBook IBook S");
  opened_ = true;
  return true;
}

bool QzxBookOpener::ReadBook() {
  if (!opened_ || !book_) return false;
  QzxBook& book = *book_;
  const int32_t type = book.type;
  if (type >= 1 && type <= 6) {
    book.kind = kQzxTextBook;
    Log(u"MakeBook SetDefault Font S");
    book.SetDefaultFont(baseFont);
    const int32_t gap = lineSpace - std::abs(baseFont.lfHeight);
    if (gap >= 0 && gap <= 50) book.lineGap = gap;
    Log(u"MakeBook FileRead and Parse S");
    return true;
  }
  if (type >= 7 && type <= 9) {
    book.kind = kQzxImageBookKind;
    book.imageBook = imageBookFactory ? imageBookFactory() : nullptr;
    if (!book.imageBook || !book.imageBook->SetSource(bookPath)) return Fail(u"MakeBook IBook SetFile F");
    // Every description kind needs the address its pages are fetched below
    // (".bii" included, or it could never open); the image-book model also
    // remembers it, for when the book is opened again from disk without one.
    if (type == 9 || ((type == 7 || type == 8) && book.imageBookLocation.empty() && !imageBookLocation.empty()))
      book.imageBookLocation = imageBookLocation;
    return true;
  }
  if (type == 10) {
    book.kind = kQzxFlashBook;
    return true;
  }
  return Fail();
}

// The common end of the text-book steps: the object list is closed and
// every object measured.
// Packages also carry the adult flag in their metadata.
bool QzxBookOpener::FinishAndMeasure(bool fromPackage) {
  QzxBook& book = *book_;
  book.FinishObjects();
  if (fromPackage) book.ReadAdultFlag();
  Progress(80);
  Log(u"MakeBook CalObjSize S");
  return book.MeasureObjects(*measureContext, progressCallback, useSameFont) || Fail();
}

bool QzxBookOpener::BuildPlainText() {
  QzxBook& book = *book_;
  book.SetDefaultStyle();
  Progress(5);
  // An unreadable file opens as an empty book; one too large does not open.
  if (!book.ReadTextFile()) return Fail();
  Progress(15);
  if (!book.TextToObjects(progressCallback)) return Fail();
  return FinishAndMeasure(false);
}

bool QzxBookOpener::BuildDocumentFile() {
  QzxBook& book = *book_;
  Log(u"MakeBook Read QZX");
  Progress(5);
  if (!book.ReadQzxFile()) return Fail(u"MakeNewBook ReadQzx F");
  Log(u"MakeBook Read QZS");
  book.ReadQzsFile();  // a missing style file is no failure
  Progress(10);
  Log(u"MakeBook Parse CSS");
  if (!book.BuildStyles(*measureContext)) return Fail();
  Progress(15);
  Log(u"MakeBook Parse XML");
  if (!book.ParseXml()) return Fail(u"MakeNewBook ParseXML F");
  return FinishAndMeasure(false);
}

bool QzxBookOpener::BuildPackage() {
  QzxBook& book = *book_;
  Log(u"MakeBook Read QZB");
  Progress(5);
  if (!book.ReadPackage()) return Fail(u"MakeNewBook ParseXML F");
  Progress(10);
  Log(u"MakeBook Parse CSS");
  if (!book.BuildStyles(*measureContext)) return Fail();
  Progress(15);
  Log(u"MakeBook Parse XML");
  if (!book.ParseXml(progressCallback)) return Fail(u"MakeBook Parse XML F");
  Log(u"MakeBook Parse XML E");
  return FinishAndMeasure(true);
}

bool QzxBookOpener::BuildImageBook() {
  QzxBook& book = *book_;
  if (!book.imageBook || !book.imageBook->Open()) return Fail(u"MakeBook IBook INIT F");
  book.imageBook->StartDownload();
  book.ReadAdultFlag();
  Log(u"MakeBook IBook C");
  return true;
}

bool QzxBookOpener::BuildBook() {
  if (!opened_ || !book_) return false;
  if (!measureContext) return Fail();
  bool built = false;
  switch (book_->type) {
    case 1:
      built = BuildPlainText();
      break;
    case 2:
    case 3:
      built = BuildDocumentFile();
      break;
    case 4:
    case 5:
    case 6:
      built = BuildPackage();
      break;
    case 7:
    case 8:
    case 9:
      built = BuildImageBook();
      break;
    default:
      return Fail();
  }
  if (!built) return false;

  QzxBook& book = *book_;
  // Every movie book (a movie file, a document naming one, a package of
  // one or several) is shown as its movie, never paged as text.
  if (book.type >= 10 && book.type <= 13) book.kind = kQzxFlashBook;
  if (book.type == 15) {
    book.kind = kQzxImageBookKind;
    book.imageBook = imageBookFactory ? imageBookFactory() : nullptr;
    if (!book.imageBook || !book.imageBook->SetSource(u"IMAGEBOOK") || !book.imageBook->Open()) return Fail();
  }
  Progress(95);
  Log(u"MakeBook E S");
  return true;
}

}  // namespace Qorin
