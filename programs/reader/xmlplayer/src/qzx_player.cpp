// The own-format player: construction and metadata, view settings, the
// open steps, layout, closing and deleting.  Navigation is in
// qzx_player_navigation.cpp, drawing and hit tests in qzx_player_drawing.cpp.
#include "reader_xml/qzx_player.h"

#include <algorithm>
#include <cstdlib>

#include "imagebook/image_book_factory.h"
#include "imagebook/qzx_image_book.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader/reader_services.h"
#include "reader/save_failure_messages.h"
#include "reader_xml/qzx_cache_files.h"
#include "storebook/book_file_name.h"
#include "xmlbook/qzx_package.h"

namespace Qorin {

namespace {

// The interface font: 9 points at the surface's 96 dots per inch.
constexpr int32_t kInterfaceFontHeight = -12;

// The views end at the first zero unit, so whatever follows it in the arrays is not compared.
bool sameFace(const LOGFONTW& a, const LOGFONTW& b) {
  return std::u16string_view(a.lfFaceName) == std::u16string_view(b.lfFaceName);
}

}  // namespace

// The metadata is read before FillBookDetails copies it. The number comes from the end of the
// name, and atoi drops leading zeros: an ending of 012 gives 12.
CQzxPlayer::CQzxPlayer(std::u16string bookPath, std::unique_ptr<QzxMeasureContext> measure)
    : COstra(std::move(bookPath)), bookType_(GetBookTypeFromPath(BookPath())), measure_(std::move(measure)) {
  if (!measure_) measure_ = CreateInstalledFontMeasureContext();
  ReadMetadata();
  FillBookDetails();
  // Books named "se" followed by digits carry a number in their last three.
  const std::u16string& name = BookName();
  if (name.size() >= lumeno::kSerialVolumeLength && lumeno::isSerialNumber(name))
    nameNumber_ = std::atoi(lumeno::utf16ToUtf8(name.substr(name.size() - lumeno::kSerialVolumeLength)).c_str());
}

CQzxPlayer::~CQzxPlayer() { CloseBook(); }

// Sets ready_ for the kinds handled here; other kinds return without it, and ConfigureOpener hands
// it on to the opener. Plain kinds take the book name as title, while package kinds read theirs
// from the package and are ready even if it can't be opened.
void CQzxPlayer::ReadMetadata() {
  switch (bookType_) {
    case kBookText:
    case kBookQzx:
    case kBookQzz:
    case kBookQzp:
      ready_ = true;
      deviceCopy_ = true;
      title_ = BookName();
      return;
    case kBookBpi:
      ready_ = true;
      title_ = BookName();
      return;
    case kBookQzb:
    case kBookBii:
    case kBookBbi:
      break;
    default:
      return;
  }
  ready_ = true;
  if (bookType_ == kBookQzb) deviceCopy_ = true;
  const std::unique_ptr<QzxPackage> package = OpenQzxBookPackage(BookPath());
  if (!package) {
    // An image book as the store's description server sends it: a
    // description, not a package, which may name the book's title.
    if (bookType_ != kBookQzb)
      title_ = QzxImageBook::DescriptionTitle(QzxImageBook::ReadDescriptionFile(lumeno::toNativePath(BookPath())));
    return;
  }
  // A key the package lacks gives an empty string, so a missing "adult" counts as not adult.
  auto text = [&](std::u16string_view key) { return package->ReadMetadata(key).value_or(std::u16string()); };
  title_ = text(u"title");
  author_ = text(u"author");
  publisher_ = text(u"publisher");
  adult_ = text(u"adult") == u"Y";
  splitName_ = text(u"split_name");
  if (bookType_ == kBookQzb) nextBook_ = text(u"Next_book_num");
  isbn_ = text(u"isbn");
  fixedPrice_ = text(u"fixed_price");
}

void CQzxPlayer::FillBookDetails() {
  bookDetails_[0] = title_;
  bookDetails_[2] = author_;
  bookDetails_[4] = publisher_;
  bookDetails_[6] = isbn_;
  bookDetails_[7] = fixedPrice_;
}

void CQzxPlayer::ShowContents() {
  const auto& run = Services().dialogs.qzxContents;
  if (book_ && run) run(*book_);
}

void CQzxPlayer::ShowSearch(std::u16string_view) {
  const auto& run = Services().dialogs.qzxSearch;
  if (book_ && run) run(*book_);
}

std::u16string CQzxPlayer::GetReadInfoPath() {
  if (readInfoPath_.empty()) readInfoPath_ = ReadInfoPathOf(BookPath());
  return readInfoPath_;
}

// True for a text book that names an image book's location, or for an image book with a package
// path.
bool CQzxPlayer::GetImageBookKind() {
  if (!book_) return false;
  if (book_->kind == kQzxTextBook) return !book_->imageBookLocation.empty();
  if (book_->kind == kQzxImageBookKind) return !book_->GetPackagePath().empty();
  return false;
}

QzxImageBook* CQzxPlayer::GetImageBook() { return ImageModel(); }

QzxImageBook* CQzxPlayer::ImageModel() const {
  if (!book_ || book_->kind != kQzxImageBookKind) return nullptr;
  // Gives null as well when the model is of another class or there is none, so callers test the
  // result.
  return dynamic_cast<QzxImageBook*>(book_->imageBook.get());
}

double CQzxPlayer::GetZoom() {
  const QzxImageBook* images = GetImageBook();
  return images ? images->showRatio : 1.0;
}

void CQzxPlayer::SetZoom(double ratio) {
  if (QzxImageBook* images = GetImageBook()) images->showRatio = std::max(0.0, ratio);
}

bool CQzxPlayer::IsZoomedIn() {
  const QzxImageBook* images = GetImageBook();
  return images && images->enlarged;
}

void CQzxPlayer::ScrollBy(int32_t dx, int32_t dy) {
  if (QzxImageBook* images = GetImageBook()) {
    images->cropX += dx;
    images->cropY += dy;
  }
}

// ---- View settings ------------------------------------------------------------

void CQzxPlayer::SetDC(HDC dc) {
  dc_ = dc;
  // A height of 0 marks the font as not yet set up, so later calls change only dc_.
  if (interfaceFont_.lfHeight == 0) {
    interfaceFont_.lfHeight = kInterfaceFontHeight;
    interfaceFont_.lfWeight = FW_NORMAL;
    interfaceFont_.lfCharSet = DEFAULT_CHARSET;
    const std::u16string_view face = u"나눔명조";
    // The copy writes no ending zero; the name relies on the rest of lfFaceName being zero.
    std::copy(face.begin(), face.end(), interfaceFont_.lfFaceName);
  }
}

// Compares the new settings with the old and notes the work for Paginate, which clears the marks.
// A font change needs new measuring and new pages, a change of margins or spacing only new pages.
// The base class call comes last because now refers to the settings it replaces.
void CQzxPlayer::SetViewSettings(const ViewSettings& view) {
  const ViewSettings& now = View();
  const LOGFONTW& font = now.baseFont;
  // An empty face or a height of 0 means no font was set before, so the first one alone asks for
  // no restyling.
  if ((font.lfFaceName[0] && !sameFace(font, view.baseFont)) ||
      (font.lfHeight != 0 && font.lfHeight != view.baseFont.lfHeight) || view.useSameFont != now.useSameFont) {
    restylePending_ = true;
    relayoutPending_ = true;
  }
  if (view.lineSpace != now.lineSpace || view.heightMargin != now.heightMargin || view.widthMargin != now.widthMargin ||
      view.twoPageView != now.twoPageView || view.widePageView != now.widePageView)
    relayoutPending_ = true;
  if (view.imageTwoPageView != now.imageTwoPageView) imageRelayoutPending_ = true;
  COstra::SetViewSettings(view);
}

// ---- Open steps -----------------------------------------------------------------

void CQzxPlayer::ConfigureOpener() {
  opener_.ready = ready_;
  opener_.bookPath = BookPath();
  opener_.imageBookLocation = bookUrl_;
  opener_.baseFont = View().baseFont;
  opener_.lineSpace = View().lineSpace;
  opener_.useSameFont = View().useSameFont;
  opener_.measureContext = measure_.get();
  opener_.progressCallback = progressCallback_;
  // The model's readers report to this player only.
  opener_.messageCallback = [this](int32_t message, int32_t extra) {
    // Set before the report, so whoever receives the message already finds the new state.
    state_ = message;
    ReportMessage(message, extra);
  };
  opener_.logCallback = [this](const std::u16string& text) { WriteLog(text); };
  // Made last, since it is handed opener_ and the fields above should be filled in by then.
  opener_.imageBookFactory =
      QzxImageBookFactory(opener_, GetReadInfoPath(), [this](int32_t page, int32_t) { OnImagePageDone(page); });
}

// First of the three open steps, followed by ReadBook and BuildBook. It refuses while a book is
// open, so CloseBook has to come first.
bool CQzxPlayer::PrepareBook() {
  if (book_) return false;
  ConfigureOpener();
  return opener_.PrepareBook();
}

bool CQzxPlayer::ReadBook() { return opener_.ReadBook(); }

bool CQzxPlayer::BuildBook() {
  if (!opener_.BuildBook()) return false;
  book_ = opener_.TakeBook();
  restylePending_ = false;
  if (book_->kind == kQzxImageBookKind) imageDrawing_ = std::make_unique<QzxImagePageDrawing>();
  const std::u16string path = GetReadInfoPath();
  // Without a path the book still opens, but readInfo_ stays empty and neither the position nor
  // the bookmarks are kept.
  if (!path.empty()) {
    readInfo_ = std::make_unique<ReadInfoFile>(lumeno::wholePath(path));
    // The image page drawing writes its view state there while the book is open.
    readInfo_->KeepSectionOnDisk(u"iBook");
    readInfo_->Load();
    setAsideReadInfo_ = readInfo_->SetAside();
    if (!setAsideReadInfo_.empty()) WriteLog(u"ReadInfo damaged, kept as " + lumeno::fromNativePath(setAsideReadInfo_));
    // bookmarks_ keeps this bare pointer, which is why CloseBook clears it before releasing
    // readInfo_.
    bookmarks_.Load(readInfo_.get());
  }
  return true;
}

// ---- Layout ------------------------------------------------------------------------

int32_t CQzxPlayer::Paginate() {
  if (!book_) return 0;
  const int32_t band = QzxTitleBand(View().widePageView);
  const int32_t side = 2 * (View().widthMargin + 75);
  // With a width margin of 25, side is 200 and a client width of 1000 leaves a column of 800. With
  // a height margin of 20 and a band of 30, 235 comes off the height.
  const int32_t columnWidth = ClientWidth() - side;
  const int32_t columnHeight = ClientHeight() - (3 * View().heightMargin + band + 145);
  if (book_->kind == kQzxFlashBook) {
    // A movie book's objects flow into pages as a text book's do, the
    // column halved in two-page view; without pages the open would fail.
    book_->Paginate(columnWidth, columnHeight, false, View().twoPageView, 0);
    restylePending_ = relayoutPending_ = imageRelayoutPending_ = false;
    return book_->PageCount();
  }
  if (book_->kind != kQzxTextBook) {
    restylePending_ = relayoutPending_ = imageRelayoutPending_ = false;
    return GetImageBook() ? GetImageBook()->PageCount() : 0;
  }
  const int32_t current = book_->currentTextPage;
  // Remembers an object near the middle of the shown page before the pages change: if this page
  // starts at object 100 and the next at 200, it is 150. An anchor already set is kept, so
  // repeated layouts don't drift. The last page has no next one and uses its own first object.
  if (current >= 1 && current <= book_->PageCount() && !anchorObject_) {
    if (current == 1)
      anchorObject_ = 0;
    else if (current == book_->PageCount())
      anchorObject_ = FirstObjectOfPage(current);
    else
      anchorObject_ = int32_t((int64_t(FirstObjectOfPage(current)) + FirstObjectOfPage(current + 1)) / 2);
  }
  if (restylePending_) {
    // The font and style are set before measuring, and all of it before Paginate, which needs the
    // new sizes.
    book_->SetDefaultFont(View().baseFont);
    book_->SetDefaultStyle();
    book_->MeasureObjects(*measure_, {}, View().useSameFont);
    restylePending_ = false;
  }
  // lineSpace includes the letter height, and lfHeight may be negative: 30 with a height of -20
  // gives a gap of 10. A result outside 0 to 50 leaves the book's gap as it was.
  const int32_t gap = View().lineSpace - std::abs(View().baseFont.lfHeight);
  if (gap >= 0 && gap <= 50) book_->lineGap = gap;
  book_->Paginate(columnWidth, columnHeight, relayoutPending_, View().twoPageView, side);
  relayoutPending_ = false;
  return book_->PageCount();
}

// ---- Closing ------------------------------------------------------------------------

void CQzxPlayer::WriteReadPosition() {
  if (!readInfo_ || !book_) return;
  readInfo_->SetInt(u"ReadInfo", u"BookOpenType", book_->kind);
  if (book_->kind == kQzxTextBook) {
    // An object index below 0 is stored as 0.
    readInfo_->SetInt(u"ReadInfo", u"LastReadInfoX", std::max(0, FirstObjectOfCurrentPage()));
    readInfo_->SetInt(u"ReadInfo", u"LastReadInfoI", currentPaperPage_);
  }
  const QzxImageBook* images = GetImageBook();
  // Text books keep their paper page under this same key. An image page out of range is not
  // written, so the earlier value stays.
  if (images && book_->currentImagePage >= 1 && book_->currentImagePage <= images->PageCount())
    readInfo_->SetInt(u"ReadInfo", u"LastReadInfoI", book_->currentImagePage);
  // A full disk keeps the earlier file whole; the person is told the new
  // place was not kept rather than finding the old one next time.
  if (!readInfo_->Save()) ReportNotSaved(kMessagePositionNotSaved);
}

void CQzxPlayer::ReportNotSaved(int32_t notSaved) const {
  ReportMessage(SaveFailureMessage(notSaved, readInfo_ ? readInfo_->Path() : std::filesystem::path()));
}

void CQzxPlayer::HideFlash() {
  if (book_) flash_.HideFlash();
}

void CQzxPlayer::ShowFlash() {
  if (book_) flash_.ShowFlash();
}

// Also runs from the destructor and may run twice: without a book nothing is written. The position
// and the percentage are taken while the model and readInfo_ still exist, and only then are both
// released and the page state reset for the next book.
void CQzxPlayer::CloseBook() {
  // A model that failed to open never showed a position, so the position
  // the file holds stays as it was.
  if (std::unique_ptr<QzxBook> partial = opener_.TakeBook()) partial->Close();
  flash_.Destroy();
  if (book_) {
    WriteReadPosition();
    if (HasShownPage()) Services().RecordLastRead(BookPath(), ShownPercentNow());
    book_->Close();
    book_.reset();
  }
  bookmarks_.Clear();
  readInfo_.reset();
  footnote_.ClearObjects();
  footnoteChosen_ = false;
  imageDrawing_.reset();
  imageRefitPending_ = false;
  awaitedLeft_ = awaitedRight_ = 0;
  pageFailureTold_ = unusablePageTold_ = false;
  render_.ClearRegions();
  render_.ForgetPictures();
  anchorObject_.reset();
  currentPaperPage_ = 0;
}

void CQzxPlayer::DeleteBookFiles() {
  // Closing writes the reading position, so it must come before the files are deleted; done later,
  // it would create the read info file again.
  CloseBook();
  DeleteQzxBookFiles(BookPath(), true);
}

}  // namespace Qorin
