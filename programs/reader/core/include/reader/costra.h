// `COstra`: the reader's abstract book player.  One object per book file
// holds everything the reader knows about that (open or openable) book and
// answers every question the main window, the toolbar, the dialogs and the
// reading host ask about it.  Every format player (EPUB, own XML format and
// image books, KPC, PDF, audio) derives from it directly; the window side
// talks to `COstra` only, and everything format-specific stays in its
// player's folder.  Players are made and kept by the player factory
// (book_types.h).
//
// The reading host drives a player in a fixed order: the view settings and
// callbacks on the window thread, then the open steps IsReady, PrepareBook, ReadBook,
// BuildBook and Paginate on its open-book thread (a no, or 0 pages, ends the
// open, after which CloseBook must be safe on a partly opened book), then
// everything else on the window thread once the player is current.  The
// progress, message and log callbacks are called on the thread running the
// operation; the host turns them into posted events for the window.
//
// Operations with a body here are the base behaviour every player may keep;
// the others each player supplies.  Some operations appear under a second
// name in part of the reader's design notes:
//
//   other name        name here
//   SetStyleBlock     SetBookUrl
//   GetReadyCode      GetViewKind
//   CloseAnnotation   CloseContentsList
//   ClosePopup        CloseBookmarkList
//   IsHscFile         IsStorePurchase
//   IsHulFile         IsStoreRental
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/logfont.h"
#include "platform/types.h"
#include "reader/destination.h"
#include "reader/reading_notes.h"
#include "reader/store_book_info.h"
#include "reader/store_context.h"
#include "reader/view_settings.h"
#include "shelvane/shelvane.h"

// The EPUB engine's answers about a point of a page and about a sentence;
// only the EPUB family fills them, so the EPUB facet brings their definitions
// (reader_epub/page_objects.h).
struct EpubObjectInfo;
struct EpubSentence;

namespace Qorin {

class QzxImageBook;  // the image-book model of the own-format player
struct ReaderServices;

// Position codes of GoTo.
enum GoToCode : int32_t {
  kGoFirstPage = -1,
  kGoNextPage = -2,      // next spread in two-page view
  kGoPreviousPage = -3,  // previous spread
  kGoLastRead = -4,      // the last-read position of the reading notes
  kGoRelayoutFont = -5,  // relayout for a changed font keeping the shown position, or go to `position`
  kGoAnchor = -6,        // the anchor text
  kGoPageIndex = -7,
  kGoAfterPaginate = -8,  // nothing: the caller paginated
  kGoPosition = -9,       // a reading position (bookmark, highlight, search hit)
  kGoLastPage = -10,
  kGoNothing = -11,
  kGoPageIndexToo = -12,
  kGoRelayoutMargins = -13,
  kGoRelayoutFontAndMargins = -14,
};

// The position value meaning "keep the shown position" for the relayout
// codes.  Positions count from 0, so 0 is a real place (the first object)
// and stays reachable from contents, search hits, links and bookmarks.
inline constexpr int32_t kStayPosition = -1;

// View kinds answered by GetViewKind.
enum ViewKind : int32_t {
  kViewNone = -1,  // not opened, and always for audio books
  kViewQzxText = 0,
  kViewQzxImage = 1,
  kViewQzxFlash = 2,
  kViewEpub = 3,  // EPUB and KPC
  kViewPdf = 4,
};

// Where a followed link leads: a reading position and a target text (the
// content file, or a web or mail address the window hands to the desktop).
struct LinkTarget {
  int32_t position = 0;
  std::u16string target;
};

using ProgressCallback = std::function<void(int32_t percent)>;
using MessageCallback = std::function<void(int32_t messageId, int32_t extra)>;
using LogCallback = std::function<void(std::u16string_view text)>;
// Asks for the shown page to be drawn again (a page that was drawn as
// "loading" has arrived); called on any thread.
using RedrawCallback = std::function<void()>;
// Asked on the open's thread between the small steps of a long open step
// (the elements of a content file laid out): true stops the open there.
// Asked on the window's thread within an idle layout step as well
// (ContinueLayout): true ends the step there, what it did not finish left
// for a later one.
using StopQuestion = std::function<bool()>;

// The extension of a path with its leading dot, from its last path part;
// empty when there is none.
std::u16string GetPathExtension(std::u16string_view path);

// Only what a player changes is virtual: the view setters, callbacks and
// store operations every player takes from here are plain members.
class COstra {
 public:
  explicit COstra(std::u16string bookPath);
  virtual ~COstra() = default;
  COstra(const COstra&) = delete;
  COstra& operator=(const COstra&) = delete;

  // What the program lends the player (reader_services.h); the player cache
  // hands it over as it makes the player.  Until then the player has none.
  void UseServices(const ReaderServices& services) { services_ = &services; }

  const std::u16string& BookPath() const { return bookPath_; }
  const std::u16string& BookFolder() const { return bookFolder_; }  // ends with its separator
  const std::u16string& BookName() const { return bookName_; }      // without the extension
  const std::u16string& BookExtension() const { return bookExtension_; }
  int32_t ClientWidth() const { return clientWidth_; }
  int32_t ClientHeight() const { return clientHeight_; }

  virtual int32_t GetBookType() = 0;
  virtual std::u16string GetTitle() = 0;
  virtual std::u16string GetAuthor() = 0;
  virtual std::u16string GetPublisher() = 0;
  virtual std::u16string GetSplitName() = 0;
  virtual bool IsStorePurchase() = 0;
  virtual bool IsStoreRental() = 0;
  virtual bool IsAdult() = 0;
  virtual bool CanCopyToDevice() = 0;
  virtual int32_t GetInfoNumber() { return 0; }
  virtual std::u16string GetInfoText() = 0;
  virtual std::u16string GetBookKey() = 0;
  virtual std::u16string GetNextBookInfo(int32_t which) = 0;
  virtual std::u16string GetReadInfoPath() = 0;
  virtual int32_t GetPageCount() = 0;
  virtual int32_t GetCurrentPage() = 0;  // from FirstPageNumber()
  // The number GetCurrentPage gives a book's first page: 0, or 1 for a
  // player that numbers pages as its format does.  A page destination
  // counts from 0 whatever this is.
  virtual int32_t FirstPageNumber() const { return 0; }
  virtual bool IsPageBookmarked() = 0;
  virtual const std::vector<BookmarkItem>& GetBookmarkList() = 0;
  virtual const std::vector<CScrap>& GetScrapList() = 0;
  virtual const std::vector<StoreCoupon>& GetCouponList() = 0;
  virtual void ReloadScrapList() {}
  virtual void SetDC(HDC dc) = 0;
  virtual void SetBookUrl(std::u16string_view) {}
  // The view settings, whole (view_settings.h): the host hands them over
  // before the open steps and again when they changed.  A player that lays
  // its book out from them compares the new value with View() to note what
  // must be laid out again, then keeps it through this base version.
  virtual void SetViewSettings(const ViewSettings& view) { view_ = view; }
  const ViewSettings& View() const { return view_; }
  // Each changes one field of the view settings through SetViewSettings.
  void SetBaseFont(const LOGFONTW& font) { ChangeView(&ViewSettings::baseFont, font); }
  void SetSkinName(std::u16string_view name) { ChangeView(&ViewSettings::skinFolderName, name); }
  void SetBackground(std::u16string_view name) { ChangeView(&ViewSettings::bgName, name); }
  void SetUseSameFont(bool value) { ChangeView(&ViewSettings::useSameFont, value); }
  void SetLineSpace(int32_t value) { ChangeView(&ViewSettings::lineSpace, value); }
  void SetHeightMargin(int32_t value) { ChangeView(&ViewSettings::heightMargin, value); }
  void SetWidthMargin(int32_t value) { ChangeView(&ViewSettings::widthMargin, value); }
  void SetTextAlign(int32_t value) { ChangeView(&ViewSettings::textAlign, value); }
  void SetTwoPageView(bool value) { ChangeView(&ViewSettings::twoPageView, value); }
  void SetWidePageView(bool value) { ChangeView(&ViewSettings::widePageView, value); }
  void SetShowTitle(bool value) { ChangeView(&ViewSettings::showTitle, value); }
  void SetShowBookPage(bool value) { ChangeView(&ViewSettings::showEBPage, value); }
  void SetShowPaperPage(bool value) { ChangeView(&ViewSettings::showPBPage, value); }
  void SetShowPosPercent(bool value) { ChangeView(&ViewSettings::showPosPercent, value); }
  void SetImageTwoPageView(bool value) { ChangeView(&ViewSettings::imageTwoPageView, value); }
  void SetImageAutoUp(bool value) { ChangeView(&ViewSettings::autoUp, value); }
  void SetShowImageRatio(bool value) { ChangeView(&ViewSettings::showImgRatio, value); }
  void SetShowImagePage(bool value) { ChangeView(&ViewSettings::showIBPage, value); }
  void SetNextPageScale(int32_t value) { ChangeView(&ViewSettings::nextPageScale, value); }
  void SetNextPageFocus(int32_t value) { ChangeView(&ViewSettings::nextPageFocus, value); }
  void SetPageDirection(int32_t value) { ChangeView(&ViewSettings::pageDirection, value); }
  void SetFirstSide(int32_t value) { ChangeView(&ViewSettings::whichSideIsFirst, value); }
  void SetProgressCallback(ProgressCallback callback) { progressCallback_ = std::move(callback); }
  void SetMessageCallback(MessageCallback callback) { messageCallback_ = std::move(callback); }
  void SetLogCallback(LogCallback callback) { logCallback_ = std::move(callback); }
  // Set before the open steps; never changed while the book is open.
  void SetRedrawCallback(RedrawCallback callback) { redrawCallback_ = std::move(callback); }
  // Set before the open steps, as the redraw callback.
  void SetStopQuestion(StopQuestion question) { stopQuestion_ = std::move(question); }
  virtual int32_t GetStateValue() { return 0; }
  virtual bool IsOpened() = 0;
  virtual bool IsReady() = 0;
  virtual bool PrepareBook() = 0;
  virtual bool ReadBook() = 0;
  virtual bool BuildBook() = 0;
  virtual bool HasEngine() { return false; }
  virtual bool HasEngineForNotes() { return false; }
  virtual bool IsTextBook() { return false; }
  virtual bool HasEngineForImages() { return false; }
  virtual bool GetImageBookKind() { return false; }
  virtual int32_t GetViewKind() = 0;
  virtual QzxImageBook* GetImageBook() = 0;
  virtual void SetClientSize(int32_t width, int32_t height) {
    clientWidth_ = width;
    clientHeight_ = height;
  }
  virtual int32_t Paginate() = 0;  // the page count, 0 on failure
  // A player that lays a resized book out around the reading position first
  // finishes the rest in small steps here, one per call on the window
  // thread while it is idle; true while more is left.  Page counts may
  // change with each step; the reading position stays.
  virtual bool ContinueLayout() { return false; }
  // A move whose page takes long to find (a contents entry, a search hit, a
  // note, a page number or the last page far into a huge book still being
  // laid out) is prepared here first, one slice of its layout per call on
  // the window thread, so the window answers input and shows the progress
  // between slices: the share done so far (0 to 100) while more is left,
  // none once Show can make the move at once.
  virtual std::optional<int32_t> PrepareMove(const Destination&) { return std::nullopt; }
  // Draws the page after a ContinueLayout step, leaving what DrawPage
  // would; a player whose step can keep the shown pages as they were drawn
  // draws only what changed.  The part of `pageRect` drawn again.
  virtual RECT DrawAfterLayoutStep(HDC dc, const RECT& pageRect) {
    DrawPage(dc, pageRect);
    return pageRect;
  }
  virtual int32_t GetShownPage() = 0;
  virtual bool CanGoForward() = 0;
  virtual bool CanGoBack() = 0;
  // Shows the page of a destination.  Answers no only when the book is not
  // opened.
  virtual bool Show(const Destination& destination) = 0;
  // Show for the integer position codes.
  bool GoTo(int32_t code, int32_t position, std::u16string_view anchor) {
    return Show(DestinationOfCode(code, position, anchor));
  }
  // The destination a position code names, read as this book's format
  // counts places (DestinationOf).
  Destination DestinationOfCode(int32_t code, int32_t position, std::u16string_view anchor) const;
  virtual void DrawPage(HDC dc, const RECT& pageRect) = 0;
  virtual int32_t HitTestPage(POINT point) = 0;  // object kind, 0 for none
  virtual bool HitTestContent(POINT point, std::u16string& imageName, std::vector<uint8_t>& imageBytes) = 0;
  virtual bool ClickLink(POINT point, LinkTarget& link) = 0;
  virtual void ClickObject(POINT point) = 0;
  virtual void ShowContents() = 0;
  virtual void ShowScrapList() = 0;
  virtual void CloseContentsList() = 0;
  virtual void CloseBookmarkList() = 0;
  virtual bool AddBookmark(int32_t value) = 0;
  virtual void RemoveBookmarks(int32_t value) = 0;
  virtual void ShowSearch(std::u16string_view word) = 0;
  virtual double GetZoom() { return 0.0; }
  virtual void SetZoom(double) {}
  virtual bool IsZoomedIn() { return false; }
  virtual void ScrollBy(int32_t, int32_t) {}
  virtual void CloseBook() = 0;
  virtual void SaveReadPosition() = 0;
  virtual void DeleteBookFiles() = 0;
  virtual void HideFlash() {}
  virtual void ShowFlash() {}
  virtual bool CheckFlashWindow(int32_t, int32_t) { return false; }
  // On the window's thread: the question to the store for a place read on
  // another device, to be asked off it (see ReadInfoContext); empty when the
  // book has none.  The task may outlive the player.
  virtual std::function<bool()> ServerReadPageQuestion() { return {}; }
  // The question asked on the caller's thread.
  bool HasServerReadPage() {
    const std::function<bool()> question = ServerReadPageQuestion();
    return question && question();
  }
  // On the window's thread, after the question answered true: whether that
  // place is on another page than the last-read one.
  virtual bool ServerReadPageDiffers() { return false; }
  // Whether that place is the one stored here, read once the file freed
  // (ReadInfoContext::OffersStoredPlace), not the store's.
  virtual bool OffersStoredPlace() { return false; }
  // The person's answer to the offer of that place: taken over, or not.
  virtual void SaveServerReadPage() {}
  virtual void DeclineServerReadPage() {}
  // On the window's thread: the wait for the store's notes the open
  // brings, to be run off it (see ReadInfoContext); empty when the book has
  // none.  The task may outlive the player.
  virtual std::function<bool()> StoreNotesArrival() { return {}; }
  // The object under a point of a page; `first` and `end` are the text
  // positions of the object.
  virtual bool ObjectAtPoint(int32_t, POINT, EpubObjectInfo&) { return false; }
  // Paints the selection of a text range over the pages shown, each page
  // of a spread its own part.
  virtual void DrawSelectionBox(HDC, const RECT&, int32_t, int32_t, COLORREF) {}
  virtual std::u16string GetSelectedText(int32_t, int32_t) { return emptyText_; }
  virtual void ClearSelection() {}
  virtual void RemoveScrapMark(int32_t, int32_t) {}
  virtual void ModifyScrap(const HighlightRecord&) {}
  virtual void AddScrap(const HighlightRecord&, bool) {}
  // The store operations go to the book's store context when the player
  // attached one (AttachStoreContext), else they answer the failure values.
  bool QueryAdjacentOrder(int32_t direction) { return storeContext_ && storeContext_->QueryAdjacentOrder(direction); }
  std::optional<std::u16string> QuestionFailure() {
    return storeContext_ ? storeContext_->QuestionFailure() : std::nullopt;
  }
  bool QueryCouponList(int32_t price, std::u16string_view service) {
    return storeContext_ && storeContext_->QueryCouponList(price, service);
  }
  StoreBookInfo GetStoreBookInfo() { return storeContext_ ? storeContext_->GetStoreBookInfo() : storeInfo_; }
  virtual bool LoadBookRecord() { return storeContext_ && storeContext_->LoadBookRecord(); }
  ShelvaneBookInfo GetBookRecord() { return storeContext_ ? storeContext_->GetBookRecord() : bookRecord_; }
  std::u16string GetDownloadedFilePath() { return storeContext_ ? storeContext_->GetDownloadedFilePath() : emptyText_; }
  bool OrderWithoutPayment(std::u16string_view service) {
    return storeContext_ && storeContext_->OrderWithoutPayment(service);
  }
  bool DownloadAndRegister(std::u16string_view service) {
    return storeContext_ && storeContext_->DownloadAndRegister(service);
  }
  bool AddToCart(std::u16string_view service) { return storeContext_ && storeContext_->AddToCart(service); }
  // price, coupon number, password flag, password, pay method, service name
  bool PayOrder(int32_t price, std::u16string_view coupon, std::u16string_view passwordFlag,
                std::u16string_view password, std::u16string_view payMethod, std::u16string_view service) {
    return storeContext_ && storeContext_->PayOrder(price, coupon, passwordFlag, password, payMethod, service);
  }
  bool ValidatePassword(std::u16string_view password, std::u16string_view passwordFlag) {
    return storeContext_ && storeContext_->ValidatePassword(password, passwordFlag);
  }
  StoreContext* GetStoreContext() const { return storeContext_.get(); }
  virtual bool GetSentenceAt(int32_t, int32_t, int32_t, EpubSentence&) { return false; }

  // One of the eight book-details texts, counting from 0 (see bookDetails_);
  // empty outside 0..7.
  const std::u16string& GetBookDetail(int32_t index) const {
    return index >= 0 && index < 8 ? bookDetails_[index] : emptyText_;
  }

 protected:
  // Players call these when their book is built and when it closes.
  void AttachStoreContext(std::u16string_view memberNumber);
  void DetachStoreContext() { storeContext_.reset(); }
  // The purchase rule every player shares: a book the store sold to keep.
  bool StorePurchaseByRecord() const { return storeContext_ && storeContext_->IsStorePurchase(); }
  bool StoreRentalByRecord() const { return storeContext_ && storeContext_->IsStoreRental(); }

  void ReportProgress(int32_t percent) const {
    if (progressCallback_) progressCallback_(percent);
  }
  void ReportMessage(int32_t messageId, int32_t extra = 0) const {
    if (messageCallback_) messageCallback_(messageId, extra);
  }
  void WriteLog(std::u16string_view text) const {
    if (logCallback_) logCallback_(text);
  }
  void RequestRedraw() const {
    if (redrawCallback_) redrawCallback_();
  }
  const ReaderServices& Services() const;

  // title, description, author, contributor, publisher, a further text,
  // ISBN, list price; filled when the book is built.
  std::u16string bookDetails_[8];
  StoreBookInfo storeInfo_;
  ShelvaneBookInfo bookRecord_{};
  std::unique_ptr<StoreContext> storeContext_;
  ProgressCallback progressCallback_;
  MessageCallback messageCallback_;
  LogCallback logCallback_;
  RedrawCallback redrawCallback_;
  StopQuestion stopQuestion_;

 private:
  template <typename Field, typename Value>
  void ChangeView(Field ViewSettings::*field, const Value& value) {
    ViewSettings next = view_;
    next.*field = Field(value);
    SetViewSettings(next);
  }

  const ReaderServices* services_ = nullptr;
  ViewSettings view_;
  const std::u16string bookPath_;
  std::u16string bookFolder_;
  std::u16string bookName_;
  std::u16string bookExtension_;
  int32_t clientWidth_ = 0;
  int32_t clientHeight_ = 0;
  const std::u16string emptyText_;
};

}  // namespace Qorin
