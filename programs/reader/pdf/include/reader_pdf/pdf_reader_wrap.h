// `CPdfReaderWrap`: the PDF player's engine wrapper.  It opens the book
// file as a book package, hands the package's first entry (the PDF
// document) to the MuPDF wrapper and offers the player the page count,
// page sizes, page selection and drawing; it turns the document outline
// into the book's table of contents and answers the navigation operations
// of `COstraNav`, through which the contents and bookmark dialogs treat
// every format alike.  For a PDF a reading position is simply a page index.
//
// Threads: made and opened on the reading host's open-book thread, then
// used on the window thread only (see mupdf_core.h).  Pages being prepared
// use the engine on a thread of their own; every call that uses the engine
// first waits for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/types.h"
#include "reader/costra_nav.h"

typedef struct BookPackage BookPackage;
struct MuPDFCore;

namespace Qorin {

class CPdfReaderWrap : public COstraNav {
 public:
  // Opens the package at `bookPath`; a package that cannot be opened leaves
  // a wrapper whose engine never opens.
  explicit CPdfReaderWrap(std::u16string bookPath);
  ~CPdfReaderWrap() override;
  CPdfReaderWrap(const CPdfReaderWrap&) = delete;
  CPdfReaderWrap& operator=(const CPdfReaderWrap&) = delete;

  // Opens the document from the package's memory once; true when the
  // document is open.
  bool OpenEngine();
  // Starts loading `pages` with their fonts and pictures on a thread of
  // their own (the pages the reader will show first), so that work runs
  // while the open goes on; drawing them later only paints.  Does nothing
  // without an engine or while pages are being prepared.
  void PreparePages(std::vector<int32_t> pages);
  // Whether the package's metadata marks the book for adults ("adult" "Y").
  bool IsAdult() const { return adult_; }
  // Selects the page the size and drawing calls use.
  void GoToPage(int32_t page);
  // The selected page's size in pixels at zoom 1 (mupdf_core.h); 0 without
  // an engine or a page.
  float GetPageWidth();
  float GetPageHeight();
  // Draws the `source` part of the selected page, scaled to `pageSize`,
  // with its top-left corner at `destination`; false without an engine or
  // when nothing could be drawn.
  bool DrawPage(HDC dc, SIZE pageSize, const RECT& source, POINT destination);

  // The document's outline as the contents, read when first asked for (the
  // contents dialog): it names the pages of the whole document, which the
  // first pages shown do not need.
  CToc& GetToc() override;
  int32_t GetPageCount() override;
  PageIndex GetLastDrawnPage() override { return {currentPage_}; }
  // A contents link is the page number written in decimal; none when it is
  // not one.
  std::optional<PageIndex> GetLink(std::u16string_view contentFile, std::u16string_view anchor) override;
  MarkablePosition GetMarkablePosition(PageIndex page) override { return {page.value}; }
  // "Page %d".
  std::u16string GetMarkableString(PageIndex page) override;
  PageIndex GetPageMarkPosition(MarkablePosition position) override { return {position.value}; }
  PageIndex GetTotalPageBeforeContent(std::u16string_view) override { return {}; }
  int32_t GetContentCopyByPage(PageIndex) override { return 0; }
  PageIndex GetTotalPageBeforeContentCopy(std::u16string_view, int32_t) override { return {}; }
  PageInFile GetContentPageAtPosUTF8(std::u16string_view, Utf8Offset offset) override { return {offset.value}; }
  ObjectIndex ConvertObjectIndexUTF16(std::u16string_view, Utf8Offset offset) override { return {offset.value}; }
  std::u16string GetContentByPage(PageIndex) override { return {}; }
  Utf8Offset GetContentObjectIndexUTF8(std::u16string_view, PageInFile page) override { return {page.value}; }
  Utf8Offset GetContentObjectCountUTF8(std::u16string_view, PageInFile page) override { return {page.value + 1}; }
  Utf8Offset ConvertObjectIndexUTF8(std::u16string_view, ObjectIndex objectInFile) override {
    return {objectInFile.value};
  }

 private:
  struct PreparedSize {
    int32_t page;
    float width = 0;
    float height = 0;
  };

  void LoadOutline();
  // The engine for this thread: waits for the pages being prepared, then
  // selects the page GoToPage named if that was put off.
  MuPDFCore* Engine();
  // While pages are being prepared, the size of the page GoToPage named
  // when it is one of them; null otherwise.
  const PreparedSize* SizeWhilePreparing() const;

  std::u16string bookPath_;
  BookPackage* package_ = nullptr;
  bool adult_ = false;
  MuPDFCore* engine_ = nullptr;
  int32_t pageCount_ = 0;
  bool outlineRead_ = false;
  std::thread preparing_;
  std::vector<PreparedSize> preparedSizes_;
  bool selectionPending_ = false;  // GoToPage's page is not yet selected in the engine
  int32_t currentPage_ = 0;
  std::u16string pageLabel_;
};

}  // namespace Qorin
