// NumberedPagePlayer: a fake player for the main window's tests that pages
// through `pageCountAnswer` pages and draws each as a white page with its
// number in large segment digits and a marker square whose colour encodes
// the page (PageShown reads it back from the window).  Points answer object
// kinds from a table of areas; text positions are the x coordinate, so a
// drag from x1 to x2 selects positions x1..x2.  Everything the window asks
// beyond the open steps is kept in `actions`.
#pragma once

#include <QRect>
#include <QImage>
#include <string>
#include <vector>

#include "reader_epub/page_objects.h"
#include "reader_testing/fake_player.h"

namespace Qorin::testing {

class NumberedPagePlayer : public FakePlayer {
 public:
  explicit NumberedPagePlayer(std::u16string_view path) : FakePlayer(path) {}

  struct HitArea {
    QRect area;
    int32_t kind;
  };
  std::vector<HitArea> hitAreas;
  std::vector<CScrap> scraps;
  LinkTarget link;
  bool zoomedIn = false;
  bool bookmarked = false;
  bool storePurchase = false;
  bool canCopyToDevice = false;
  char16_t readerType = u'N';
  bool serverPageDiffers = true;  // the store's place lies on another page
  std::vector<std::string> actions;

  // The number of the first page (FirstPageNumber); moves count from 0.
  int32_t firstPageNumber = 0;
  int32_t GetCurrentPage() override { return page_ + firstPageNumber; }
  int32_t FirstPageNumber() const override { return firstPageNumber; }
  int32_t GetShownPage() override { return page_; }
  bool CanGoForward() override { return Opened() && page_ < pageCountAnswer - 1; }
  bool CanGoBack() override { return Opened() && page_ > 0; }
  bool Show(const Destination& destination) override;
  void DrawPage(HDC dc, const RECT& pageRect) override;
  int32_t HitTestPage(POINT point) override;
  bool HitTestContent(POINT point, std::u16string& name, std::vector<uint8_t>& bytes) override;
  bool ClickLink(POINT point, LinkTarget& target) override;
  void ClickObject(POINT point) override;
  void ShowContents() override { actions.push_back("ShowContents"); }
  void ShowSearch(std::u16string_view word) override;
  bool AddBookmark(int32_t) override;
  bool IsPageBookmarked() override { return bookmarked; }
  bool IsZoomedIn() override { return zoomedIn; }
  void ScrollBy(int32_t dx, int32_t dy) override;
  void SaveReadPosition() override { actions.push_back("SaveReadPosition"); }
  bool ServerReadPageDiffers() override { return serverPageDiffers; }
  void SaveServerReadPage() override { actions.push_back("SaveServerReadPage"); }
  void DeclineServerReadPage() override { actions.push_back("DeclineServerReadPage"); }
  std::function<bool()> storeNotes;  // the wait for the store's notes, when there is a store
  std::function<bool()> StoreNotesArrival() override { return storeNotes; }
  bool IsStorePurchase() override { return storePurchase || FakePlayer::IsStorePurchase(); }
  bool CanCopyToDevice() override { return canCopyToDevice; }
  void ShowScrapList() override { actions.push_back("ShowScrapList"); }
  void HideFlash() override { actions.push_back("HideFlash"); }
  const std::vector<CScrap>& GetScrapList() override { return scraps; }
  bool LoadBookRecord() override;
  bool ObjectAtPoint(int32_t page, POINT point, EpubObjectInfo& out) override;
  void DrawSelectionBox(HDC dc, const RECT& pageRect, int32_t start, int32_t end, COLORREF colour) override;
  std::u16string GetSelectedText(int32_t start, int32_t end) override;
  // Marks: a saved one joins `stored`, which a reload makes the list.
  std::vector<CScrap> stored;
  void AddScrap(const HighlightRecord& record, bool save) override;
  void RemoveScrapMark(int32_t start, int32_t end) override;
  void ReloadScrapList() override;

 private:
  int32_t page_ = 0;
};

// Registers NumberedPagePlayer for every player family; the last one made
// since is LastNumberedPlayer(), and each is made with NextNumberedPlayer()'s
// answers.
void RegisterNumberedPagePlayers(ReaderServices& services);
struct NumberedPlayerAnswers {
  int32_t pages = 12;
  int32_t viewKind = kViewEpub;
  char16_t readerType = u'N';
  bool opens = true;
  std::function<bool()> storeQuestion;  // FakePlayer::storeQuestion
  std::function<bool()> storeNotes;     // NumberedPagePlayer::storeNotes
  std::string heldStep;                 // an open step held at the gate (FakePlayer::HoldStep)
  int32_t firstPageNumber = 0;          // NumberedPagePlayer::firstPageNumber
};
NumberedPlayerAnswers& NextNumberedPlayer();
NumberedPagePlayer* LastNumberedPlayer();

// Where the page number's marker square lies on the page surface.
inline constexpr int kMarkerX = 200, kMarkerY = 150;
// The page a window grab shows (its marker), -1 when there is none.
int PageShown(const QImage& windowImage, QPoint pageOrigin);

}  // namespace Qorin::testing
