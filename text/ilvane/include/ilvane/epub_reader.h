// The public interface of Ilvane, the EPUB package reader.
//
// A host that has unzipped an EPUB file creates an EpubReader, hands it the
// bytes of "META-INF/container.xml" and serves every other entry through the
// read-file callback.  The reader reads the container, the package document
// and the navigation document, turns every spine item into a layout document
// of the Corvel engine named by its package path, and numbers pages and object
// positions across the whole book: book page p is the items' pages laid end
// to end in spine order, and a book object index is an item's object index
// plus the object counts of the items before it.  The "Content" functions
// answer for one item, named by its manifest href, with the item's own pages
// and indexes.
//
// Books are untrusted: a document (package, navigation and content
// documents, style sheets: every entry but the manifest's fonts and the
// pictures) over 16 MiB, which no book's reaches, is refused as damaged,
// before it is read when the host has a size callback.
//
// Ownership: EpubReader_new returns a heap object or NULL; EpubReader_free
// releases it and nulls the caller's variable.  Texts and records returned are
// borrowed: those from the package (paths, hrefs, metadata, the spine list,
// the nav map) live until EpubReader_free; those from the engine (link
// targets, image paths, scrap texts, page labels) follow the rules of
// corvel/epub_render.h.
//
// Threads: the reader's recursive lock is held for the whole of opening,
// loading, layout changes, whole-book drawing, the navigation records and
// EpubReader_free; the engine takes its own lock in every call.  The other
// queries read the page counts without the reader's lock, so a host must not
// query one book while another thread loads it or lays it out again.
//
// A NULL handle answers -1 for EpubReader_getLink, EpubReader_getContentLink,
// EpubReader_getPageMarkPosition, EpubReader_getContentPageMarkPosition,
// EpubReader_search, EpubReader_searchContent,
// EpubReader_getContentPageAtPosUTF8 and EpubReader_convertObjectIndexUTF16,
// and 0, false or NULL everywhere else.  No exception leaves an export.
#pragma once

#include <cstdint>

#include "corvel/epub_render.h"

typedef struct EpubReader EpubReader;

// The largest document the reader takes (see "Books are untrusted" above).
inline constexpr uint32_t kEpubReaderDocumentLimit = 16u << 20;

// The same record as the engine's: fields 1 to 5 (callbacks and user data)
// stay with the reader, the others are handed to the engine unchanged.
typedef EpubRenderSettings EpubReaderSettings;

// One manifest item; texts owned by the reader.
typedef struct EpubManifestItem {
  const char16_t* id;
  const char16_t* href;       // percent-decoded
  const char16_t* mediaType;  // empty text when absent
} EpubManifestItem;

typedef struct EpubSpineNode {
  EpubManifestItem* item;
  struct EpubSpineNode* next;
} EpubSpineNode;

// The spine items found in the manifest, in spine order.
typedef struct EpubSpineList {
  int32_t count;
  EpubSpineNode* first;
} EpubSpineList;

// Dublin Core metadata: empty text when the book has none; date is always NULL.
typedef struct EpubPublicationMetadata {
  const char16_t* title;
  const char16_t* creator;
  const char16_t* subject;
  const char16_t* description;
  const char16_t* publisher;
  const char16_t* contributor;
  const char16_t* date;
  const char16_t* type;
  const char16_t* format;
  const char16_t* identifier;
  const char16_t* source;
  const char16_t* language;
  const char16_t* relation;
  const char16_t* coverage;
  const char16_t* rights;
} EpubPublicationMetadata;

// One point of the table of contents.
typedef struct EpubNavPoint {
  const char16_t* id;
  const char16_t* playOrder;      // as written
  intptr_t reserved;              // always 0
  const char16_t* label;          // the first label's text; NULL when the point has no label
  const char16_t* contentSource;  // relative to the navigation document, may carry "#anchor"
} EpubNavPoint;

typedef struct EpubNavNode {
  int32_t depth;  // 1 for top-level points
  EpubNavPoint* point;
  struct EpubNavNode* next;
} EpubNavNode;

// The table of contents, depth first in document order.
typedef struct EpubNavMap {
  int32_t reserved;  // always 0
  int32_t count;     // points at all levels
  EpubNavNode* first;
} EpubNavMap;

// ---- Reader handle and settings ----

// A new reader from settings (copied).  The engine is made only for a page
// of at least 150 x 80 pixels; without it the package can still be read and
// every page count stays 0.  NULL only when memory runs out.
LUMENO_API EpubReader* EpubReader_new(const EpubReaderSettings* settings);

// Frees *reader with its engine and records and sets *reader to NULL; a NULL
// address or handle does nothing.
LUMENO_API void EpubReader_free(EpubReader** reader);

// These pass their arguments unchanged to the engine function of the same name.
LUMENO_API void EpubReader_loadFont(EpubReader* reader, const char16_t* family, const uint8_t* data, uint32_t size);
LUMENO_API void EpubReader_setDrawOnlyThisColor(EpubReader* reader, COLORREF color, uint8_t enable);
LUMENO_API void EpubReader_setUseOnlyThisTextAlign(EpubReader* reader, EpubTextAlign alignment, uint8_t enable);
LUMENO_API void EpubReader_setUseEpubEmbeddedFont(EpubReader* reader, uint8_t use);
LUMENO_API void EpubReader_setSearchContext(EpubReader* reader, const EpubSearchContext* context);
LUMENO_API void EpubReader_clearSearchDatas(EpubReader* reader);

// ---- Container and package document ----

// Keeps the mimetype entry's bytes (read as CP949) as text; true.
LUMENO_API bool EpubReader_readMimeType(EpubReader* reader, const uint8_t* data, uint32_t size);

// Opens the book from the bytes of "META-INF/container.xml": reads the package
// document and the navigation document through the read-file callback and
// makes one spine item per usable itemref.  The package document's path, or
// NULL when the container names no package, the package cannot be read, or
// the reader has already opened a book.
LUMENO_API const char16_t* EpubReader_readContainer(EpubReader* reader, const uint8_t* data, uint32_t size);

// The package element's version and unique-identifier attributes (empty text
// when absent); NULL before a book was opened.
LUMENO_API const char16_t* EpubReader_getPackageVersion(EpubReader* reader);
LUMENO_API const char16_t* EpubReader_getPackageIdentifier(EpubReader* reader);

// The spine's page-progression-direction ("ltr", "rtl", "default", or empty
// text when absent); NULL before a book was opened.
LUMENO_API const char16_t* EpubReader_getPageProgression(EpubReader* reader);

// The book's metadata; NULL before a book was opened.
LUMENO_API const EpubPublicationMetadata* EpubReader_getPublicationMetadata(EpubReader* reader);

// The spine list, built on the first call; NULL before a book was opened.
LUMENO_API const EpubSpineList* EpubReader_getSpine(EpubReader* reader);

// ---- Navigation document ----

// The navigation document's title (empty text when none); NULL before a book was opened.
LUMENO_API const char16_t* EpubReader_getNcxDocTitle(EpubReader* reader);
// Its first author; NULL when none or before a book was opened.
LUMENO_API const char16_t* EpubReader_getNcxDocAuthor(EpubReader* reader);
// The table of contents, built on the first call; NULL before a book was
// opened or when it has no point.
LUMENO_API const EpubNavMap* EpubReader_getNavMap(EpubReader* reader);

// ---- Spine items and book pages ----
// href: a manifest href as given by EpubReader_getSpine or
// EpubReader_getFileName, resolved against the package folder.

// Loads every item not loaded yet and recounts the book's pages.  progress
// (may be NULL) is polled by the engine and told (items, items done) after
// each item; a false answer stops the load: the item being cut stays not
// loaded and the result is false.  False also before a book was opened.
LUMENO_API bool EpubReader_loadAll(EpubReader* reader, EpubProgressCallback progress, void* userData);

// Loads only what showing the book at the book object position needs: the
// items in spine order up to the one holding it (their object counts place
// it).  Every later item not loaded yet is left pending: stale, with page and
// object counts estimated from its size until EpubReader_layOutStale (or a
// query that needs it) loads it.  A query naming an item by href, one from
// a book object position to a page and a scrap's book range first load the
// pending items up to theirs, so they are exact (a book's notes are placed
// by these); book pages and positions past a pending item are estimates.  progress
// as for EpubReader_loadAll (items, items done), ending at (items, items).
// False when the load was cancelled or an item refused, or before a book was
// opened.  A later item whose document the size callback shows to be over
// the size of any book's document (16 MiB) counts as refused at once: it
// stays out of the book, never inflated.
LUMENO_API bool EpubReader_loadAround(EpubReader* reader, int32_t position, EpubProgressCallback progress,
                                      void* userData);

// Loads one item; true when it was loaded now (false when already loaded,
// unknown, refused by the host or cancelled).  The book's total is not recounted.
LUMENO_API bool EpubReader_loadContent(EpubReader* reader, const char16_t* href, EpubProgressCallback progress,
                                       void* userData);

// Drops one item's document and tells the release callback; the item keeps
// its page count.
LUMENO_API void EpubReader_deleteContent(EpubReader* reader, const char16_t* href);

// New font or page size for the whole book: every item is laid out again and
// the pages recounted.  The engine's answer.
LUMENO_API bool EpubReader_changeFont(EpubReader* reader, const char16_t* family, const char16_t* size,
                                      const char16_t* lineHeight, uint8_t userSizesOnly);
LUMENO_API bool EpubReader_changeClientSize(EpubReader* reader, const SIZE* page);
LUMENO_API bool EpubReader_changeFontAndClientSize(EpubReader* reader, const char16_t* family, const char16_t* size,
                                                   const char16_t* lineHeight, uint8_t userSizesOnly, const SIZE* page);

// A new page size with only what is needed to show the book at once: the
// item holding the book object position is laid out again now, every other
// loaded item is marked stale and keeps its earlier pages (and page count)
// until EpubReader_layOutStale reaches it.  Positions stay right throughout;
// page numbers past the first stale item are estimates until then.  A whole
// book change or a load clears the marks.  The engine's answer; false for a
// NULL handle or page or a book without items.
LUMENO_API bool EpubReader_changeClientSizeAround(EpubReader* reader, const SIZE* page, int32_t position);

// Lays out up to count stale items (all when count is 0 or below), nearest
// to the item holding the book object position first, and recounts the
// pages; a pending item is loaded.  Answers the stale items left; 0 for a NULL handle.
LUMENO_API int32_t EpubReader_layOutStale(EpubReader* reader, int32_t position, int32_t count);

// As EpubReader_layOutStale, but laying out items until `microseconds` have
// passed (at least one item, however long it takes), so a caller on a
// window's thread holds it about that long.  `progress` (may be NULL) is
// polled between items, and as an open's is while a pending item loads: a
// false answer ends the step there, that item left pending, and no further
// item is started.
LUMENO_API int32_t EpubReader_layOutStaleWithin(EpubReader* reader, int32_t position, int32_t microseconds,
                                                EpubProgressCallback progress, void* userData);

// Whether book page lies in a stale item; false for a NULL handle or a page
// outside the book.
LUMENO_API bool EpubReader_isPageStale(EpubReader* reader, int32_t page);

// The book object position where the first item still waiting for its first
// load (left by EpubReader_loadAround) begins: a scrap's range starting below
// it is placed without loading anything.  INT32_MAX when no item waits or for
// a NULL handle.
LUMENO_API int32_t EpubReader_getPendingPosition(EpubReader* reader);

// Whether the item of href, or one before it, still waits for its first load:
// its book object positions are estimates until then, and asking for one
// lays those items out now.  Nothing is loaded.  False for a NULL handle or
// an href that names no item.
LUMENO_API bool EpubReader_isContentPending(EpubReader* reader, const char16_t* href);
// How many items up to and including the item of href still wait for their
// first load: what a query naming href would lay out now.  Nothing is
// loaded.  0 for a NULL handle or an href that names no item.
LUMENO_API int32_t EpubReader_getPendingCount(EpubReader* reader, const char16_t* href);
// Whether the host could not deliver the document of the item of href when
// it was last asked for it (damaged, or over the size of any book's): the
// item keeps its place in the spine but takes no pages.  The items up to it
// that still wait since an open are loaded first, as for any query naming
// an item.  False for a NULL handle or an href that names no item.
LUMENO_API bool EpubReader_isContentRefused(EpubReader* reader, const char16_t* href);
// How many such refused items lie in the spine between the items holding
// two book pages (in either order), not counting those two: the parts of
// the book a move from one page to the other passes over.  A page below 0
// stands before the first item, one at or past the page count after the
// last.  Nothing is loaded.  0 for a NULL handle.
LUMENO_API int32_t EpubReader_countRefusedBetween(EpubReader* reader, int32_t firstPage, int32_t lastPage);
// Whether href names an item of the spine, as the queries naming an item
// by href find it.  Nothing is loaded.  False for a NULL handle.
LUMENO_API bool EpubReader_hasContent(EpubReader* reader, const char16_t* href);

// New font or page size, with only the item of href laid out again (read
// anew through the read-file callback).  True when the item was loaded again;
// the book's total is not recounted.
LUMENO_API bool EpubReader_changeContentFont(EpubReader* reader, const char16_t* href, const char16_t* family,
                                             const char16_t* size, const char16_t* lineHeight, uint8_t userSizesOnly);
LUMENO_API bool EpubReader_changeContentClientSize(EpubReader* reader, const char16_t* href, const SIZE* page);
LUMENO_API bool EpubReader_changeContentFontAndClientSize(EpubReader* reader, const char16_t* href,
                                                          const char16_t* family, const char16_t* size,
                                                          const char16_t* lineHeight, uint8_t userSizesOnly,
                                                          const SIZE* page);

// How the host shows the pages: two to a spread (twoPages nonzero; spreads
// start at even book pages, their first page on the right when rightToLeft
// is nonzero) or one at a time.  In spreads, an item that asks for the left
// or right side of a spread (page-spread-left/right) gets a blank book page
// before it when it would land on the other side, and a pre-paginated page
// shown alone (page-spread-center, rendition:spread none, or landscape when
// portrait is nonzero: the window is taller than wide) starts a spread and
// has it to itself.  Blank pages draw nothing and hold no objects; their
// position is where the item's own pages start (or end, after them).  The
// page count changes at once.
LUMENO_API void EpubReader_setSpreads(EpubReader* reader, uint8_t twoPages, uint8_t rightToLeft, uint8_t portrait);

// Nonzero when book page is a pre-paginated page that the spread shows
// alone, across the whole page area.
LUMENO_API uint8_t EpubReader_isPageAlone(EpubReader* reader, int32_t page);

// How many of the book pages before page (0 to the page count) are blank
// pages of spreads, which hold no page of the book: the page's number as a
// person counts pages is page + 1 minus this, and the book's pages are the
// page count minus it at the page count.  0 in one-page view.
LUMENO_API int32_t EpubReader_getBlankPagesBefore(EpubReader* reader, int32_t page);

// The viewport size of a book page that is a page of a pre-paginated item,
// laid out, in size: nonzero then; zero for a reflowable item's page, a
// blank page of a spread or an item not laid out.
LUMENO_API uint8_t EpubReader_getFixedPageSize(EpubReader* reader, int32_t page, SIZE* size);

// The book's page count as last counted by EpubReader_loadAll or a whole-book change.
LUMENO_API int32_t EpubReader_getPageCount(EpubReader* reader);
// The item's page count; 0 when href matches no item.
LUMENO_API int32_t EpubReader_getContentPageCount(EpubReader* reader, const char16_t* href);
// The item's first book page; the book's page count when href matches no item.
LUMENO_API int32_t EpubReader_getTotalPageBeforeContent(EpubReader* reader, const char16_t* href);
// A spine may list one document several times, each a copy with pages of
// its own.  Which copy of its document the item holding book page is (0 for
// the first); -1 for a page outside the book.
LUMENO_API int32_t EpubReader_getContentCopyByPage(EpubReader* reader, int32_t page);
// The first book page of a copy of the item of href, as
// EpubReader_getTotalPageBeforeContent answers for copy 0; a copy the spine
// does not have answers the first copy's.
LUMENO_API int32_t EpubReader_getTotalPageBeforeContentCopy(EpubReader* reader, const char16_t* href, int32_t copy);
// The manifest href of the item holding book page (a negative page selects
// the first item); NULL when none holds it.
LUMENO_API const char16_t* EpubReader_getFileName(EpubReader* reader, int32_t page);
LUMENO_API const char16_t* EpubReader_getContentByPage(EpubReader* reader, int32_t page);

// Draws book page into area of dc.  Scrap ranges reach scrapDraw (may be
// NULL) as book object indexes.
LUMENO_API void EpubReader_draw(EpubReader* reader, int32_t page, HDC dc, const RECT* area,
                                EpubScrapDrawCallback scrapDraw, void* userData);
// Draws a page of one item; scrap ranges are the item's object indexes.
LUMENO_API void EpubReader_drawContent(EpubReader* reader, const char16_t* href, int32_t page, HDC dc, const RECT* area,
                                       EpubScrapDrawCallback scrapDraw, void* userData);

// Book page (respectively page of the item) of anchor in the item of href; an
// empty anchor gives the item's first page; -1 when not found.
LUMENO_API int32_t EpubReader_getLink(EpubReader* reader, const char16_t* href, const char16_t* anchor);
LUMENO_API int32_t EpubReader_getContentLink(EpubReader* reader, const char16_t* href, const char16_t* anchor);

// Point queries on a book page, and on a page of one item.  A page outside
// the book or item answers 0, false or NULL.  Object indexes answered by
// EpubReader_getObjectInfo are book indexes, by the Content form item indexes.
LUMENO_API EpubObjectType EpubReader_getObjectType(EpubReader* reader, int32_t page, const POINT* point);
LUMENO_API EpubObjectType EpubReader_getContentObjectType(EpubReader* reader, const char16_t* href, int32_t page,
                                                          const POINT* point);
LUMENO_API bool EpubReader_isAnchor(EpubReader* reader, int32_t page, const POINT* point);
LUMENO_API bool EpubReader_isContentAnchor(EpubReader* reader, const char16_t* href, int32_t page, const POINT* point);
LUMENO_API const char16_t* EpubReader_getHref(EpubReader* reader, int32_t page, const POINT* point);
LUMENO_API const char16_t* EpubReader_getContentHref(EpubReader* reader, const char16_t* href, int32_t page,
                                                     const POINT* point);
LUMENO_API const char16_t* EpubReader_getImage(EpubReader* reader, int32_t page, const POINT* point);
LUMENO_API const char16_t* EpubReader_getContentImage(EpubReader* reader, const char16_t* href, int32_t page,
                                                      const POINT* point);
LUMENO_API bool EpubReader_getObjectInfo(EpubReader* reader, int32_t page, const POINT* point, EpubObjectInfo* info,
                                         uint8_t anyX);
LUMENO_API bool EpubReader_getContentObjectInfo(EpubReader* reader, const char16_t* href, int32_t page,
                                                const POINT* point, EpubObjectInfo* info, uint8_t anyX);
// The page's label (its first words); NULL out of range.
LUMENO_API const char16_t* EpubReader_getMarkableString(EpubReader* reader, int32_t page);
LUMENO_API const char16_t* EpubReader_getContentMarkableString(EpubReader* reader, const char16_t* href, int32_t page);

// ---- Object positions ----

// Book object index of the first object of book page (the bookmark position);
// page = page count gives the book's object count; 0 outside.
LUMENO_API int32_t EpubReader_getMarkablePosition(EpubReader* reader, int32_t page);
LUMENO_API int32_t EpubReader_getContentMarkablePosition(EpubReader* reader, const char16_t* href, int32_t page);
// Object index just after the objects of pages up to page.
LUMENO_API int32_t EpubReader_getObjectCount(EpubReader* reader, int32_t page);
LUMENO_API int32_t EpubReader_getContentObjectCount(EpubReader* reader, const char16_t* href, int32_t page);
// The book page (respectively page of the item) holding objectIndex.
LUMENO_API int32_t EpubReader_getPageMarkPosition(EpubReader* reader, int32_t objectIndex);
LUMENO_API int32_t EpubReader_getContentPageMarkPosition(EpubReader* reader, const char16_t* href, int32_t objectIndex);

// ---- Highlights and selection ----
// Book ranges go to the item holding first, shifted into it; Content ranges
// go unchanged to the item of href.

LUMENO_API void EpubReader_addScrap(EpubReader* reader, int32_t kind, int32_t first, int32_t end, COLORREF color,
                                    int32_t alpha);
LUMENO_API void EpubReader_addContentScrap(EpubReader* reader, const char16_t* href, int32_t kind, int32_t first,
                                           int32_t end, COLORREF color, int32_t alpha);
LUMENO_API void EpubReader_modifyScrap(EpubReader* reader, int32_t first, int32_t end, int32_t kind, COLORREF color,
                                       int32_t alpha);
LUMENO_API void EpubReader_modifyContentScrap(EpubReader* reader, const char16_t* href, int32_t first, int32_t end,
                                              int32_t kind, COLORREF color, int32_t alpha);
LUMENO_API void EpubReader_removeScrap(EpubReader* reader, int32_t first, int32_t end);
LUMENO_API void EpubReader_removeContentScrap(EpubReader* reader, const char16_t* href, int32_t first, int32_t end);
// The text of the range (engine-owned), NULL when none.
LUMENO_API const char16_t* EpubReader_getScrapText(EpubReader* reader, int32_t first, int32_t end);
LUMENO_API const char16_t* EpubReader_getContentScrapText(EpubReader* reader, const char16_t* href, int32_t first,
                                                          int32_t end);
LUMENO_API void EpubReader_clearScrap(EpubReader* reader);
LUMENO_API void EpubReader_clearContentScrap(EpubReader* reader, const char16_t* href);
LUMENO_API void EpubReader_drawSelectionBox(EpubReader* reader, HDC dc, const RECT* area, int32_t first, int32_t end,
                                            COLORREF color, int32_t alpha);
LUMENO_API void EpubReader_drawContentSelectionBox(EpubReader* reader, const char16_t* href, HDC dc, const RECT* area,
                                                   int32_t first, int32_t end, COLORREF color, int32_t alpha);

// ---- Search ----

// Searches every item (its bytes fetched again, loaded or not) and returns
// the total number of hits; items the host refuses are skipped, and known as
// refused from then on (EpubReader_isContentRefused).  Hits reach
// hit with the item's path and the item's own pages and indexes.
LUMENO_API int32_t EpubReader_search(EpubReader* reader, const char16_t* text, EpubSearchHitCallback hit,
                                     void* userData);
// Searches one item; -1 when the host cannot deliver it.
LUMENO_API int32_t EpubReader_searchContent(EpubReader* reader, const char16_t* href, const char16_t* text,
                                            EpubSearchHitCallback hit, void* userData);
// Highlights the item range once, at the next drawing.
LUMENO_API void EpubReader_setSearchDrawItem(EpubReader* reader, const char16_t* href, int32_t first, int32_t end);

// ---- UTF-8 offsets (one item) ----

// UTF-8 offset of the first object of page (respectively just after its
// objects); 0 when page or href is out of range.
LUMENO_API int32_t EpubReader_getContentObjectIndexUTF8(EpubReader* reader, const char16_t* href, int32_t page);
LUMENO_API int32_t EpubReader_getContentObjectCountUTF8(EpubReader* reader, const char16_t* href, int32_t page);
// UTF-8 offset of the item's object objectIndex; 0 when href matches no item.
LUMENO_API int32_t EpubReader_convertObjectIndexUTF8(EpubReader* reader, const char16_t* href, int32_t objectIndex);
// BOOK object index of the object at the item's UTF-8 offset: the object
// counts of the items before it plus the item's own index.  The book's object
// count when href matches no item; 0 for a book without items.
LUMENO_API int32_t EpubReader_convertObjectIndexUTF16(EpubReader* reader, const char16_t* href, int32_t offset);
// The item's page holding the UTF-8 offset (its last page beyond the end); -1
// when href matches no item, 0 for a book without items.
LUMENO_API int32_t EpubReader_getContentPageAtPosUTF8(EpubReader* reader, const char16_t* href, int32_t offset);

// ---- Sentences ----

// The sentence starting at book object index on book page, running on over
// the following pages and items when the page has none.  reserved is not
// read.  Page and indexes of the record are book numbers; its name is the
// item's path.
LUMENO_API bool EpubReader_getSentence(EpubReader* reader, int32_t page, int32_t objectIndex, int32_t reserved,
                                       EpubSentence* sentence);
LUMENO_API bool EpubReader_getContentSentence(EpubReader* reader, const char16_t* href, int32_t page,
                                              int32_t objectIndex, int32_t reserved, EpubSentence* sentence);
