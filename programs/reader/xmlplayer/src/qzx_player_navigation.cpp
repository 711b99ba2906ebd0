// The own-format player's navigation: Show with its destinations, the
// last reading position from the reading-position file, paper pages,
// bookmarks and showing a page.
#include <algorithm>
#include <variant>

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

bool CQzxPlayer::Show(const Destination& destination) {
  if (!IsOpened() || !book_) return false;
  const Destination::Where& where = destination.where;
  if (book_->kind == kQzxTextBook) return ShowText(where) == 1;
  anchorObject_.reset();
  if (book_->kind == kQzxFlashBook) return ShowInMovie(where);
  if (book_->kind != kQzxImageBookKind) return false;
  // Settings applied or the layout redone: the shown image stays and the
  // window draws it again ("no place" is 0 here too, as hosts sent it).
  const auto* relayout = std::get_if<Destination::Relayout>(&where);
  if (relayout && (!relayout->place || relayout->place->value == 0)) return true;
  return ShowPlace(where) == 1;
}

// A movie book has no pages: the page keys move the movie.
bool CQzxPlayer::ShowInMovie(const Destination::Where& where) {
  using D = Destination;
  CShockwaveflash& control = flash_.Control();
  std::visit(ForEachPlace{
                 [&](const D::FirstPage&) {
                   if (!control.Created()) return;
                   control.Rewind();
                   control.Play();
                 },
                 [&](const D::Turn& turn) {
                   if (turn.step > 0)
                     control.StepForward();
                   else
                     control.StepBack();
                 },
                 [&](const D::LastPage&) { control.GoToEnd(); },
                 // A movie has no other places.
                 [](const D::LastRead&) {},
                 [](const D::Page&) {},
                 [](const D::PaperPage&) {},
                 [](const D::Position&) {},
                 [](const D::Bookmark&) {},
                 [](const D::Anchor&) {},
                 [](const D::Link&) {},
                 [](const D::Relayout&) {},
                 [](const D::Stay&) {},
             },
             where);
  return true;
}

int32_t CQzxPlayer::ShowText(const Destination::Where& where) {
  // A relayout keeps the first object of the page shown before, unless it
  // is given a place; an anchor and a position name an object too.
  const auto* relayout = std::get_if<Destination::Relayout>(&where);
  if (relayoutPending_ && relayout && relayout->change != Destination::Change::Paginated) {
    if (!anchorObject_ && book_->currentTextPage >= 1) anchorObject_ = FirstObjectOfCurrentPage();
    Paginate();
  }
  const auto* anchor = std::get_if<Destination::Anchor>(&where);
  const auto* at = std::get_if<Destination::Position>(&where);
  if (anchor) anchorObject_ = book_->FindAnchor(anchor->id);
  if (at) anchorObject_ = at->position.value;
  if (relayout && !anchorObject_)
    anchorObject_ = relayout->place ? relayout->place->value : std::max(0, FirstObjectOfCurrentPage());
  const int32_t shown = relayout || anchor || at ? ShowTextObject(*anchorObject_) : ShowPlace(where);
  anchorObject_.reset();
  return shown;
}

int32_t CQzxPlayer::ShowTextObject(int32_t object) { return ShowPage(std::max(0, book_->PageOfObject(object))); }

// Text pages and image pages turn alike; only the places a destination
// names (the last-read place, a paper page, a bookmark, an object) are
// found in each kind's own way.
int32_t CQzxPlayer::ShowPlace(const Destination::Where& where) {
  const QzxImageBook* images = book_->kind == kQzxImageBookKind ? GetImageBook() : nullptr;
  if (book_->kind == kQzxImageBookKind && !images) return 0;
  const int32_t count = images ? images->PageCount() : book_->PageCount();
  const int32_t current = images ? book_->currentImagePage : book_->currentTextPage;
  const PageTurn turn(images ? View().imageTwoPageView : View().twoPageView);
  if (const std::optional<int32_t> page = turn.Resolve(where, current - 1, count - 1)) return ShowPage(*page + 1);
  return images ? ShowImagePlace(*images, where) : ShowTextPlace(where);
}

int32_t CQzxPlayer::ShowTextPlace(const Destination::Where& where) {
  using D = Destination;
  return std::visit(
      ForEachPlace{
          [&](const D::LastRead&) { return ShowLastRead(); },
          // The shown page stays in a book last opened as text; any other
          // starts at its first page.
          [&](const D::Stay&) {
            return readInfo_ && readInfo_->GetInt(u"ReadInfo", u"BookOpenType", -1) == kQzxTextBook ? 1 : ShowPage(1);
          },
          [&](const D::PaperPage& paper) { return GoToPaperPage(paper.number); },
          [&](const D::Bookmark& bookmark) { return GoToBookmark(bookmark.index); },
          // A page move past either end of the book; the places that name
          // an object ShowText shows itself.
          [](const D::FirstPage&) { return 0; },
          [](const D::Turn&) { return 0; },
          [](const D::LastPage&) { return 0; },
          [](const D::Page&) { return 0; },
          [](const D::Position&) { return 0; },
          [](const D::Anchor&) { return 0; },
          [](const D::Link&) { return 0; },
          [](const D::Relayout&) { return 0; },
      },
      where);
}

int32_t CQzxPlayer::ShowImagePlace(const QzxImageBook& images, const Destination::Where& where) {
  using D = Destination;
  // An image the book no longer has (a shorter edition) opens the first.
  const auto lastRead = [&] { return ShowPage(LastReadImage()) == 1 ? 1 : ShowPage(1); };
  const auto imageOfObject = [&](int32_t object) {
    return ShowPage(images.ImageIndexOfPage(book_->PaperPageOfObject(object)));
  };
  return std::visit(
      ForEachPlace{
          [&](const D::LastRead&) { return lastRead(); },
          [&](const D::Stay&) { return lastRead(); },
          [&](const D::PaperPage& paper) { return ShowPage(images.ImageIndexOfPage(paper.number)); },
          [&](const D::Bookmark& bookmark) {
            if (bookmark.index < 0 || bookmark.index >= bookmarks_.Count()) return 0;
            return ShowPage(images.ImageIndexOfPage(bookmarks_.Bookmarks()[size_t(bookmark.index)].page));
          },
          [&](const D::Relayout& relayout) { return relayout.place ? imageOfObject(relayout.place->value) : 0; },
          [&](const D::Position& at) { return imageOfObject(at.position.value); },
          // An image book has no anchors.
          [&](const D::Anchor&) { return ShowPage(1); },
          [](const D::Link&) { return 0; },
          // A page move past either end of the book.
          [](const D::FirstPage&) { return 0; },
          [](const D::Turn&) { return 0; },
          [](const D::LastPage&) { return 0; },
          [](const D::Page&) { return 0; },
      },
      where);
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
  // In a spread the current page is its right-hand page.
  page = PageTurn(View().twoPageView).SpreadEnd(page - 1, book_->PageCount()) + 1;
  book_->currentTextPage = page;
  currentPaperPage_ = paperPage == -1 ? book_->PaperPageOfPage(page) : paperPage;
  return 1;
}

// The last-read place.  Stored: in the book's reading-position file beside
// it (".bri"), section "ReadInfo": "LastReadInfoX" the first object of the
// shown text page, "LastReadInfoI" the paper page of a text book or the
// image of an image book, "BookOpenType" the kind it was shown as, and from
// older files "LastReadInfo" (an object of a text book, an image of an
// image book); written by WriteReadPosition when the book is closed.  Read:
// the file is loaded at BuildBook, the keys when applied.  Applied: by the
// host's first Show (LastRead) after the open, to a text book here and to
// an image book through LastReadImage.
int32_t CQzxPlayer::ShowLastRead() {
  if (!readInfo_) return ShowPage(1);
  const int32_t openType = readInfo_->GetInt(u"ReadInfo", u"BookOpenType", -1);
  const int32_t last = readInfo_->GetInt(u"ReadInfo", u"LastReadInfo", -1);
  const int32_t lastX = readInfo_->GetInt(u"ReadInfo", u"LastReadInfoX", -1);
  int32_t position = 1;
  if (lastX != -1)
    position = lastX;
  else if (openType == kQzxTextBook && last != -1)
    position = last;
  // A position no page holds (a file from elsewhere, or edited) opens the
  // book at its start rather than showing nothing.
  return ShowTextObject(position) == 1 ? 1 : ShowPage(1);
}

int32_t CQzxPlayer::LastReadImage() const {
  if (!readInfo_) return 1;
  const int32_t image = readInfo_->GetInt(u"ReadInfo", u"LastReadInfoI", -1);
  if (image != -1) return std::max(1, image);
  const int32_t last = readInfo_->GetInt(u"ReadInfo", u"LastReadInfo", -1);
  if (readInfo_->GetInt(u"ReadInfo", u"BookOpenType", -1) == kQzxImageBookKind && last != -1) return std::max(1, last);
  return 1;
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
    if (!bookmarks_.Save()) ReportNotSaved(kMessageBookmarksNotSaved);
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
    if (!bookmarks_.Save()) ReportNotSaved(kMessageBookmarksNotSaved);
  }
  return ShowTextObject(bookmark.firstObject);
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
      if (bookmarks_.SaveFailed()) ReportNotSaved(kMessageBookmarksNotSaved);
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
  if (removed && bookmarks_.SaveFailed()) ReportNotSaved(kMessageBookmarksNotSaved);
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
