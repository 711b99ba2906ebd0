// The render object behind the EpubRender_ exports: the user's font and page
// settings, the host callbacks, every loaded document with its page layout,
// the kept style sheets, the highlights and search state, the glyph source
// and the lock.  It is also the engine services object that the markup
// parser, the style-sheet handler and the layout ask for files, sizes and
// progress.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "corvel/document_search.h"
#include "corvel/engine_support.h"
#include "corvel/epub_render.h"
#include "corvel/glyph_source.h"
#include "corvel/html_dictionary.h"
#include "corvel/page_layout.h"
#include "corvel/render_document.h"
#include "corvel/render_services.h"
#include "scrap_store.h"

namespace Qorin {

// What stays of a document whose nodes and boxes were dropped to save
// memory: its page starts, and the page size they were counted for, at
// which it is laid out again when its boxes are needed.
struct DroppedLayout {
  PageStarts starts;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

// A loaded document with the page layout it was last laid out into, or,
// while `dropped` is set, without either.
struct LoadedDocument {
  std::unique_ptr<RenderDocument> document;
  std::unique_ptr<PageLayout> layout;
  std::unique_ptr<DroppedLayout> dropped;
  // When its boxes were last asked for: the longest unused are dropped first.
  uint64_t lastUse = 0;
  // Texts answered by the queries, kept until the next query of their kind.
  std::u16string pageLabel;
  std::u16string sentenceText;
  std::u16string scrapText;
  // Where a pre-paginated page was last drawn, scaled, in its area.
  RECT fittedPage{};
};

}  // namespace Qorin

struct EpubRender final : public Qorin::IRenderServices {
  explicit EpubRender(const EpubRenderSettings& settings);
  ~EpubRender() override;
  EpubRender(const EpubRender&) = delete;
  EpubRender& operator=(const EpubRender&) = delete;

  // ---- engine services ----
  const Qorin::CHtmlDictionary& dictionary() const override { return dictionary_; }
  const Qorin::DefaultStyleSheet& defaultStyleSheet() const override { return defaultSheet_; }
  Qorin::RuleStore* loadStyleSheet(const std::u16string& baseFolder, const std::u16string& href) override;
  Qorin::RuleStore* parseStyleText(Qorin::RenderDocument& document, const char16_t* text, size_t length) override;
  bool loadFontFace(const std::u16string& baseFolder, const Qorin::FontFaceRule& face) override;
  bool queryImageSize(const std::u16string& baseFolder, const std::u16string& src, SIZE& size) override;
  void resolveElementSizes(Qorin::CPellin& element) override;
  bool continueLoading() override;
  bool drawImage(const std::u16string& baseFolder, const std::u16string& src, HDC dc, const RECT& rect);

  // ---- documents ----
  // Parses, lays out and paginates a document, replacing one of that name.
  void loadDocument(const std::u16string& name, const uint8_t* data, size_t size, EpubProgressCallback progress,
                    void* progressData);
  void deleteDocument(const std::u16string& name);
  // The document and its layout by name, laid out again first if they were
  // dropped; null when not loaded or not laid out.
  Qorin::LoadedDocument* findLaidOut(const std::u16string& name);
  Qorin::LoadedDocument* findLoaded(const std::u16string& name);
  // The page starts of a laid-out document, whether or not it keeps its
  // boxes; null when not loaded or not laid out.
  const Qorin::PageStarts* pageStartsOf(const std::u16string& name);
  // New font texts; relayout lays every document out again.
  bool changeFont(const char16_t* family, const char16_t* size, const char16_t* lineHeight, bool userSizesOnly,
                  const SIZE* page, bool relayout);
  bool changePageSize(const SIZE& page, bool relayout);
  // Lays one loaded document out again with the current settings; false
  // when none of that name is loaded.
  bool relayoutDocument(const std::u16string& name);
  // Marks a document as pre-paginated (or not): it is laid out as one page
  // of its viewport's size, whenever it is laid out from now on.
  void setFixedLayout(const std::u16string& name, bool fixed);
  bool isFixedLayout(const std::u16string& name) const { return fixedLayoutNames_.contains(name); }
  int32_t search(const std::u16string& name, const uint8_t* data, size_t size, const std::u16string& text,
                 EpubSearchHitCallback hit, void* userData);

  // Replaces the glyph source (tests measure with fixed advances).
  void setGlyphSource(std::unique_ptr<Qorin::IGlyphSource> source);
  Qorin::TavikFactory* factory() const { return factory_->factory(); }

  std::recursive_mutex lock;

  // Drawing options and settings the layout reads.
  COLORREF drawOnlyColor;
  bool drawOnlyThisColor;
  int32_t forcedAlignment;
  bool forceAlignment;
  bool useEmbeddedFonts;
  std::u16string userFontSize;
  std::u16string fallbackFace;
  Qorin::LayoutHost host;

  Qorin::ScrapStore scraps;
  std::vector<Qorin::SearchHit> keptHits;
  std::map<std::u16string, std::unique_ptr<std::u16string>> imagePaths;
  std::u16string wordText;
  EpubSearchContext searchOptions{};
  std::unique_ptr<Qorin::ScrapRecord> searchDrawItem;
  // The pages drawn last and where: a spread draws one page into each of its
  // two boxes, and the selection box paints over the page drawn where it is
  // asked to paint (Qorin::drawSelection).  A spread's two boxes at most.
  struct ShownPage {
    RECT area;
    std::u16string documentName;
    int32_t page;
  };
  static constexpr size_t kShownAreas = 2;
  std::vector<ShownPage> shownPages;

 private:
  void layOut(Qorin::LoadedDocument& loaded);
  std::unique_ptr<Qorin::RenderDocument> parse(const std::u16string& name, const uint8_t* data, size_t size);
  // Marks the document used now and drops the nodes and boxes of those used
  // longest ago beyond keptLayouts_, but those of the pages shown: at most
  // keptLayouts_ + kShownAreas documents keep theirs.
  void keepWithinLimit(Qorin::LoadedDocument& used);
  // Marks the document used now, keeping its place in keptByUse_.
  void markUsed(Qorin::LoadedDocument& loaded);
  // Drops the document's boxes (and its place in keptByUse_); every layout
  // goes through here or layOut, so keptByUse_ lists exactly the documents
  // holding boxes.
  void clearLayout(Qorin::LoadedDocument& loaded);
  void dropLayout(Qorin::LoadedDocument& loaded);
  // Parses and lays out a dropped document again, from these bytes or,
  // without them, from the host's file: at the page size it was laid out for
  // (its page starts stay true) or at the current one (a relayout).
  bool rebuild(const std::u16string& name, Qorin::LoadedDocument& loaded, bool atOwnPageSize,
               const uint8_t* data = nullptr, size_t size = 0);
  void relayoutAll(bool resolveSizes);
  void forgetAnchors(const std::u16string& name);
  bool readFile(const std::u16string& path, const uint8_t*& data, size_t& size);

  EpubReadFileCallback readFile_;
  EpubImageSizeCallback imageSize_;
  EpubDrawImageCallback drawImage_;
  void* userData_;
  EpubProgressCallback progress_ = nullptr;
  void* progressData_ = nullptr;

  Qorin::CHtmlDictionary dictionary_;
  Qorin::DefaultStyleSheet defaultSheet_;
  Qorin::StyleSheetCache sheets_;
  std::unique_ptr<Qorin::TavikGlyphSource> factory_;
  std::unique_ptr<Qorin::IGlyphSource> replacement_;
  Qorin::IGlyphSource* glyphs_;
  // The families of the @font-face rules registered: the weight and style
  // of each one's first face, and what its faces were read from.
  struct EmbeddedFamily {
    int32_t weight = 400;
    bool italic = false;
    std::set<std::pair<std::u16string, std::vector<std::pair<char32_t, char32_t>>>> faces;  // source, ranges
  };
  std::unordered_map<std::u16string, EmbeddedFamily> embeddedFamilies_;
  bool sizesStale_ = false;  // font texts changed since the documents' sizes were resolved
  // How many documents keep their nodes and boxes; 0: all of them.
  size_t keptLayouts_;
  uint64_t useClock_ = 0;
  std::map<std::u16string, Qorin::LoadedDocument> documents_;
  // The documents holding boxes by their last use, the oldest first.
  std::set<std::pair<uint64_t, Qorin::LoadedDocument*>> keptByUse_;
  std::set<std::u16string> fixedLayoutNames_;
};
