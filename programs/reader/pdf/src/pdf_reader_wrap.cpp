// The PDF engine wrapper; see pdf_reader_wrap.h.
#include "reader_pdf/pdf_reader_wrap.h"

#include <optional>
#include <utility>

#include "bookpackage/book_package.h"
#include "platform/ascii_number.h"
#include "platform/text.h"
#include "reader/book_metadata.h"
#include "reader_pdf/mupdf_core.h"

namespace Qorin {

CPdfReaderWrap::CPdfReaderWrap(std::u16string bookPath)
    : bookPath_(std::move(bookPath)), package_(BookPackage_open(bookPath_.c_str())) {
  adult_ = PackageMetaText(package_, u"adult") == u"Y";
}

CPdfReaderWrap::~CPdfReaderWrap() {
  if (preparing_.joinable()) preparing_.join();
  MuPDFCore_free(engine_);
  BookPackage_close(&package_);
  toc_.Clear();
}

bool CPdfReaderWrap::OpenEngine() {
  if (engine_) return true;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!package_ || !BookPackage_readFirstEntry(package_, &bytes, &length)) return false;
  engine_ = MuPDFCore_new();
  // The package stays open as long as the wrapper: the engine reads the
  // document from the entry's memory.
  if (!engine_ || !MuPDFCore_openMemory(engine_, bytes, length)) {
    MuPDFCore_free(engine_);
    engine_ = nullptr;
    return false;
  }
  pageCount_ = MuPDFCore_countPages(engine_);
  return true;
}

CToc& CPdfReaderWrap::GetToc() {
  if (engine_ && !outlineRead_) {
    outlineRead_ = true;
    LoadOutline();
  }
  return toc_;
}

void CPdfReaderWrap::PreparePages(std::vector<int32_t> pages) {
  if (!engine_ || preparing_.joinable()) return;
  // Loading a page is quick, unpacking its fonts is not: the sizes are read
  // now, so laying the pages out never waits for the preparation.
  preparedSizes_.clear();
  for (int32_t page : pages) {
    PreparedSize size{page};
    if (MuPDFCore_measurePage(engine_, page, &size.width, &size.height)) preparedSizes_.push_back(size);
  }
  try {
    preparing_ = std::thread([engine = engine_, pages = std::move(pages)] {
      for (int32_t page : pages) MuPDFCore_preparePage(engine, page);
    });
  } catch (const std::system_error&) {
    // Without a thread the pages are loaded when they are first drawn.
  }
}

const CPdfReaderWrap::PreparedSize* CPdfReaderWrap::SizeWhilePreparing() const {
  if (!preparing_.joinable() || !selectionPending_) return nullptr;
  for (const PreparedSize& size : preparedSizes_)
    if (size.page == currentPage_) return &size;
  return nullptr;
}

MuPDFCore* CPdfReaderWrap::Engine() {
  if (preparing_.joinable()) preparing_.join();
  if (selectionPending_) {
    selectionPending_ = false;
    MuPDFCore_gotoPage(engine_, currentPage_);
  }
  return engine_;
}

void CPdfReaderWrap::LoadOutline() {
  if (!MuPDFCore_hasOutline(Engine())) return;
  const MuPDFOutline* outline = MuPDFCore_getOutline(engine_);
  if (!outline || outline->count <= 0) return;
  for (const MuPDFOutlineNode* node = outline->first; node; node = node->next) {
    if (!node->item) continue;
    const std::u16string page = lumeno::utf8ToUtf16(std::to_string(node->item->page));
    CTocItem item(page, node->item->title ? node->item->title : u"");
    item.depth = node->item->level;
    item.page = node->item->page;
    item.target = page;
    toc_.Append(std::move(item));
  }
}

void CPdfReaderWrap::GoToPage(int32_t page) {
  if (!engine_) return;
  currentPage_ = page;
  selectionPending_ = true;
  // A page being prepared is selected when it is drawn; another now.
  if (!SizeWhilePreparing()) Engine();
}

float CPdfReaderWrap::GetPageWidth() {
  if (const PreparedSize* size = SizeWhilePreparing()) return size->width;
  return engine_ ? MuPDFCore_getPageWidth(Engine()) : 0.0f;
}

float CPdfReaderWrap::GetPageHeight() {
  if (const PreparedSize* size = SizeWhilePreparing()) return size->height;
  return engine_ ? MuPDFCore_getPageHeight(Engine()) : 0.0f;
}

bool CPdfReaderWrap::DrawPage(HDC dc, SIZE pageSize, const RECT& source, POINT destination) {
  if (!engine_) return false;
  return MuPDFCore_drawPage(Engine(), dc, pageSize.cx, pageSize.cy, source.left, source.top, source.right - source.left,
                            source.bottom - source.top, destination.x, destination.y) != 0;
}

// Known from the open, so counting never waits for pages being prepared.
int32_t CPdfReaderWrap::GetPageCount() { return pageCount_; }

std::optional<PageIndex> CPdfReaderWrap::GetLink(std::u16string_view contentFile, std::u16string_view) {
  const std::optional<int32_t> page = lumeno::asciiNumber<int32_t>(contentFile);
  if (!page) return std::nullopt;
  return PageIndex{*page};
}

std::u16string CPdfReaderWrap::GetMarkableString(PageIndex page) {
  pageLabel_ = u"Page " + lumeno::utf8ToUtf16(std::to_string(page.value));
  return pageLabel_;
}

}  // namespace Qorin
