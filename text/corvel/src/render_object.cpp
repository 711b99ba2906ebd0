// The render object: settings, documents, relayouts, search and the engine
// services over the host's callbacks.
#include "render_object.h"

#include <algorithm>

#include "corvel/pellin_parser.h"
#include "corvel/text_values.h"

using namespace Qorin;

namespace {

std::u16string textOrEmpty(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

// Whether an anchor key (document name, "#", id) may be one of the
// document's: a document whose own name holds a "#" shares the prefix, so
// the record's document name decides.
bool isAnchorOf(const std::u16string& key, const std::u16string& name) {
  return key.size() > name.size() && key.starts_with(name) && key[name.size()] == u'#';
}

// Calls `visit` on each anchor the document registered, looking only at the
// keys under its name rather than every document's; `visit` returns where
// to go on from, so it may erase the anchor.
template <typename Visit>
void forEachAnchorOf(std::map<std::u16string, AnchorRecord>& anchors, const std::u16string& name, Visit visit) {
  for (auto it = anchors.lower_bound(name + u"#"); it != anchors.end() && isAnchorOf(it->first, name);)
    it = it->second.documentName == name ? visit(it) : std::next(it);
}

}  // namespace

EpubRender::EpubRender(const EpubRenderSettings& settings)
    : drawOnlyColor(settings.drawOnlyColor),
      drawOnlyThisColor(settings.drawOnlyThisColor != 0),
      forcedAlignment(settings.forcedAlignment),
      forceAlignment(settings.forceAlignment != 0),
      useEmbeddedFonts(settings.useEmbeddedFonts != 0),
      userFontSize(textOrEmpty(settings.fontSize)),
      fallbackFace(textOrEmpty(settings.fallbackFace)),
      readFile_(settings.readFile),
      imageSize_(settings.imageSize),
      drawImage_(settings.drawImage),
      userData_(settings.userData),
      factory_(std::make_unique<TavikGlyphSource>(settings.deviceContext)),
      glyphs_(factory_.get()),
      keptLayouts_(size_t(std::max(settings.keptLayouts, 0))) {
  host.pageWidth = settings.pageWidth;
  host.pageHeight = settings.pageHeight;
  host.userFontFamily = textOrEmpty(settings.fontFamily);
  host.userLineHeight = textOrEmpty(settings.lineHeight);
  host.userSizesOnly = settings.userSizesOnly != 0;
  host.baseFontSize = cssFontSizeToPixels(userFontSize, kDefaultFontSize);
  host.glyphs = glyphs_;
  host.dictionary = &dictionary_;
  TavikFactory_setFallbackFontName(factory_->factory(), fallbackFace.c_str());
}

// Documents hold nodes whose styles point into kept style sheets, and boxes
// that point at renderers of the factory: they go first.
EpubRender::~EpubRender() { documents_.clear(); }

void EpubRender::setGlyphSource(std::unique_ptr<IGlyphSource> source) {
  replacement_ = std::move(source);
  glyphs_ = replacement_ ? replacement_.get() : factory_.get();
  host.glyphs = glyphs_;
}

// ---- engine services ----

bool EpubRender::readFile(const std::u16string& path, const uint8_t*& data, size_t& size) {
  if (!readFile_) return false;
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  if (!readFile_(userData_, path.c_str(), &bytes, &count)) return false;
  data = bytes;
  size = bytes ? count : 0;
  return true;
}

RuleStore* EpubRender::loadStyleSheet(const std::u16string& baseFolder, const std::u16string& href) {
  auto read = [this](const std::u16string& path, const uint8_t*& data, size_t& size) {
    return readFile(path, data, size);
  };
  return sheets_.load(*this, read, baseFolder, href);
}

RuleStore* EpubRender::parseStyleText(RenderDocument& document, const char16_t* text, size_t length) {
  return sheets_.parseText(*this, document, text, length);
}

// A family's first face is drawn in every weight and style (bold and slant
// made from it); later faces join it only where they split it by code point
// in the same weight and style, at most as many as the glyph factory keeps.
bool EpubRender::loadFontFace(const std::u16string& baseFolder, const Qorin::FontFaceRule& face) {
  constexpr size_t kMaxFacesOfFamily = 256;
  if (!useEmbeddedFonts) return false;
  auto known = embeddedFamilies_.find(face.family);
  if (known != embeddedFamilies_.end()) {
    const EmbeddedFamily& family = known->second;
    if (face.ranges.empty() || face.weight != family.weight || face.italic != family.italic ||
        family.faces.size() >= kMaxFacesOfFamily || family.faces.contains({face.source, face.ranges}))
      return true;
  }
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!readFile(resolvePath(baseFolder, face.source), data, size)) return false;
  const int32_t length = int32_t(std::min<size_t>(size, INT32_MAX));
  if (face.ranges.empty()) {
    TavikFactory_createTavik(factory_->factory(), face.family.c_str(), data, length);
  } else {
    std::vector<uint32_t> ranges;
    for (const auto& [low, high] : face.ranges) ranges.insert(ranges.end(), {uint32_t(low), uint32_t(high)});
    TavikFactory_createTavikForRanges(factory_->factory(), face.family.c_str(), data, length, ranges.data(),
                                      int32_t(face.ranges.size()));
  }
  if (known == embeddedFamilies_.end())
    known = embeddedFamilies_.emplace(face.family, EmbeddedFamily{face.weight, face.italic, {}}).first;
  known->second.faces.insert({face.source, face.ranges});
  return true;
}

bool EpubRender::queryImageSize(const std::u16string& baseFolder, const std::u16string& src, SIZE& size) {
  if (!imageSize_) return false;
  return imageSize_(userData_, resolvePath(baseFolder, src).c_str(), &size);
}

bool EpubRender::drawImage(const std::u16string& baseFolder, const std::u16string& src, HDC dc, const RECT& rect) {
  if (!drawImage_) return false;
  return drawImage_(userData_, resolvePath(baseFolder, src).c_str(), dc, &rect);
}

void EpubRender::resolveElementSizes(CPellin& element) {
  Qorin::resolveElementSizes(element, host.baseFontSize, host.userSizesOnly);
}

bool EpubRender::continueLoading() {
  if (host.cancelled) return false;
  if (progress_ && !progress_(progressData_, 0, 0)) host.cancelled = true;
  return !host.cancelled;
}

// ---- documents ----

void EpubRender::layOut(LoadedDocument& loaded) {
  // The nodes the last layout made belong to its boxes; a relayout makes
  // them again instead of piling up copies.
  clearLayout(loaded);
  loaded.document->extraNodes.clear();
  forgetAnchors(loaded.document->name);
  const bool fixed = isFixedLayout(loaded.document->name);
  SIZE page{host.pageWidth, host.pageHeight};
  if (fixed && loaded.document->viewport) {
    if (loaded.document->viewport->width > 0) page.cx = loaded.document->viewport->width;
    if (loaded.document->viewport->height > 0) page.cy = loaded.document->viewport->height;
  }
  auto layout = std::make_unique<PageLayout>(page.cx, page.cy);
  struct PlacementReset {
    LayoutHost& host;
    ~PlacementReset() { host.placesPositionedBlocks = false; }
  } reset{host};
  host.placesPositionedBlocks = fixed;
  layoutDocument(host, *loaded.document, *layout);
  if (fixed) {
    layout->keepOnePage();
    const std::u16string& name = loaded.document->name;
    forEachAnchorOf(host.anchors, name, [](auto it) {
      it->second.pageIndex = 0;
      return std::next(it);
    });
  }
  loaded.layout = std::move(layout);
  keptByUse_.emplace(loaded.lastUse, &loaded);
}

void EpubRender::setFixedLayout(const std::u16string& name, bool fixed) {
  if (fixed == isFixedLayout(name)) return;
  if (fixed)
    fixedLayoutNames_.insert(name);
  else
    fixedLayoutNames_.erase(name);
  LoadedDocument* loaded = findLoaded(name);
  if (loaded && loaded->layout) layOut(*loaded);
}

std::unique_ptr<RenderDocument> EpubRender::parse(const std::u16string& name, const uint8_t* data, size_t size) {
  auto document = std::make_unique<RenderDocument>(name, data, size);
  CPellinParser parser(*this);
  parser.parseDocument(*document);
  // The bytes are the host's and are read only during this call.
  document->data = nullptr;
  document->size = 0;
  return document;
}

void EpubRender::loadDocument(const std::u16string& name, const uint8_t* data, size_t size,
                              EpubProgressCallback progress, void* progressData) {
  progress_ = progress;
  progressData_ = progressData;
  host.cancelled = false;
  host.progress = [this](int32_t total, int32_t done) { return !progress_ || progress_(progressData_, total, done); };
  struct ProgressReset {
    EpubRender& render;
    ~ProgressReset() {
      render.progress_ = nullptr;
      render.progressData_ = nullptr;
      render.host.progress = nullptr;
    }
  } reset{*this};
  auto document = parse(name, data, size);
  LoadedDocument& loaded = documents_[name];
  clearLayout(loaded);
  loaded.dropped.reset();
  loaded.document = std::move(document);
  layOut(loaded);
  keepWithinLimit(loaded);
}

void EpubRender::deleteDocument(const std::u16string& name) {
  if (LoadedDocument* loaded = findLoaded(name)) clearLayout(*loaded);
  documents_.erase(name);
  forgetAnchors(name);
}

// A document laid out again, or dropped, takes its link targets with it:
// the first anchor registered under a name would otherwise stay for good.
void EpubRender::forgetAnchors(const std::u16string& name) {
  forEachAnchorOf(host.anchors, name, [this](auto it) { return host.anchors.erase(it); });
}

LoadedDocument* EpubRender::findLoaded(const std::u16string& name) {
  auto found = documents_.find(name);
  return found == documents_.end() ? nullptr : &found->second;
}

void EpubRender::relayoutAll(bool resolveSizes) {
  host.anchors.clear();
  for (auto& [name, loaded] : documents_) {
    // Parsed again, a dropped document takes the new settings from the start.
    if (loaded.dropped) {
      rebuild(name, loaded, false);
      continue;
    }
    clearLayout(loaded);
    if (resolveSizes) {
      for (const std::unique_ptr<IPellin>& node : loaded.document->nodes)
        if (CPellin* element = asElement(node.get())) resolveElementSizes(*element);
    }
    layOut(loaded);
  }
}

bool EpubRender::changeFont(const char16_t* family, const char16_t* size, const char16_t* lineHeight,
                            bool userSizesOnly, const SIZE* page, bool relayout) {
  if (!family || !size || !lineHeight) return false;
  bool changed = false;
  if (host.userFontFamily != family) {
    host.userFontFamily = family;
    changed = true;
  }
  if (userFontSize != size) {
    userFontSize = size;
    host.baseFontSize = cssFontSizeToPixels(userFontSize, kDefaultFontSize);
    changed = true;
  }
  if (host.userLineHeight != lineHeight) {
    host.userLineHeight = lineHeight;
    changed = true;
  }
  if (host.userSizesOnly != userSizesOnly) {
    host.userSizesOnly = userSizesOnly;
    changed = true;
  }
  host.cancelled = false;
  if (page) {
    host.pageWidth = page->cx;
    host.pageHeight = page->cy;
  }
  // A change kept for later still has to reach the documents loaded now
  // when a relayout finally comes.
  sizesStale_ = sizesStale_ || changed;
  if (relayout) {
    relayoutAll(sizesStale_);
    sizesStale_ = false;
  }
  return true;
}

bool EpubRender::changePageSize(const SIZE& page, bool relayout) {
  if (page.cx == host.pageWidth && page.cy == host.pageHeight) return true;
  host.pageWidth = page.cx;
  host.pageHeight = page.cy;
  host.cancelled = false;
  if (relayout) relayoutAll(false);
  return true;
}

bool EpubRender::relayoutDocument(const std::u16string& name) {
  LoadedDocument* loaded = findLoaded(name);
  if (!loaded) return false;
  if (loaded->dropped) {
    rebuild(name, *loaded, false);
    return true;
  }
  layOut(*loaded);
  return true;
}

int32_t EpubRender::search(const std::u16string& name, const uint8_t* data, size_t size, const std::u16string& text,
                           EpubSearchHitCallback hit, void* userData) {
  // A flag left by an earlier cancelled load must not turn this search
  // into "no hits".
  host.cancelled = false;
  LoadedDocument* loaded = findLoaded(name);
  if (loaded && loaded->dropped && !rebuild(name, *loaded, true, data, size)) return 0;
  if (!loaded) {
    loaded = &documents_[name];
    loaded->document = parse(name, data, size);
  }
  if (!loaded->layout) {
    // A search can be stopped while the document is still being laid out:
    // after every new page the host is asked, as an announcement of the
    // document with nothing counted yet, whether to go on.  A layout cut
    // short is dropped, so no later search or query sees half a document.
    host.progress = [&](int32_t, int32_t) { return !hit || hit(userData, name.c_str(), 0, -1, 0, nullptr); };
    struct ProgressReset {
      LayoutHost& host;
      ~ProgressReset() { host.progress = nullptr; }
    } reset{host};
    layOut(*loaded);
    if (host.cancelled) clearLayout(*loaded);
  }
  if (loaded->layout) keepWithinLimit(*loaded);
  if (host.cancelled) return 0;
  SearchOptions options{searchOptions.charactersBefore, searchOptions.charactersAfter, searchOptions.keepHits != 0,
                        searchOptions.highlightColor, searchOptions.highlightAlpha};
  SearchHitFunction callback = [&](const std::u16string& documentName, int32_t pageCount, int32_t page,
                                   int32_t objectIndex, const std::u16string* excerpt) {
    if (!hit) return true;
    return hit(userData, documentName.c_str(), pageCount, page, objectIndex, excerpt ? excerpt->c_str() : nullptr);
  };
  return searchDocument(*loaded->document, *loaded->layout, dictionary_, text, options, callback,
                        options.keepHits ? &keptHits : nullptr);
}
