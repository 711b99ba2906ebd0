// Which documents keep their nodes and boxes.  A whole book laid out holds
// most of its memory in them, while reading needs only the documents around
// the page shown.  With a limit set, the documents used longest ago beyond
// it keep only their page starts, which answer page counts and positions
// exactly, and their anchors; drawing or any other question about their
// boxes parses and lays them out again from the host's bytes.  The layout
// is a function of the bytes, the settings and the page size, so the
// rebuilt pages are the ones dropped, and the highlights, kept by object
// range, are drawn on them as before.
#include <algorithm>

#include "render_object.h"

using namespace Qorin;

LoadedDocument* EpubRender::findLaidOut(const std::u16string& name) {
  LoadedDocument* loaded = findLoaded(name);
  if (!loaded) return nullptr;
  if (loaded->dropped && !rebuild(name, *loaded, true)) return nullptr;
  if (!loaded->layout) return nullptr;
  markUsed(*loaded);
  return loaded;
}

const PageStarts* EpubRender::pageStartsOf(const std::u16string& name) {
  LoadedDocument* loaded = findLoaded(name);
  if (!loaded) return nullptr;
  if (loaded->dropped) return &loaded->dropped->starts;
  return loaded->layout ? &loaded->layout->pageStarts() : nullptr;
}

void EpubRender::markUsed(LoadedDocument& loaded) {
  const bool kept = keptByUse_.erase(std::pair(loaded.lastUse, &loaded)) > 0;
  loaded.lastUse = ++useClock_;
  if (kept) keptByUse_.emplace(loaded.lastUse, &loaded);
}

void EpubRender::clearLayout(LoadedDocument& loaded) {
  if (loaded.layout) keptByUse_.erase(std::pair(loaded.lastUse, &loaded));
  loaded.layout.reset();
}

// The documents holding boxes are kept in the order of their last use, so a
// load drops the oldest at once instead of looking through every document
// of the book: a book of ten thousand content files would otherwise spend
// more time in this walk than in its layout.  The documents of the pages
// shown keep theirs whatever was laid out since: a layout step through far
// content files would otherwise drop them, and the drawing after each step
// would lay the shown document out again.
void EpubRender::keepWithinLimit(LoadedDocument& used) {
  markUsed(used);
  if (keptLayouts_ == 0) return;
  // A document holding boxes holds its nodes, and with them its name.
  const auto shown = [this](const LoadedDocument& loaded) {
    return std::ranges::any_of(shownPages,
                               [&](const ShownPage& page) { return page.documentName == loaded.document->name; });
  };
  auto oldest = keptByUse_.begin();
  while (keptByUse_.size() > keptLayouts_ && oldest != keptByUse_.end()) {
    LoadedDocument& candidate = *oldest->second;
    ++oldest;  // dropping erases only the candidate's own entry
    if (&candidate != &used && !shown(candidate)) dropLayout(candidate);
  }
}

void EpubRender::dropLayout(LoadedDocument& loaded) {
  auto dropped = std::make_unique<DroppedLayout>();
  dropped->starts = loaded.layout->pageStarts();
  dropped->pageWidth = loaded.layout->pageWidth;
  dropped->pageHeight = loaded.layout->pageHeight;
  // The boxes point at the document's nodes: they go first.
  clearLayout(loaded);
  loaded.document.reset();
  loaded.dropped = std::move(dropped);
}

bool EpubRender::rebuild(const std::u16string& name, LoadedDocument& loaded, bool atOwnPageSize, const uint8_t* data,
                         size_t size) {
  if (!data && !readFile(name, data, size)) return false;
  // Nothing a load or search left behind may cut this layout short.
  host.cancelled = false;
  loaded.document = parse(name, data, size);
  struct PageSizeRestore {
    LayoutHost& host;
    int32_t width, height;
    ~PageSizeRestore() {
      host.pageWidth = width;
      host.pageHeight = height;
    }
  } restore{host, host.pageWidth, host.pageHeight};
  if (atOwnPageSize) {
    host.pageWidth = loaded.dropped->pageWidth;
    host.pageHeight = loaded.dropped->pageHeight;
  }
  layOut(loaded);
  loaded.dropped.reset();
  keepWithinLimit(loaded);
  return true;
}
