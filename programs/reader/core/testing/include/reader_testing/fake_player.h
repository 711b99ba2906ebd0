// FakePlayer: a player whose open steps answer what a test sets and which
// records every operation the reading host calls on it, for the tests of
// the reader's core and windows.  Register it with RegisterFakePlayers; the
// factory then makes a FakePlayer for every book type that has a player.
//
// The open steps may run on the host's open-book thread while the test
// reads the record, so the record is guarded; a step can be held at a gate
// (HoldStep) until the test releases it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "reader/costra.h"
#include "reader/reader_services.h"

namespace Qorin::testing {

class FakePlayer : public COstra {
 public:
  explicit FakePlayer(std::u16string_view path);

  // What the open steps answer.
  bool readyAnswer = true, prepareAnswer = true, readAnswer = true, buildAnswer = true;
  // The build step runs out of memory (throws std::bad_alloc), as a hostile book can make it.
  bool buildRunsOutOfMemory = false;
  // The percentages the build step reports, in order.
  std::vector<int32_t> buildProgress;
  int32_t pageCountAnswer = 12;
  // The idle layout steps left; each ContinueLayout takes one.
  int32_t layoutStepsLeft = 0;
  int32_t stateValueAnswer = 0;
  int32_t viewKind = kViewEpub;
  bool serverReadPage = false;
  // The question to the store, when a test asks it its own way.
  std::function<bool()> storeQuestion;
  COLORREF pageColour = RGB(10, 20, 30);

  // The operations called so far, in order ("IsReady", "GoTo -4 0 ''", ...).
  std::vector<std::string> Calls() const;
  void ClearCalls();
  bool Opened() const;

  // Makes the named open step wait at a gate until ReleaseStep; WaitAtGate
  // answers once the step has reached it.
  void HoldStep(const std::string& step);
  // Asks the window to draw the page again, as a page arriving later does.
  void AskForRedraw() const { RequestRedraw(); }
  // What the stop question the host gave answers now, as a long step asks it.
  bool StopAsked() const { return stopQuestion_ && stopQuestion_(); }
  void WaitAtGate();
  void ReleaseStep();

  int32_t GetBookType() override;
  std::u16string GetTitle() override { return u"fake"; }
  std::u16string GetAuthor() override { return {}; }
  std::u16string GetPublisher() override { return {}; }
  std::u16string GetSplitName() override { return {}; }
  // A book the library lists as bought from the store is a store purchase
  // once the program registered a store-context maker.
  bool IsStorePurchase() override { return StorePurchaseByRecord(); }
  bool IsStoreRental() override { return StoreRentalByRecord(); }
  bool IsAdult() override { return false; }
  bool CanCopyToDevice() override { return false; }
  std::u16string GetInfoText() override { return {}; }
  std::u16string GetBookKey() override { return {}; }
  std::u16string GetNextBookInfo(int32_t which) override {
    return GetStoreContext() ? GetStoreContext()->GetNextBookInfo(which) : std::u16string();
  }
  std::u16string GetReadInfoPath() override { return {}; }
  int32_t GetPageCount() override;
  int32_t GetCurrentPage() override { return currentPage_; }
  bool IsPageBookmarked() override { return false; }
  const std::vector<BookmarkItem>& GetBookmarkList() override { return bookmarks_; }
  const std::vector<CScrap>& GetScrapList() override { return scraps_; }
  const std::vector<StoreCoupon>& GetCouponList() override {
    return GetStoreContext() ? GetStoreContext()->GetCouponList() : coupons_;
  }
  void SetDC(HDC dc) override;
  void SetBookUrl(std::u16string_view url) override;
  // Recorded as "SetViewSettings"; View() holds what arrived.
  void SetViewSettings(const ViewSettings& view) override;
  void SetClientSize(int32_t width, int32_t height) override;
  int32_t GetStateValue() override { return stateValueAnswer; }
  bool IsOpened() override { return Opened(); }
  bool IsReady() override;
  bool PrepareBook() override;
  bool ReadBook() override;
  bool BuildBook() override;
  int32_t GetViewKind() override { return Opened() ? viewKind : kViewNone; }
  QzxImageBook* GetImageBook() override { return nullptr; }
  int32_t Paginate() override;
  bool ContinueLayout() override;
  int32_t GetShownPage() override { return currentPage_; }
  bool CanGoForward() override { return false; }
  bool CanGoBack() override { return false; }
  bool Show(const Destination& destination) override;
  void DrawPage(HDC dc, const RECT& pageRect) override;
  int32_t HitTestPage(POINT point) override;
  bool HitTestContent(POINT, std::u16string&, std::vector<uint8_t>&) override { return false; }
  bool ClickLink(POINT, LinkTarget&) override { return false; }
  void ClickObject(POINT) override {}
  void ShowContents() override {}
  void ShowScrapList() override {}
  void CloseContentsList() override {}
  void CloseBookmarkList() override {}
  bool AddBookmark(int32_t) override { return false; }
  void RemoveBookmarks(int32_t) override {}
  void ShowSearch(std::u16string_view) override {}
  double GetZoom() override { return zoom_; }
  void SetZoom(double zoom) override;
  void CloseBook() override;
  void SaveReadPosition() override { Record("SaveReadPosition"); }
  void DeleteBookFiles() override {}
  std::function<bool()> ServerReadPageQuestion() override {
    if (storeQuestion) return storeQuestion;
    if (!serverReadPage) return {};
    return [] { return true; };
  }

 private:
  void Record(std::string call);
  bool Step(const std::string& name, bool answer);

  mutable std::mutex mutex_;
  std::condition_variable gate_;
  std::vector<std::string> calls_;
  std::string heldStep_;
  bool atGate_ = false;
  bool opened_ = false;
  int32_t currentPage_ = 0;
  double zoom_ = 1.0;
  std::vector<BookmarkItem> bookmarks_;
  std::vector<CScrap> scraps_;
  std::vector<StoreCoupon> coupons_;
};

// Registers FakePlayer as the maker of every player family.
void RegisterFakePlayers(ReaderServices& services);

// A destination in words, as the fake records a Show: "turn -1", "anchor 'x'".
std::string DescribeDestination(const Destination& destination);

}  // namespace Qorin::testing
