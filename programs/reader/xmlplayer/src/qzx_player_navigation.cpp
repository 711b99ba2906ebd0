// The own-format player's navigation: GoTo with its position codes, the
// last reading position from the reading-position file, paper pages,
// bookmarks and showing a page.
#include <algorithm>

#include "platform/text.h"
#include "reader/reader_services.h"
#include "reader/page_turn.h"
#include "reader/save_failure_messages.h"
#include "reader_flash/flash_window.h"
#include "reader_xml/qzx_player.h"

namespace Qorin {

namespace {

constexpr int32_t kMessageBookmarkLimit = 47;
constexpr int32_t kMessageBookmarkNotAdded = 49;
constexpr int32_t kBookmarkTextObjects = 32;
constexpr std::u16string_view kPaperPagePrefix = u"_qz.page.";

}  // namespace

int32_t CQzxPlayer::FirstObjectOfPage(int32_t page) const {
  if (!book_ || page < 1 || page > book_->PageCount()) return -1;
  return int32_t(book_->pageStarts[size_t(page - 1)]);
}

int32_t CQzxPlayer::FirstObjectOfCurrentPage() const {
  return book_ ? FirstObjectOfPage(book_->currentTextPage) : -1;
}

std::u16string CQzxPlayer::PageText(int32_t firstObject) const {
  return BookmarkText(book_->GetText(firstObject, kBookmarkTextObjects));
}

int32_t CQzxPlayer::GetShownPage() {
  if (!book_) return 0;
  if (book_->kind == kQzxImageBookKind) return book_->currentImagePage;
  return book_->kind == kQzxTextBook ? book_->currentTextPage : 1;
}

bool CQzxPlayer::CanGoForward() {
  if (!book_) return false;
  if (const QzxImageBook* images = GetImageBook()) return book_->currentImagePage < images->PageCount();
  return book_->kind != kQzxTextBook || book_->currentTextPage < book_->PageCount();
}

bool CQzxPlayer::CanGoBack() {
  if (!book_) return false;
  if (GetImageBook()) return book_->currentImagePage >= (View().imageTwoPageView ? 3 : 2);
  return book_->kind != kQzxTextBook || book_->currentTextPage >= (View().twoPageView ? 3 : 2);
}

bool CQzxPlayer::GoTo(int32_t code, int32_t value, std::u16string_view anchor) {
  if (!IsOpened() || !book_) return false;
  if (book_->kind == kQzxImageBookKind) {
    anchorObject_.reset();
    if (code == kGoPageIndexToo) code = value;
    // Settings applied or the layout redone: the shown image stays and the
    // window draws it again.
    const bool stay = code == kGoRelayoutFont || code == kGoAfterPaginate || code == kGoRelayoutMargins ||
                      code == kGoRelayoutFontAndMargins;
    if (stay && (value == 0 || value == kStayPosition)) return true;
    return GoToPosition(code, value) == 1;
  }
  if (book_->kind != kQzxTextBook) {
    anchorObject_.reset();
    return book_->kind == kQzxFlashBook && GoToPosition(code, value) == 1;
  }
  // The relayout codes keep the place shown before: its first object.
  const bool relayout = code == kGoRelayoutFont || code == kGoRelayoutMargins || code == kGoRelayoutFontAndMargins;
  if (relayoutPending_ && relayout) {
    if (!anchorObject_ && book_->currentTextPage >= 1) anchorObject_ = FirstObjectOfCurrentPage();
    Paginate();
  }
  if (code == kGoPageIndexToo) code = value;
  if (code == kGoAnchor) {
    value = book_->FindAnchor(anchor);
    anchorObject_ = value;
    code = kGoRelayoutFont;
  }
  if (code == kGoAfterPaginate || relayout) code = kGoRelayoutFont;
  if (code == kGoRelayoutFont) {
    if (!anchorObject_) {
      if (value != kStayPosition)
        anchorObject_ = value;
      else
        anchorObject_ = std::max(0, FirstObjectOfCurrentPage());
    }
    value = *anchorObject_;
  }
  const int32_t shown = GoToPosition(code, value);
  anchorObject_.reset();
  return shown == 1;
}

int32_t CQzxPlayer::GoToPosition(int32_t code, int32_t value) {
  if (!book_) return 0;
  if (book_->kind == kQzxFlashBook) {
    // A movie book has no pages: the page keys move the movie.
    CShockwaveflash& control = flash_.Control();
    switch (code) {
      case kGoFirstPage:
        if (control.Created()) {
          control.Rewind();
          control.Play();
        }
        break;
      case kGoNextPage:
        control.StepForward();
        break;
      case kGoPreviousPage:
        control.StepBack();
        break;
      case kGoLastPage:
        control.GoToEnd();
        break;
      default:
        break;
    }
    return 1;
  }
  // Text pages and image pages turn alike; only the places a code names
  // (the last-read place, a paper page, a bookmark, a relaid object) are
  // found in each kind's own way.
  const QzxImageBook* images = book_->kind == kQzxImageBookKind ? GetImageBook() : nullptr;
  if (book_->kind == kQzxImageBookKind && !images) return 0;
  const int32_t count = images ? images->PageCount() : book_->PageCount();
  const int32_t current = images ? book_->currentImagePage : book_->currentTextPage;
  const PageTurn turn(images ? View().imageTwoPageView : View().twoPageView);
  switch (code) {
    case kGoFirstPage:
      return ShowPage(1);
    case kGoNextPage:
      return current == count ? 0 : ShowPage(turn.Next(current, count));
    case kGoPreviousPage:
      return ShowPage(turn.Previous(current));
    case kGoLastPage:
      return ShowPage(count);
    case kGoLastRead:
    case kGoNothing:
    case kGoRelayoutFont:
    case kGoPageIndex:
    case kGoPosition:
      return images ? GoToImagePlace(*images, code, value) : GoToTextPlace(code, value);
    default:
      return code <= 0 ? ShowPage(1) : ShowPage(std::min(count, code));
  }
}

int32_t CQzxPlayer::GoToTextPlace(int32_t code, int32_t value) {
  switch (code) {
    case kGoLastRead:
      return GoToLastRead(false);
    case kGoNothing:
      return GoToLastRead(true);
    case kGoRelayoutFont:
      return ShowPage(std::max(0, book_->PageOfObject(value)));
    case kGoPageIndex:
      return GoToPaperPage(value);
    default:
      return GoToBookmark(value);
  }
}

int32_t CQzxPlayer::GoToImagePlace(const QzxImageBook& images, int32_t code, int32_t value) {
  switch (code) {
    case kGoLastRead:
    case kGoNothing:
      // An image the book no longer has (a shorter edition) opens the first.
      return ShowPage(LastReadImage()) == 1 ? 1 : ShowPage(1);
    case kGoRelayoutFont:
      return ShowPage(images.ImageIndexOfPage(book_->PaperPageOfObject(value)));
    case kGoPageIndex:
      return ShowPage(images.ImageIndexOfPage(value));
    default:
      if (value < 0 || value >= bookmarks_.Count()) return 0;
      return ShowPage(images.ImageIndexOfPage(bookmarks_.Bookmarks()[size_t(value)].page));
  }
}

int32_t CQzxPlayer::LastReadImage() const {
  if (!readInfo_) return 1;
  const int32_t image = readInfo_->GetInt(u"ReadInfo", u"LastReadInfoI", -1);
  if (image != -1) return std::max(1, image);
  const int32_t last = readInfo_->GetInt(u"ReadInfo", u"LastReadInfo", -1);
  if (readInfo_->GetInt(u"ReadInfo", u"BookOpenType", -1) == kQzxImageBookKind && last != -1) return std::max(1, last);
  return 1;
}

int32_t CQzxPlayer::ShowPage(int32_t page, int32_t paperPage) {
  if (!book_ || page <= 0) return 0;
  if (const QzxImageBook* images = GetImageBook()) {
    if (page > images->PageCount()) return 0;
    imageRefitPending_ = true;
    book_->currentTextPage = book_->currentImagePage = page;
    return 1;
  }
  if (book_->kind != kQzxTextBook) return 1;
  if (page > book_->PageCount()) return 0;
  // In a spread the current page is its right-hand (even) page.
  if (View().twoPageView && page % 2 == 1 && page != book_->PageCount()) ++page;
  book_->currentTextPage = page;
  currentPaperPage_ = paperPage == -1 ? book_->PaperPageOfPage(page) : paperPage;
  return 1;
}

int32_t CQzxPlayer::GoToLastRead(bool variant) {
  if (!readInfo_) return ShowPage(1);
  const int32_t openType = readInfo_->GetInt(u"ReadInfo", u"BookOpenType", -1);
  const int32_t last = readInfo_->GetInt(u"ReadInfo", u"LastReadInfo", -1);
  if (variant) return openType == 0 ? 1 : ShowPage(1);
  const int32_t lastX = readInfo_->GetInt(u"ReadInfo", u"LastReadInfoX", -1);
  int32_t position = 1;
  if (lastX != -1)
    position = lastX;
  else if (openType == 0 && last != -1)
    position = last;
  // A position no page holds (a file from elsewhere, or edited) opens the
  // book at its start rather than showing nothing.
  return GoToPosition(kGoRelayoutFont, position) == 1 ? 1 : ShowPage(1);
}

int32_t CQzxPlayer::GoToPaperPage(int32_t paperPage) {
  if (book_->pageAnchors.empty()) return ShowPage(1);
  if (paperPage < 0) return 0;
  const std::u16string& lastId = book_->PageAnchor(book_->pageAnchors.size() - 1).id;
  const std::string lastNumber = lumeno::utf16ToUtf8(lastId.size() > kPaperPagePrefix.size()
                                                         ? std::u16string_view(lastId).substr(kPaperPagePrefix.size())
                                                         : std::u16string_view());
  if (std::atoi(lastNumber.c_str()) < paperPage) return 0;
  const std::u16string wanted = std::u16string(kPaperPagePrefix) + lumeno::utf8ToUtf16(std::to_string(paperPage));
  for (size_t i = 0; i < book_->pageAnchors.size(); ++i) {
    const QzxAnchor& anchor = book_->PageAnchor(i);
    if (lumeno::equalsIgnoreCase(anchor.id, wanted)) return ShowPage(book_->PageOfObject(anchor.object), paperPage);
  }
  return ShowPage(1, -1);
}

// A bookmark is named by its index in the list.  A book whose object count
// changed since the bookmark was made (a corrected edition) moves the
// bookmark to the nearest object at which its text still starts.
int32_t CQzxPlayer::GoToBookmark(int32_t index) {
  if (index < 0 || index >= bookmarks_.Count()) return 0;
  QzxBookmark& bookmark = bookmarks_.At(index);
  const int32_t objectCount = int32_t(book_->objects.size());
  if (bookmark.objectCount == 0 && bookmark.firstObject == 0) {
    // A record without object data names a text page only: fill it in as a
    // new bookmark of that page would be.
    if (objectCount == 0 || bookmark.page <= 0 || book_->PageCount() == 0) return 0;
    const int32_t page = std::min(bookmark.page, book_->PageCount());
    bookmark.objectCount = objectCount;
    bookmark.firstObject = FirstObjectOfPage(page);
    bookmark.text = PageText(bookmark.firstObject);
    if (!bookmarks_.Save()) ReportMessage(kMessageBookmarksNotSaved);
    return ShowPage(page);
  }
  const int32_t difference = objectCount - bookmark.objectCount;
  if (difference != 0) {
    const int32_t from = difference > 0 ? bookmark.firstObject : std::max(0, bookmark.firstObject + difference);
    const int32_t to =
        difference > 0 ? std::min(objectCount, bookmark.firstObject + difference + 1) : std::min(objectCount, bookmark.firstObject + 1);
    bookmark.objectCount = objectCount;
    for (int32_t i = std::max(0, from); i < to; ++i) {
      if (lumeno::equalsIgnoreCase(PageText(i), bookmark.text)) {
        bookmark.firstObject = i;
        break;
      }
    }
    if (!bookmarks_.Save()) ReportMessage(kMessageBookmarksNotSaved);
  }
  return GoToPosition(kGoRelayoutFont, bookmark.firstObject);
}

// ---- Bookmarks -----------------------------------------------------------------

std::pair<int32_t, int32_t> CQzxPlayer::ShownRange() const {
  if (const QzxImageBook* images = ImageModel()) {
    // The spread the image view shows, so a bookmark on its left page
    // counts too.
    const int32_t current = book_->currentImagePage;
    const int32_t first = View().imageTwoPageView ? std::max(1, current - 1) : current;
    return {images->PageOfImageIndex(first), images->PageOfImageIndex(current) + 1};
  }
  const int32_t current = book_->currentTextPage;
  const int32_t firstPage = View().twoPageView ? std::max(1, current - 1) : current;
  const int32_t from = FirstObjectOfPage(firstPage);
  const int32_t to = current >= shownPageCount_ || current >= book_->PageCount() ? int32_t(book_->objects.size())
                                                                                 : FirstObjectOfPage(current + 1);
  return {from, to};
}

int32_t CQzxPlayer::BookmarkKey(const QzxBookmark& bookmark) const {
  return ImageModel() ? bookmark.page : bookmark.firstObject;
}

bool CQzxPlayer::HasShownPage() const {
  if (!book_) return false;
  if (ImageModel()) return book_->currentImagePage >= 1;
  return book_->kind == kQzxTextBook && book_->currentTextPage >= 1;
}

bool CQzxPlayer::AddBookmark(int32_t) {
  if (!readInfo_ || !bookmarks_.HasFile() || !HasShownPage()) return false;
  const int32_t objectCount = int32_t(book_->objects.size());
  QzxBookmark bookmark{objectCount, 0, 0, {}};
  if (const QzxImageBook* images = ImageModel()) {
    // An image book's bookmark names its page number.
    bookmark.page = images->PageOfImageIndex(book_->currentImagePage);
  } else {
    bookmark.firstObject = FirstObjectOfCurrentPage();
    bookmark.page = book_->currentTextPage;
    bookmark.text = PageText(bookmark.firstObject);
  }
  switch (bookmarks_.Add(FormatQzxBookmark(bookmark))) {
    case QzxBookmarkList::kAdded:
      if (bookmarks_.SaveFailed()) ReportMessage(kMessageBookmarksNotSaved);
      return true;
    case QzxBookmarkList::kFull:
      ReportMessage(kMessageBookmarkLimit, 0);
      return false;
    case QzxBookmarkList::kDuplicate:
      // Adding the bookmark a page already carries takes it away.
      RemoveBookmarks(0);
      return false;
    default:
      ReportMessage(kMessageBookmarkNotAdded, 0);
      return false;
  }
}

void CQzxPlayer::RemoveBookmarks(int32_t key) {
  if (!HasShownPage()) return;
  const auto [from, to] = ShownRange();
  bool removed = false;
  for (int32_t i = bookmarks_.Count() - 1; i >= 0; --i) {
    const int32_t shown = BookmarkKey(bookmarks_.Bookmarks()[size_t(i)]);
    if ((key > 0 && shown == key) || (shown >= from && shown < to)) removed = bookmarks_.Remove(i) || removed;
  }
  // Each save writes the whole list, so the last one tells what the file holds.
  if (removed && bookmarks_.SaveFailed()) ReportMessage(kMessageBookmarksNotSaved);
}

bool CQzxPlayer::IsPageBookmarked() {
  if (!HasShownPage() || bookmarks_.Count() == 0) return false;
  const auto [from, to] = ShownRange();
  for (const QzxBookmark& bookmark : bookmarks_.Bookmarks())
    if (BookmarkKey(bookmark) >= from && BookmarkKey(bookmark) < to) return true;
  return false;
}

void CQzxPlayer::ShowScrapList() {
  if (!book_) return;
  NoteListRequest request;
  request.qzxBookmarks = &bookmarks_;
  const QzxImageBook* images = ImageModel();
  request.imageCount = images ? images->PageCount() : 0;
  request.imageView = images != nullptr;
  Services().RunNoteList(request);
}

const std::vector<BookmarkItem>& CQzxPlayer::GetBookmarkList() {
  bookmarkItems_.clear();
  if (book_) {
    for (const QzxBookmark& bookmark : bookmarks_.Bookmarks())
      bookmarkItems_.push_back(BookmarkItem{bookmark.objectCount, bookmark.firstObject, bookmark.page, bookmark.text, {}});
  }
  return bookmarkItems_;
}

}  // namespace Qorin
