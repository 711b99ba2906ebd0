// What the reader's EPUB and KPC engine wrappers share: one package reader
// handle over a book's entries held in memory, its table of contents, the
// highlight rectangles reported by the last page draw, and the page,
// position, link, search and sentence queries forwarded to the reader.
//
// The two wrappers differ only in where the archive's bytes come from and in
// a few answers (see CEpubReaderWrap and CKpcReaderWrap).  Each wrapper
// serves the reader's callbacks from its own entries and reports load
// progress through its own relay, so two books never share a package or a
// progress target.  Every query answers its neutral value (0, -1, none)
// while no reader is open.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ilvane_host/epub_entry_store.h"
#include "reader_epub/epub_reader_api.h"
#include "reader_epub/iepub_reader.h"

namespace Qorin {

// One rectangle in which a highlight range starts or ends on the page just
// drawn, in the page's own coordinates.
struct DrawRecord {
  int32_t first;
  int32_t end;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// Tells the open steps' progress while the spine items are laid out: the
// share of items done, scaled and offset, rounded up.
struct LoadProgressRelay {
  std::function<void(int32_t)> report;
  float scale = 0.7f;
  int32_t offset = 20;
  // Asked at each poll: true cancels the load (the open was stopped).
  std::function<bool()> stopped;
  // The reader's progress callback; user data is the relay.  Cancels only
  // when `stopped` says so.
  static bool relay(void* self, int32_t total, int32_t done);
  bool Stopped() const { return stopped && stopped(); }
};

// The layout values a book is opened or laid out again with.
struct LayoutRequest {
  HDC deviceContext = nullptr;
  std::u16string fontFamily;
  std::u16string fontSize;
  std::u16string lineHeight;
  bool userSizesOnly = false;
  SIZE pageSize{0, 0};
};

class CEpubEngineWrap : public IEpubReader {
 public:
  ~CEpubEngineWrap() override;
  CEpubEngineWrap(const CEpubEngineWrap&) = delete;
  CEpubEngineWrap& operator=(const CEpubEngineWrap&) = delete;

  CToc& GetToc() override { return toc_; }
  int32_t GetPageCount() override { return reader_ ? pageCount_ : 0; }
  PageIndex GetLastDrawnPage() override { return {lastDrawnPage_}; }
  std::optional<PageIndex> GetLink(std::u16string_view contentFile, std::u16string_view anchor) override;
  MarkablePosition GetMarkablePosition(PageIndex page) override;
  std::u16string GetMarkableString(PageIndex page) override;
  PageIndex GetPageMarkPosition(MarkablePosition position) override;
  PageIndex GetTotalPageBeforeContent(std::u16string_view contentFile) override;
  int32_t GetContentCopyByPage(PageIndex page) override;
  PageIndex GetTotalPageBeforeContentCopy(std::u16string_view contentFile, int32_t copy) override;
  PageInFile GetContentPageAtPosUTF8(std::u16string_view contentFile, Utf8Offset offset) override;
  ObjectIndex ConvertObjectIndexUTF16(std::u16string_view contentFile, Utf8Offset offset) override;
  bool IsContentPending(std::u16string_view contentFile) override;
  bool HasContent(std::u16string_view contentFile) override;
  std::u16string GetContentByPage(PageIndex page) override;
  Utf8Offset GetContentObjectIndexUTF8(std::u16string_view contentFile, PageInFile page) override;
  Utf8Offset GetContentObjectCountUTF8(std::u16string_view contentFile, PageInFile page) override;
  Utf8Offset ConvertObjectIndexUTF8(std::u16string_view contentFile, ObjectIndex objectInFile) override;

  const EpubPublicationMetadata* GetPublicationMetadata() override;
  const char16_t* GetPageProgression() override;
  const EpubNavMap* GetNavMap() override;
  int32_t Search(const char16_t* word, EpubSearchHitCallback hit, void* userData) override;
  void ClearSearchDatas() override;
  bool IsContentRefused(std::u16string_view contentFile) override;
  bool GetSentence(int32_t page, int32_t objectIndex, int32_t ignored, EpubSentence& sentence) override;

  // Opens the book and lays out its first content file only; the others
  // wait for LoadAround or LayOutStale, with estimated pages meanwhile.  The
  // page count, 0 when the book cannot be read.
  int32_t OpenEngine(const LayoutRequest& layout, const LoadProgressRelay& progress);
  // Whether the open left out a content file it could not read (damaged, or
  // larger than any book's): the book shows without it.
  bool ContentRefused() const { return contentRefused_; }
  // Whether what the open left out was larger than the engine takes.
  bool ContentTooLarge() const { return contentTooLarge_; }
  // Whether a content file left out so far (at the open or since) was
  // larger than the engine takes, rather than damaged.
  bool RefusedForSize() const;
  // How many content files the book could not read lie between the content
  // files of two pages (in either order), those two not counted: what a
  // move from one to the other passes over.  A page below 0 stands before
  // the book, one at or past the page count after it.
  int32_t RefusedContentBetween(int32_t firstPage, int32_t lastPage);
  // Called when a search passed over a content file the book could not
  // read: its hits leave that file out.
  void SetRefusalNotice(std::function<void()> notice) { refusalNotice_ = std::move(notice); }
  // Whether the book file is there but is no readable archive (cut short,
  // damaged); false for a file that is missing.
  bool ArchiveDamaged() const { return archiveDamaged_; }
  // Whether the book file is a sound archive listing more files than a
  // book's directory may hold in memory: downloading it again cannot help.
  bool ArchiveTooLarge() const { return archiveTooLarge_; }
  // Lays out the content files up to the one holding the reading position
  // that are still waiting since the open; the page count now.
  int32_t LoadAround(int32_t position);
  // Whole-book relayouts; the new page count (0 without a reader).
  int32_t ChangeFont(const LayoutRequest& layout);
  int32_t ChangeClientSize(SIZE pageSize);
  int32_t ChangeFontAndClientSize(const LayoutRequest& layout);
  // A new page size with only the content file holding the reading position
  // laid out now; the others keep their earlier pages until LayOutStale
  // reaches them (positions stay right, later page numbers are estimates).
  // The page count now.
  int32_t ChangeClientSizeAround(SIZE pageSize, int32_t position);
  // How the pages are shown, two to a spread or one at a time (blank pages
  // place pre-paginated pages in spreads; in a portrait window a book that
  // asks for spreads only in landscape shows its pages alone); the page
  // count now.
  int32_t SetSpreads(bool twoPages, bool rightToLeft, bool portrait);
  // Whether the page is a pre-paginated page shown alone across the spread.
  bool IsPageAlone(int32_t page);
  // How many of the book pages before `page` are blank halves of spreads,
  // which are no pages of the book and take no number.
  int32_t BlankPagesBefore(int32_t page);
  bool IsPageBlank(int32_t page) { return BlankPagesBefore(page + 1) > BlankPagesBefore(page); }
  // The viewport size of a pre-paginated page; zero for any other page.
  SIZE FixedPageSize(int32_t page);
  // Lays out up to `count` content files left from ChangeClientSizeAround
  // or the open (all for 0), nearest to the reading position first; the
  // files left.
  int32_t LayOutStale(int32_t position, int32_t count);
  // The same for content files until `time` has passed (one at least), or
  // until `stop` stops it at one of the engine's polls (its report unused).
  int32_t LayOutStaleWithin(int32_t position, std::chrono::microseconds time, LoadProgressRelay stop);
  bool IsPageStale(int32_t page);
  // Whether a range starting at the book position lies in a content file
  // still waiting for its first layout (placing it would lay that out now).
  bool IsPositionPending(int32_t position);
  // How many content files up to and including this one still wait for
  // their first layout; nothing is laid out.
  int32_t PendingContentCount(std::u16string_view contentFile);
  // The book position where the first content file waiting for its first
  // layout begins; INT32_MAX when none waits.
  int32_t PendingPosition();
  // Draws a page into `rect` and keeps the highlight rectangles it reports.
  void Draw(int32_t page, HDC dc, const RECT& rect);
  const std::vector<DrawRecord>& DrawRecords() const { return drawRecords_; }
  // The object kind at a point of a page, in the page's coordinates.
  virtual EpubObjectType GetObjectType(int32_t page, POINT point);
  // The package path and the bytes of the picture at a point of a page.
  bool GetImageAt(POINT point, int32_t page, std::u16string& name, std::vector<uint8_t>& bytes);
  // The link under a point; empty when there is none.
  std::u16string GetHrefAt(int32_t page, POINT point);
  bool GetObjectInfo(int32_t page, POINT point, EpubObjectInfo& info);

  void SetDrawOnlyThisColor(COLORREF color, bool enable);
  void SetUseOnlyThisTextAlign(EpubTextAlign alignment, bool enable);
  void AddScrap(int32_t first, int32_t end, COLORREF color, int32_t alpha);
  void ModifyScrap(int32_t first, int32_t end, COLORREF color, int32_t alpha);
  void RemoveScrap(int32_t first, int32_t end);
  std::u16string GetScrapText(int32_t first, int32_t end);
  void ClearScrap();
  void DrawSelectionBox(HDC dc, const RECT& rect, int32_t first, int32_t end, COLORREF color, int32_t alpha);

  bool HasReader() const { return reader_ != nullptr; }
  // The entries of the book, once its archive was read; null before.
  const lumeno::EpubEntryStore* Entries() const { return entries_.get(); }

 protected:
  explicit CEpubEngineWrap(const EpubReaderApi& api) : api_(api) {}
  // Opens the book's archive as this wrapper's entries (each read when
  // first needed); false when it is not a readable archive.
  bool OpenArchive(const std::filesystem::path& file);
  // Whether the open builds the spine list before loading.
  virtual bool AsksSpineBeforeLoading() const = 0;

  const EpubReaderApi& api_;

 private:
  static void appendDrawRecord(void* self, int32_t part, const RECT* rect, int32_t first, int32_t end);
  void freeReader();
  // Keeps the font values of `layout` for the reader to read.
  void takeFont(const LayoutRequest& layout);

  std::unique_ptr<lumeno::EpubEntryStore> entries_;
  LayoutRequest layout_;
  LoadProgressRelay progress_;
  std::function<void()> refusalNotice_;
  EpubReader* reader_ = nullptr;
  int32_t pageCount_ = 0;
  bool contentRefused_ = false;
  bool contentTooLarge_ = false;
  bool archiveDamaged_ = false;
  bool archiveTooLarge_ = false;
  int32_t lastDrawnPage_ = 0;
  std::vector<DrawRecord> drawRecords_;
  EpubSearchContext searchContext_{kSearchExcerptBefore, kSearchExcerptAfter, 1, 0x241CEE, 71};
};

}  // namespace Qorin
