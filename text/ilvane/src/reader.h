// The reader handle behind EpubReader_*: the host's callbacks, the package
// model, the layout engine and the spine items with their page counts, plus
// the helpers every export part uses to find items and count their objects.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "font_obfuscation.h"
#include "ilvane/epub_reader.h"
#include "package.h"
#include "spine_counts.h"

namespace ilvane {

// One usable spine itemref: a layout document of the engine named by path.
struct EpubSpineItem {
  int32_t pageCount = 0;  // 0 until loaded; kept when the document is dropped
  std::u16string path;
  bool loaded = false;
  // Laid out at an earlier page size: its page count and layout still agree
  // with each other, so positions in it stay right, but its pages are not
  // yet those of the current size.  A stale item that is not loaded is one
  // an open left for later: its page count and object count are estimates.
  bool stale = false;
  int32_t estimatedObjects = 0;  // the object count of a stale item not loaded yet
  // The engine's object count at pageCount, read whenever the engine's
  // layout of the item's document or its page count changes
  // (recordObjectCount): positions sum the counts of every item before
  // theirs, and the engine finds a document by comparing its path.
  int32_t objectCount = 0;
  SpineRendition rendition;
  // Empty book pages around the item's own pages in two-page view, so a
  // pre-paginated page lands on the side of the spread it asks for and a
  // page shown alone has its spread to itself.
  int32_t blankBefore = 0;
  int32_t blankAfter = 0;
};

// A highlight or underline of an item whose document the spine lists more
// than once, in the item's own object indexes.
struct CopyScrap {
  size_t item = 0;
  int32_t kind = 0;
  int32_t first = 0;
  int32_t end = 0;
  COLORREF color = 0;
  int32_t alpha = 0;
};

// The book pages the item takes: its own and the blank ones around them.
inline int32_t bookPagesOf(const EpubSpineItem& item) { return item.blankBefore + item.pageCount + item.blankAfter; }

// The records handed to the host, pointing into the package model.
struct SpineListRecord {
  EpubSpineList list{};
  std::vector<EpubManifestItem> items;
  std::vector<EpubSpineNode> nodes;
};

struct NavMapRecord {
  EpubNavMap map{};
  std::vector<EpubNavPoint> points;
  std::vector<EpubNavNode> nodes;
};

// Where a book page lies: the item holding it and the page within the item
// (-1, or the item's page count, for a blank page before or after its own),
// with the book pages before the item's first own page and the objects of
// the items before it.
struct PageLocation {
  size_t item = 0;
  int32_t pageInItem = 0;
  int32_t pagesBefore = 0;
  int32_t objectsBefore = 0;
};

}  // namespace ilvane

struct EpubReader {
  std::recursive_mutex lock;

  EpubReadFileCallback readFile = nullptr;
  EpubImageSizeCallback imageSize = nullptr;
  EpubDrawImageCallback drawImage = nullptr;
  EpubReleaseFileCallback releaseFile = nullptr;
  EpubFileSizeCallback fileSize = nullptr;
  void* userData = nullptr;

  std::u16string mimeType;
  std::u16string packagePath;
  std::u16string packageMediaType;
  std::u16string packageFolder;
  std::unique_ptr<ilvane::EpubPackage> package;
  ilvane::ObfuscatedFonts fonts;
  // Pictures drawn from their manifest fallback, by package path.
  std::unordered_map<std::u16string, std::u16string> pictureFallbacks;
  // The package paths of the manifest's items: a picture the manifest does
  // not list is not the publication's, and is not shown.
  std::unordered_set<std::u16string> listedFiles;
  // The package paths of the manifest's fonts, which are no documents.
  std::unordered_set<std::u16string> fontFiles;

  EpubRender* engine = nullptr;
  int32_t totalPageCount = 0;
  std::vector<ilvane::EpubSpineItem> items;
  // The items' book-wide counts, each item's part recorded as it changes
  // (ilvane::recordItem).
  ilvane::SpineCounts counts;
  // Whether an item asks for a side of a spread or a spread of its own:
  // without one, no blank page is ever placed.
  bool placesSpreads = false;
  // The indexes in `items` of each document's items, in spine order: a load
  // or a drop changes every item of its path, and a book of ten thousand
  // content files cannot afford to look through all of them at each.
  std::unordered_map<std::u16string, std::vector<size_t>> itemsByPath;
  // The indexes of the items whose document the host could not deliver when
  // last asked (damaged, or over the size of any book's): they take no
  // pages, but keep their place in the spine so the reader can tell where
  // the book is missing a part.
  std::set<size_t> refusedItems;
  // How the host shows pages: two to a spread (the first on the right when
  // pages run right to left) or one at a time.
  bool twoPageSpreads = false;
  bool spreadsRightToLeft = false;
  bool portraitWindow = false;

  // Forwarding state of one EpubReader_draw.
  EpubScrapDrawCallback drawScrapCallback = nullptr;
  void* drawScrapUserData = nullptr;
  int32_t drawObjectOffset = 0;

  // Forwarding state of one item load: the host's progress callback and
  // whether it asked to stop.
  EpubProgressCallback loadProgress = nullptr;
  void* loadProgressUserData = nullptr;
  bool loadCancelled = false;

  std::unique_ptr<EpubPublicationMetadata> metadata;
  std::unique_ptr<ilvane::SpineListRecord> spineList;
  std::unique_ptr<ilvane::NavMapRecord> navMap;

  // The engine keeps scraps per document, and every copy of a document the
  // spine lists more than once shares one: the scraps of such items are
  // kept here, and the engine holds those of one copy at a time, the one
  // whose page was drawn last (by document path).
  std::vector<ilvane::CopyScrap> copyScraps;
  std::unordered_map<std::u16string, size_t> seededCopies;
};

namespace ilvane {

// A markup document or style sheet is laid out whole, at many times its size
// in memory; a long chapter of a real book is a megabyte or two, so one over
// this is damage (or a deflate bomb) and is refused, before it is inflated
// when the host can tell its size.
constexpr uint32_t kDocumentLimit = kEpubReaderDocumentLimit;

// Whether the host's size callback tells that path is over kDocumentLimit
// (nothing is read).
bool overDocumentLimit(const EpubReader& reader, const char16_t* path);

// Asks the host for the bytes of the document at path; false when it refuses
// (or has no callback) or the document is over the size any book's can be.
bool readHostFile(const EpubReader& reader, const std::u16string& path, const uint8_t** data, uint32_t* size);
// The size of path's bytes, from the host's size callback when it has one
// (nothing is read), else by reading them.
bool hostFileSize(const EpubReader& reader, const std::u16string& path, uint32_t* size);

// The first item whose path is href resolved against the package folder,
// else the first whose path is href itself taken from the package root;
// null when none.
EpubSpineItem* findItem(EpubReader& reader, const char16_t* href);
// findItem's item, with the items up to it that still wait since an open
// (EpubReader_loadAround) loaded first, so its pages and objects, and those
// before it, are counted, not estimated.  Every query naming an item by
// href goes through it.
EpubSpineItem* findCountedItem(EpubReader& reader, const char16_t* href);
// The item of findItem's path that the spine lists copy times before it
// (copy 0 is findItem's item); null when the spine has fewer copies.
EpubSpineItem* findCopy(EpubReader& reader, const char16_t* href, int32_t copy);
// The path of findCountedItem's item, or href resolved against the package
// folder when no item has it; href must not be null.
std::u16string itemPathOf(EpubReader& reader, const char16_t* href);

// The index moved back by count.  Indexes come from the host and are compared
// unsigned, so the shift wraps instead of overflowing.
inline int32_t shiftIndex(int32_t index, int32_t count) { return int32_t(uint32_t(index) - uint32_t(count)); }

// Reads the item's object count from the engine again; after every change
// of its document's layout in the engine or of its page count.
void recordObjectCount(const EpubReader& reader, EpubSpineItem& item);
// Records the item at index in reader.counts; after every change of its
// pages, objects, blank pages, staleness or load.
void recordItem(EpubReader& reader, size_t index);

// Whether the item waits for its first load (left by EpubReader_loadAround):
// its counts are estimates until EpubReader_layOutStale reaches it.
inline bool isPending(const EpubSpineItem& item) { return item.stale && !item.loaded; }

// The indexes of the items whose document is at path, in spine order; empty
// when none is.
const std::vector<size_t>& itemsWithPath(const EpubReader& reader, const std::u16string& path);

// The item's object count: the index just after its last object in the
// engine, or the estimate of an item that waits for its first load.
inline int32_t objectCountOf(const EpubSpineItem& item) {
  return isPending(item) ? item.estimatedObjects : item.objectCount;
}

// Loads the pending items before the item holding the book object position,
// and that item too, so the position and the pages up to it are exact.
void loadPendingThroughPosition(EpubReader& reader, int32_t position);
// Loads the pending items up to and including the item at index.
void loadPendingThroughItem(EpubReader& reader, size_t index);

// The item holding book page (page minus the pages before it is below its
// page count); false when none does.
bool locatePage(const EpubReader& reader, int32_t page, PageLocation& location);

// Whether another item of the spine names the document of the item at index.
bool isRepeated(const EpubReader& reader, size_t index);
// Whether the engine holds the scraps of the item at index (a repeated
// document's current copy, or any item of a document listed once).
bool holdsScrapsOf(const EpubReader& reader, size_t index);
// Gives the engine the scraps of the repeated item at index in place of the
// copy's it held; before a page of the item is drawn.
void seedCopyScraps(EpubReader& reader, size_t index);

// Places the blank pages of two-page spreads (placeSpreads), then takes the
// book's page count from reader.counts; after every change of an item's
// page count.
void placeSpreads(EpubReader& reader);
void recountPages(EpubReader& reader);

// Takes a book that the XML readers have read: keeps the package, makes one
// spine item per spine idref found in the manifest and builds the metadata
// record.  Answers the package path kept by the reader.
const char16_t* openPackage(EpubReader& reader, std::u16string packagePath, std::u16string mediaType,
                            std::unique_ptr<EpubPackage> package);

}  // namespace ilvane
