// CQzxPlayer: the reader's player for the store's own XML book format and
// its relatives (plain text and XML files, documents with their style
// files, book packages).  It opens a book into a QzxBook model through the
// model's open steps, lays it out for the window, moves between pages,
// draws text pages with their footers, answers hit tests over them, and
// keeps the reading position and bookmarks in the book's reading-position
// file (".bri") rather than in the library database.  On closing it tells
// the library only that the book was read and how far (the last page's
// footer figure), so the shelf shows the book as read.
//
// The reading host drives it like every player (costra.h): setters, then
// the open steps and Paginate on the open-book thread, everything else on
// the window thread.  Messages of the model's readers go to this player's
// own message callback, never to another player.
//
// Image books (descriptions of pictures on the store's image server, or
// pictures inside a book package) open through the image-book model and
// are drawn by the image page drawing.  Their pages download on the
// model's own thread; the window thread never waits for one: a missing
// page is drawn as "loading", and when it arrives the player asks its
// window, through the redraw callback, to draw the page again.  The image
// drawing keeps its view state in the ".bri" section "iBook" itself, so the
// player's copy of the file leaves that section to it.
//
// Movies (Flash books, and a page's first Flash object) play in the
// player's Flash window (reader_flash), which the program gives a real
// form; without one they show nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagebook/image_page_drawing.h"
#include "imagebook/qzx_image_book.h"
#include "reader/costra.h"
#include "reader/reader_services.h"
#include "reader_xml/book_render.h"
#include "reader_xml/qzx_bookmarks.h"
#include "reader_xml/qzx_page_layout.h"
#include "reader_xml/read_info_file.h"
#include "reader_flash/flash_window.h"
#include "xmlbook/qzx_book.h"
#include "xmlbook/qzx_book_opener.h"
#include "xmlbook/qzx_measure_context.h"

namespace Qorin {

// The window shows the page surface below its 88-pixel title band (none in
// the wide page view), so that many of the surface's lowest rows are never
// seen.
constexpr int32_t QzxTitleBand(bool widePageView) { return widePageView ? 0 : 88; }

// Where the text of a page goes inside the page rectangle, in surface
// pixels: the single page's area or the two areas of a spread, inside the
// side margins (width margin + 75), the head (height margin + 65) and the
// foot (twice the height margin + 60, plus the 88-pixel title band unless
// the wide page view is on).
struct QzxPageGeometry {
  RECT single{}, left{}, right{};
  int32_t band = 0;
  int32_t side = 0;
  static QzxPageGeometry Of(const RECT& pageRect, int32_t widthMargin, int32_t heightMargin, bool widePageView);
};

class CQzxPlayer : public COstra {
 public:
  // `measure` measures the book's characters; null means the installed
  // fonts.  Tests hand in fixed metrics.
  explicit CQzxPlayer(std::u16string bookPath, std::unique_ptr<QzxMeasureContext> measure = nullptr);
  ~CQzxPlayer() override;

  int32_t GetBookType() override { return bookType_; }
  std::u16string GetTitle() override { return title_; }
  std::u16string GetAuthor() override { return author_; }
  std::u16string GetPublisher() override { return publisher_; }
  std::u16string GetSplitName() override { return splitName_; }
  // Store sales are known only through a store context, which this player
  // does not hold: every book counts as a local file.
  bool IsStorePurchase() override { return false; }
  bool IsStoreRental() override { return false; }
  bool IsAdult() override { return adult_; }
  bool CanCopyToDevice() override { return deviceCopy_; }
  int32_t GetInfoNumber() override { return nameNumber_; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  std::u16string GetNextBookInfo(int32_t) override { return nextBook_; }
  std::u16string GetReadInfoPath() override;
  int32_t GetPageCount() override { return shownPageCount_; }
  int32_t GetCurrentPage() override { return shownPage_; }
  // Text and image pages count from 1; 0 is nothing drawn yet.
  int32_t FirstPageNumber() const override { return 1; }
  bool IsPageBookmarked() override;
  const std::vector<BookmarkItem>& GetBookmarkList() override;
  const std::vector<CScrap>& GetScrapList() override { return scraps_; }
  const std::vector<StoreCoupon>& GetCouponList() override { return coupons_; }
  void SetDC(HDC dc) override;
  void SetBookUrl(std::u16string_view url) override { bookUrl_ = url; }
  // The font and the same-font choice restyle and relay out the text,
  // line space, margins and the two-page and wide views relay it out, the
  // image books' two-page view relays out their pages.
  void SetViewSettings(const ViewSettings& view) override;
  int32_t GetStateValue() override { return state_; }
  bool IsOpened() override { return opener_.IsOpened() || book_ != nullptr; }
  bool IsReady() override { return ready_; }
  bool PrepareBook() override;
  bool ReadBook() override;
  bool BuildBook() override;
  bool HasEngine() override { return book_ != nullptr; }
  bool HasEngineForNotes() override { return book_ != nullptr; }
  bool HasEngineForImages() override { return book_ != nullptr; }
  bool IsTextBook() override { return book_ && book_->kind == kQzxTextBook; }
  bool GetImageBookKind() override;
  int32_t GetViewKind() override { return book_ ? book_->kind : kViewNone; }
  QzxImageBook* GetImageBook() override;
  int32_t Paginate() override;
  int32_t GetShownPage() override;
  bool CanGoForward() override;
  bool CanGoBack() override;
  bool Show(const Destination& destination) override;
  void DrawPage(HDC dc, const RECT& pageRect) override;
  int32_t HitTestPage(POINT point) override;
  bool HitTestContent(POINT point, std::u16string& name, std::vector<uint8_t>& bytes) override;
  bool ClickLink(POINT point, LinkTarget& link) override;
  void ClickObject(POINT point) override;
  // The contents, bookmark-list, search and footnote windows belong to the
  // window side, which reads the model, the bookmark rows and the footnote
  // layout from here.  The bookmark list runs through the program's note
  // list runner.
  void ShowContents() override;
  void ShowScrapList() override;
  void CloseContentsList() override {}
  void CloseBookmarkList() override {}
  bool AddBookmark(int32_t value) override;
  void RemoveBookmarks(int32_t key) override;
  // The word is not used: the search dialog starts empty.
  void ShowSearch(std::u16string_view) override;
  // The image book's display ratio (0: fitted) and source offsets.
  double GetZoom() override;
  void SetZoom(double ratio) override;
  bool IsZoomedIn() override;
  void ScrollBy(int32_t dx, int32_t dy) override;
  void CloseBook() override;
  void SaveReadPosition() override {}
  void DeleteBookFiles() override;
  void HideFlash() override;
  void ShowFlash() override;
  bool CheckFlashWindow(int32_t, int32_t) override { return flash_.Exists(); }

  // Makes `page` current (in a spread, its right-hand page); `paperPage` -1
  // takes the paper page of the page.  0 for a page outside the book.
  int32_t ShowPage(int32_t page, int32_t paperPage = -1);

  // For the window side and the tests.
  QzxBook* Book() const { return book_.get(); }
  CFlashDlg& FlashWindow() { return flash_; }
  QzxBookmarkList& Bookmarks() { return bookmarks_; }
  const CBookRender& Renderer() const { return render_; }
  // The footnote the last click on a footnote mark chose, laid out by the
  // annotation window; empty until then.
  QzxPageLayout& FootnoteLayout() { return footnote_; }
  bool HasFootnote() const { return footnoteChosen_; }
  int32_t CurrentPaperPage() const { return currentPaperPage_; }
  // Where a damaged reading-position file was moved at open; empty when none was.
  const std::filesystem::path& SetAsideReadInfo() const { return setAsideReadInfo_; }

 private:
  void ReadMetadata();
  // The details the contents dialogs show: title, author, publisher, ISBN
  // and list price in their places of the details list.
  void FillBookDetails();
  void ConfigureOpener();
  void WriteReadPosition();
  // Tells that a change (a kMessage…NotSaved) did not reach the book's
  // reading-position file.
  void ReportNotSaved(int32_t notSaved) const;
  int32_t FirstObjectOfPage(int32_t page) const;
  int32_t FirstObjectOfCurrentPage() const;
  // The steps of Show: 1 when a page was shown, 0 when nothing could be.
  bool ShowInMovie(const Destination::Where& where);
  int32_t ShowText(const Destination::Where& where);
  int32_t ShowTextObject(int32_t object);
  int32_t ShowPlace(const Destination::Where& where);
  // The places looked up in a text book and in an image book.
  int32_t ShowTextPlace(const Destination::Where& where);
  int32_t ShowImagePlace(const QzxImageBook& images, const Destination::Where& where);
  int32_t ShowLastRead();
  int32_t GoToPaperPage(int32_t paperPage);
  int32_t GoToBookmark(int32_t index);
  // The image number of the last reading position ("LastReadInfoI", or an
  // image book's "LastReadInfo"); 1 when the file names none.
  int32_t LastReadImage() const;
  void DrawImagePages(HDC dc);
  // On the downloader thread: a page's file arrived or failed.
  void OnImagePageDone(int32_t page);
  std::u16string PageText(int32_t firstObject) const;
  // The image-book model of an open image book; null otherwise.
  QzxImageBook* ImageModel() const;
  // The half-open range of bookmark keys the shown page or spread covers:
  // first objects in text books, page numbers in image books.
  std::pair<int32_t, int32_t> ShownRange() const;
  int32_t BookmarkKey(const QzxBookmark& bookmark) const;
  // A text page or an image is current.
  bool HasShownPage() const;
  POINT SurfacePoint(POINT point) const;
  const QzxLink* LinkOfObject(int32_t object) const;
  void DrawTextPages(HDC dc);
  void DrawFooters(HDC dc, const QzxPageGeometry& geometry);
  std::u16string FooterText(int32_t page, bool withPercent) const;
  // How far into the book the end of a text page lies, as its footer says.
  double ShownPercentOfPage(int32_t page) const;
  // The last text page on screen: the right page of a spread.
  int32_t LastShownTextPage() const;
  // The figure of the last page on screen, text or image; needs a shown page.
  double ShownPercentNow() const;
  void DrawFlashBook(HDC dc);
  // Starts the movie of a page's Flash object; only the first of a drawing plays.
  bool StartPageFlash(const QzxObject& object, const RECT& box);

  int32_t bookType_ = 0;
  std::u16string bookUrl_, title_, author_, publisher_, splitName_, nextBook_, isbn_, fixedPrice_;
  bool adult_ = false, deviceCopy_ = false, ready_ = false;
  int32_t nameNumber_ = 0;
  std::u16string readInfoPath_;
  HDC dc_ = nullptr;
  LOGFONTW interfaceFont_{};
  bool restylePending_ = false, relayoutPending_ = false, imageRelayoutPending_ = false;
  int32_t state_ = 0;
  // The object that keeps the shown place across a relayout; none when no
  // relayout is pending (object 0 is a real place).
  std::optional<int32_t> anchorObject_;
  RECT pageRect_{};
  int32_t shownPageCount_ = 0, shownPage_ = 0;
  int32_t currentPaperPage_ = 0;

  std::unique_ptr<QzxMeasureContext> measure_;
  QzxBookOpener opener_;
  std::unique_ptr<QzxBook> book_;
  std::unique_ptr<ReadInfoFile> readInfo_;
  std::filesystem::path setAsideReadInfo_;
  QzxBookmarkList bookmarks_;
  CBookRender render_;
  QzxPageLayout footnote_;
  bool footnoteChosen_ = false;
  CFlashDlg flash_{[this] { return Services().flashView ? Services().flashView() : nullptr; }};
  int32_t pageFlashCount_ = 0;
  std::unique_ptr<QzxImagePageDrawing> imageDrawing_;
  bool imageRefitPending_ = false;
  // The pages of the shown spread still on their way (0: none), shared
  // with the downloader thread's page callback.
  std::atomic<int32_t> awaitedLeft_{0}, awaitedRight_{0};
  // Whether this open has told that a page picture did not come, and that
  // one came unusable.
  bool pageFailureTold_ = false;
  bool unusablePageTold_ = false;
  std::vector<BookmarkItem> bookmarkItems_;
  std::vector<CScrap> scraps_;
  std::vector<StoreCoupon> coupons_;
};

// The factory's maker of own-format players.
std::unique_ptr<COstra> MakeQzxPlayer(std::u16string_view bookPath);
// Hands the player factory its maker of own-format players; the program
// calls it once at start-up.
void RegisterQzxPlayers(ReaderServices& services);

}  // namespace Qorin
