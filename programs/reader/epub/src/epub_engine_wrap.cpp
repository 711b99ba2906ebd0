// The engine wrapper shared by the EPUB and KPC players; see epub_engine_wrap.h.
#include "reader_epub/epub_engine_wrap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reader_epub/page_geometry.h"
#include "reader_epub/toc.h"

namespace Qorin {

namespace {
// Copies a string the engine lends out. Null turns into an empty string, so callers of the methods
// built on this cannot tell "no answer" from "empty answer".
std::u16string text(const char16_t* borrowed) { return borrowed ? std::u16string(borrowed) : std::u16string(); }

// Content files that keep their layout: a spread can show two, the idle
// layout adds one, and a page turn back should find the one before.
constexpr int32_t kKeptLayouts = 4;
}  // namespace

// A plain function the engine can call back, with the relay passed as `self`. With total 8, done
// 3, scale 0.5 and offset 20 the share is 18.75, rounded up to 19, and 39 is reported. True lets
// the engine go on, false asks it to stop.
bool LoadProgressRelay::relay(void* self, int32_t total, int32_t done) {
  const auto* relay = static_cast<const LoadProgressRelay*>(self);
  // A total of zero is not reported, which also keeps the division below from dividing by zero.
  if (relay && relay->report && total != 0) {
    // Single precision, as the progress bar was always fed.
    const float share = float(done) / float(total) * 100.0f * relay->scale;
    relay->report(int32_t(std::ceil(share)) + relay->offset);
  }
  // Asked on every call, reported or not, so a relay that carries only a stop question (as the
  // idle layout steps use) still works. Without a relay the work goes on.
  return !relay || !relay->Stopped();
}

// The destructor's body runs before the members are destroyed, so the reader is gone while the
// strings of `layout_` and the entry store it was set up with still exist.
CEpubEngineWrap::~CEpubEngineWrap() { freeReader(); }

// Also used by OpenEngine, before a new open and after a failed one. The pointer is null
// afterwards, so a second call does nothing.
void CEpubEngineWrap::freeReader() {
  if (reader_) api_.destroy(&reader_);
  reader_ = nullptr;
}

// Tells three failures apart: an archive refused as too large, a file that is there but cannot be
// opened (damaged), and a missing file, which sets neither flag. The player picks its message from
// these flags.
bool CEpubEngineWrap::OpenArchive(const std::filesystem::path& file) {
  lumeno::EpubEntryStore::OpenError failure;
  entries_ = lumeno::EpubEntryStore::open(file, lumeno::EpubEntryStore::ImageBackdrop::White,
                                          lumeno::ImageCache::kDefaultBudget, &failure);
  // Given so that a failing file check answers false instead of throwing.
  std::error_code error;
  archiveTooLarge_ = !entries_ && failure.tooLarge;
  archiveDamaged_ = !entries_ && !failure.tooLarge && std::filesystem::is_regular_file(file, error);
  return entries_ != nullptr;
}

// Opens the publication and lays out only the content file at position 0, so the count returned is
// an estimate until the waiting files are laid out. 0 means there is nothing to show; the refusal
// and archive flags help the player say why.
int32_t CEpubEngineWrap::OpenEngine(const LayoutRequest& layout, const LoadProgressRelay& progress) {
  // The old reader, contents and page count go first, so each early return below leaves no trace
  // of a book opened before. FillToc appends, so without the clearing the old points would stay in
  // front of the new ones.
  freeReader();
  toc_.Clear();
  pageCount_ = 0;
  if (!entries_) return 0;
  const auto container = entries_->entry(u"META-INF/container.xml");
  if (!container) return 0;

  // The settings point into these copies for the reader's whole life.
  layout_ = layout;
  progress_ = progress;
  EpubReaderSettings settings{};
  entries_->serve(settings);
  settings.deviceContext = layout_.deviceContext;
  settings.fontFamily = layout_.fontFamily.c_str();
  settings.fontSize = layout_.fontSize.c_str();
  settings.lineHeight = layout_.lineHeight.c_str();
  settings.userSizesOnly = layout_.userSizesOnly ? 1 : 0;
  settings.pageWidth = layout_.pageSize.cx;
  settings.pageHeight = layout_.pageSize.cy;
  // Books made by other tools, Korean commercial ones most of all, carry
  // the fonts they are set in: they are used.
  settings.useEmbeddedFonts = 1;
  // The entry store serves every content file for the reader's whole life,
  // so content files far from the page read can give up their layout.
  settings.keptLayouts = kKeptLayouts;
  reader_ = api_.create(&settings);
  if (!reader_) return 0;
  // A book whose container or package cannot be read keeps no reader, so
  // every query answers its neutral value.
  if (!api_.readContainer(reader_, container->data(), uint32_t(container->size()))) {
    freeReader();
    return 0;
  }
  FillToc(toc_, api_.getNavMap(reader_));
  // The contents read in the direction the pages run in.
  const EpubPublicationMetadata* metadata = api_.getPublicationMetadata(reader_);
  // Without metadata there is no language to go by, and only the spine's own direction counts.
  toc_.SetRightToLeft(PagesRunRightToLeft(api_.getPageProgression(reader_), metadata ? metadata->language : nullptr));
  // The answer is dropped; the EPUB wrapper asks for this call and the KPC wrapper does not.
  if (AsksSpineBeforeLoading()) api_.getSpine(reader_);
  // Laying out a large book takes seconds; the reader sees the first page
  // after one content file, and the rest follows in idle steps.
  // Unless the open was stopped, a false answer is a content file refused.
  contentRefused_ = !api_.loadAround(reader_, 0, &LoadProgressRelay::relay, &progress_) && !progress_.Stopped();
  // Size is named as the cause only once something was refused.
  contentTooLarge_ = contentRefused_ && RefusedForSize();
  pageCount_ = api_.getPageCount(reader_);
  return pageCount_;
}

// Answers for the entry store as a whole, not for one content file: true once any entry over the
// document limit was asked for.
bool CEpubEngineWrap::RefusedForSize() const {
  return entries_ && entries_->askedForEntryOver(kEpubReaderDocumentLimit);
}

// Callers pass -1 for "before the first page" and the page count for "past the last one", so
// refused files at either end of the book are counted too.
int32_t CEpubEngineWrap::RefusedContentBetween(int32_t firstPage, int32_t lastPage) {
  return reader_ ? api_.countRefusedBetween(reader_, firstPage, lastPage) : 0;
}

// The view is copied into a string because a view need not end in a zero, which the engine's plain
// pointer relies on. The other methods taking file names copy for the same reason.
bool CEpubEngineWrap::IsContentRefused(std::u16string_view contentFile) {
  return reader_ && !contentFile.empty() && api_.isContentRefused(reader_, std::u16string(contentFile).c_str());
}

// `position` is a markable position, not a page number. No callback is given, so this call reports
// no progress and cannot be stopped. The count is read again because a laid-out file replaces its
// estimate.
int32_t CEpubEngineWrap::LoadAround(int32_t position) {
  if (!reader_) return 0;
  api_.loadAround(reader_, position, nullptr, nullptr);
  return pageCount_ = api_.getPageCount(reader_);
}

// Assigning can move the characters the reader was given pointers to, so both callers hand it the
// new pointers straight afterwards. The page size and device context are left alone.
void CEpubEngineWrap::takeFont(const LayoutRequest& layout) {
  layout_.fontFamily = layout.fontFamily;
  layout_.fontSize = layout.fontSize;
  layout_.lineHeight = layout.lineHeight;
  layout_.userSizesOnly = layout.userSizesOnly;
}

// Ignores the page size in `layout`; ChangeFontAndClientSize takes both.
int32_t CEpubEngineWrap::ChangeFont(const LayoutRequest& layout) {
  if (!reader_) return 0;
  takeFont(layout);
  api_.changeFont(reader_, layout_.fontFamily.c_str(), layout_.fontSize.c_str(), layout_.lineHeight.c_str(),
                  layout_.userSizesOnly ? 1 : 0);
  return pageCount_ = api_.getPageCount(reader_);
}

int32_t CEpubEngineWrap::ChangeClientSize(SIZE pageSize) {
  if (!reader_) return 0;
  layout_.pageSize = pageSize;
  api_.changeClientSize(reader_, &layout_.pageSize);
  return pageCount_ = api_.getPageCount(reader_);
}

// Unlike ChangeClientSize this names the place being read, so the engine can lay out the content
// file there and leave the others waiting. The count returned is then an estimate.
int32_t CEpubEngineWrap::ChangeClientSizeAround(SIZE pageSize, int32_t position) {
  if (!reader_) return 0;
  layout_.pageSize = pageSize;
  api_.changeClientSizeAround(reader_, &layout_.pageSize, position);
  return pageCount_ = api_.getPageCount(reader_);
}

// Pairing pages can add blank halves, which count as pages here. Page numbers kept from before the
// call may therefore be out of date; the player finds its page again from a markable position.
int32_t CEpubEngineWrap::SetSpreads(bool twoPages, bool rightToLeft, bool portrait) {
  if (!reader_) return 0;
  api_.setSpreads(reader_, twoPages ? 1 : 0, rightToLeft ? 1 : 0, portrait ? 1 : 0);
  return pageCount_ = api_.getPageCount(reader_);
}

bool CEpubEngineWrap::IsPageAlone(int32_t page) { return reader_ && api_.isPageAlone(reader_, page) != 0; }

// The footer subtracts this to number pages as a person would: page index 5 with one blank before
// it gives 5 - 1 = 4 pages already counted, so the page shown is number 5.
int32_t CEpubEngineWrap::BlankPagesBefore(int32_t page) {
  return reader_ ? api_.getBlankPagesBefore(reader_, page) : 0;
}

// A zero size means the page is not pre-paginated or there is no reader; the player tests `cx >
// 0`. On a failed call a fresh zero is returned, whatever the engine left in `size`.
SIZE CEpubEngineWrap::FixedPageSize(int32_t page) {
  SIZE size{0, 0};
  if (!reader_ || !api_.getFixedPageSize(reader_, page, &size)) return SIZE{0, 0};
  return size;
}

// Returns how much still waits. The player passes a count of 1 to lay out one file, and 0 where it
// wants everything finished.
int32_t CEpubEngineWrap::LayOutStale(int32_t position, int32_t count) {
  if (!reader_) return 0;
  const int32_t left = api_.layOutStale(reader_, position, count);
  pageCount_ = api_.getPageCount(reader_);
  return left;
}

int32_t CEpubEngineWrap::LayOutStaleWithin(int32_t position, std::chrono::microseconds time, LoadProgressRelay stop) {
  if (!reader_) return 0;
  // The engine takes 32-bit microseconds: 3,000,000,000 becomes 2,147,483,647 and a negative time
  // becomes 0, instead of wrapping round.
  const auto micros = std::clamp<std::chrono::microseconds::rep>(time.count(), 0, std::numeric_limits<int32_t>::max());
  // `stop` is this call's own copy, so its address is good only until the call returns.
  const int32_t left = api_.layOutStaleWithin(reader_, position, int32_t(micros), &LoadProgressRelay::relay, &stop);
  pageCount_ = api_.getPageCount(reader_);
  return left;
}

bool CEpubEngineWrap::IsPageStale(int32_t page) { return reader_ && api_.isPageStale(reader_, page); }

// Everything from the first waiting position on counts as pending, even where a later file is laid
// out already. If that position is 500, then 499 is not pending and 500 is.
bool CEpubEngineWrap::IsPositionPending(int32_t position) {
  return reader_ && position >= api_.getPendingPosition(reader_);
}

int32_t CEpubEngineWrap::PendingContentCount(std::u16string_view contentFile) {
  return reader_ ? api_.getPendingCount(reader_, std::u16string(contentFile).c_str()) : 0;
}

int32_t CEpubEngineWrap::PendingPosition() {
  // Without a reader the largest value stands for "nothing waits", as smaller positions then
  // compare as not pending.
  return reader_ ? api_.getPendingPosition(reader_) : std::numeric_limits<int32_t>::max();
}

// Both changes go to the engine in one call, so the book is not laid out once for the font and
// again for the size.
int32_t CEpubEngineWrap::ChangeFontAndClientSize(const LayoutRequest& layout) {
  if (!reader_) return 0;
  takeFont(layout);
  layout_.pageSize = layout.pageSize;
  api_.changeFontAndClientSize(reader_, layout_.fontFamily.c_str(), layout_.fontSize.c_str(),
                               layout_.lineHeight.c_str(), layout_.userSizesOnly ? 1 : 0, &layout_.pageSize);
  return pageCount_ = api_.getPageCount(reader_);
}

std::optional<PageIndex> CEpubEngineWrap::GetLink(std::u16string_view contentFile, std::u16string_view anchor) {
  if (!reader_) return std::nullopt;
  const int32_t page = api_.getLink(reader_, std::u16string(contentFile).c_str(), std::u16string(anchor).c_str());
  // The engine's -1 becomes an empty optional, so it cannot be taken for a page index.
  if (page == -1) return std::nullopt;
  return PageIndex{page};
}

// The player also passes the page count itself, one past the last index, to get the total of
// positions in the book.
MarkablePosition CEpubEngineWrap::GetMarkablePosition(PageIndex page) {
  return {reader_ ? api_.getMarkablePosition(reader_, page.value) : 0};
}

std::u16string CEpubEngineWrap::GetMarkableString(PageIndex page) {
  return text(reader_ ? api_.getMarkableString(reader_, page.value) : nullptr);
}

// The way back from GetMarkablePosition. To keep the reader's place over a relayout, take the
// position before it and ask for the page after it; the old page number may then show other text.
PageIndex CEpubEngineWrap::GetPageMarkPosition(MarkablePosition position) {
  return {reader_ ? api_.getPageMarkPosition(reader_, position.value) : 0};
}

PageIndex CEpubEngineWrap::GetTotalPageBeforeContent(std::u16string_view contentFile) {
  if (!reader_ || contentFile.empty()) return {};
  return {api_.getTotalPageBeforeContent(reader_, std::u16string(contentFile).c_str())};
}

int32_t CEpubEngineWrap::GetContentCopyByPage(PageIndex page) {
  // A negative answer becomes copy 0, so the result can be passed on to
  // GetTotalPageBeforeContentCopy.
  return reader_ ? std::max(0, api_.getContentCopyByPage(reader_, page.value)) : 0;
}

PageIndex CEpubEngineWrap::GetTotalPageBeforeContentCopy(std::u16string_view contentFile, int32_t copy) {
  if (!reader_ || contentFile.empty()) return {};
  return {api_.getTotalPageBeforeContentCopy(reader_, std::u16string(contentFile).c_str(), copy)};
}

PageInFile CEpubEngineWrap::GetContentPageAtPosUTF8(std::u16string_view contentFile, Utf8Offset offset) {
  return {reader_ ? api_.getContentPageAtPosUTF8(reader_, std::u16string(contentFile).c_str(), offset.value) : 0};
}

// Turns a UTF-8 offset into an object index; ConvertObjectIndexUTF8 goes the other way. The scales
// must not be mixed: a Hangul syllable takes three bytes in UTF-8 but one unit in UTF-16.
ObjectIndex CEpubEngineWrap::ConvertObjectIndexUTF16(std::u16string_view contentFile, Utf8Offset offset) {
  return {reader_ ? api_.convertObjectIndexUTF16(reader_, std::u16string(contentFile).c_str(), offset.value) : 0};
}

bool CEpubEngineWrap::IsContentPending(std::u16string_view contentFile) {
  return reader_ && api_.isContentPending(reader_, std::u16string(contentFile).c_str());
}

bool CEpubEngineWrap::HasContent(std::u16string_view contentFile) {
  return reader_ && api_.hasContent(reader_, std::u16string(contentFile).c_str());
}

std::u16string CEpubEngineWrap::GetContentByPage(PageIndex page) {
  return text(reader_ ? api_.getContentByPage(reader_, page.value) : nullptr);
}

Utf8Offset CEpubEngineWrap::GetContentObjectIndexUTF8(std::u16string_view contentFile, PageInFile page) {
  return {reader_ ? api_.getContentObjectIndexUTF8(reader_, std::u16string(contentFile).c_str(), page.value) : 0};
}

Utf8Offset CEpubEngineWrap::GetContentObjectCountUTF8(std::u16string_view contentFile, PageInFile page) {
  return {reader_ ? api_.getContentObjectCountUTF8(reader_, std::u16string(contentFile).c_str(), page.value) : 0};
}

Utf8Offset CEpubEngineWrap::ConvertObjectIndexUTF8(std::u16string_view contentFile, ObjectIndex objectInFile) {
  return {reader_ ? api_.convertObjectIndexUTF8(reader_, std::u16string(contentFile).c_str(), objectInFile.value) : 0};
}

// The engine's pointer is passed on uncopied, so copy what is needed before the next OpenEngine
// destroys the reader.
const EpubPublicationMetadata* CEpubEngineWrap::GetPublicationMetadata() {
  return reader_ ? api_.getPublicationMetadata(reader_) : nullptr;
}

const char16_t* CEpubEngineWrap::GetPageProgression() { return reader_ ? api_.getPageProgression(reader_) : nullptr; }

const EpubNavMap* CEpubEngineWrap::GetNavMap() { return reader_ ? api_.getNavMap(reader_) : nullptr; }

int32_t CEpubEngineWrap::Search(const char16_t* word, EpubSearchHitCallback hit, void* userData) {
  if (!reader_) return -1;
  // Set before each search, because every OpenEngine makes a new reader that has not been given
  // the context.
  api_.setSearchContext(reader_, &searchContext_);
  const int32_t hits = api_.search(reader_, word, hit, userData);
  // Asked after the search, which can meet damaged files that were still waiting for their layout.
  // The range from -1 to the page count takes in both ends of the book. The notice can come with
  // every search; the player mutes repeats.
  if (refusalNotice_ && api_.countRefusedBetween(reader_, -1, pageCount_) > 0) refusalNotice_();
  return hits;
}

void CEpubEngineWrap::ClearSearchDatas() {
  if (reader_) api_.clearSearchDatas(reader_);
}

bool CEpubEngineWrap::GetSentence(int32_t page, int32_t objectIndex, int32_t ignored, EpubSentence& sentence) {
  return reader_ && api_.getSentence(reader_, page, objectIndex, ignored, &sentence);
}

// Called by the engine during Draw with the wrapper as `self`. The rectangle is copied, and a call
// without one leaves no record.
void CEpubEngineWrap::appendDrawRecord(void* self, int32_t, const RECT* rect, int32_t first, int32_t end) {
  if (!rect) return;
  static_cast<CEpubEngineWrap*>(self)->drawRecords_.push_back(
      DrawRecord{first, end, rect->left, rect->top, rect->right, rect->bottom});
}

void CEpubEngineWrap::Draw(int32_t page, HDC dc, const RECT& rect) {
  if (!reader_) return;
  // The records describe the last page drawn only. In a spread the memo icons must therefore be
  // placed after each page, before the next is drawn.
  drawRecords_.clear();
  api_.draw(reader_, page, dc, &rect, &CEpubEngineWrap::appendDrawRecord, this);
  lastDrawnPage_ = page;
}

// Passes the engine's kinds on unfiltered; the KPC wrapper overrides this to turn those its player
// does not handle into 0.
EpubObjectType CEpubEngineWrap::GetObjectType(int32_t page, POINT point) {
  return reader_ ? api_.getObjectType(reader_, page, &point) : 0;
}

bool CEpubEngineWrap::GetImageAt(POINT point, int32_t page, std::u16string& name, std::vector<uint8_t>& bytes) {
  if (!reader_ || !entries_) return false;
  const char16_t* path = api_.getImage(reader_, page, &point);
  if (!path) return false;
  // The name is set even if the bytes are not found below, so callers must go by the return value.
  // `bytes` is replaced only on success.
  name = path;
  // A picture written into the page (a data: URL, a drawing) has no entry.
  const auto picture = entries_->pictureBytes(path);
  if (!picture) return false;
  bytes.assign(picture->begin(), picture->end());
  return true;
}

// Empty when there is no reader or no link at the point. The link comes back as the engine gives
// it; the player splits it into file and anchor.
std::u16string CEpubEngineWrap::GetHrefAt(int32_t page, POINT point) {
  if (!reader_ || !api_.isAnchor(reader_, page, &point)) return {};
  return text(api_.getHref(reader_, page, &point));
}

bool CEpubEngineWrap::GetObjectInfo(int32_t page, POINT point, EpubObjectInfo& info) {
  return reader_ && api_.getObjectInfo(reader_, page, &point, &info, 1);
}

// Held by the reader, not by this wrapper, so the player sets it again after each open, as it does
// the text alignment.
void CEpubEngineWrap::SetDrawOnlyThisColor(COLORREF color, bool enable) {
  if (reader_) api_.setDrawOnlyThisColor(reader_, color, enable ? 1 : 0);
}

void CEpubEngineWrap::SetUseOnlyThisTextAlign(EpubTextAlign alignment, bool enable) {
  if (reader_) api_.setUseOnlyThisTextAlign(reader_, alignment, enable ? 1 : 0);
}

// The player holds back a mark loaded from the notes until its start position is laid out. The
// fixed 0 stands before the range here but after it in modifyScrap, so the argument lists cannot
// be swapped.
void CEpubEngineWrap::AddScrap(int32_t first, int32_t end, COLORREF color, int32_t alpha) {
  if (reader_) api_.addScrap(reader_, 0, first, end, color, alpha);
}

void CEpubEngineWrap::ModifyScrap(int32_t first, int32_t end, COLORREF color, int32_t alpha) {
  if (reader_) api_.modifyScrap(reader_, first, end, 0, color, alpha);
}

void CEpubEngineWrap::RemoveScrap(int32_t first, int32_t end) {
  if (reader_) api_.removeScrap(reader_, first, end);
}

std::u16string CEpubEngineWrap::GetScrapText(int32_t first, int32_t end) {
  return text(reader_ ? api_.getScrapText(reader_, first, end) : nullptr);
}

void CEpubEngineWrap::ClearScrap() {
  if (reader_) api_.clearScrap(reader_);
}

// The engine paints over the page it drew last into `rect`, so Draw with the same box has to come
// first. In a spread the player calls this once for each box with the whole range.
void CEpubEngineWrap::DrawSelectionBox(HDC dc, const RECT& rect, int32_t first, int32_t end, COLORREF color,
                                       int32_t alpha) {
  if (reader_) api_.drawSelectionBox(reader_, dc, &rect, first, end, color, alpha);
}

}  // namespace Qorin
