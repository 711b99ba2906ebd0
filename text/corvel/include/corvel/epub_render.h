// The public interface of Corvel, the XHTML and CSS layout engine.
//
// One opaque render object (EpubRender) holds the user's font and page
// settings, the host callbacks through which the engine reads further files
// of a book package and draws its images, every loaded document with its
// pages, the highlights and the search state.  Documents are named by their
// path inside the package and keyed by that exact text.  Positions are object
// indexes: one UTF-16 unit or one image is one object, counted in document
// order from 0; UTF-8 byte offsets are their second form.
//
// This header also carries the records and callback types that the package
// reader (Ilvane) shares with the engine, so they exist exactly once.
//
// Ownership: EpubRender_new returns a heap object or NULL; EpubRender_free
// releases it and nulls the caller's variable.  Texts returned are owned by
// the engine and borrowed by the caller for the time each function states.
//
// Threads: every export takes the render object's recursive lock, so a load
// on one thread and a query or drawing on another never race.  Callbacks run
// while that lock is held; a callback must not wait for another thread that
// calls the same render object.
//
// Every export accepts a NULL handle and answers its failure value (given
// with each function) without touching anything; no exception leaves an
// export.
#pragma once

#include <cstdint>

#include "platform/export.h"
#include "platform/types.h"

typedef struct EpubRender EpubRender;

// Text alignment codes (32-bit signed), the values of CSS text-align.
typedef int32_t EpubTextAlign;
enum {
  EPUB_TEXT_ALIGN_LEFT = 0,
  EPUB_TEXT_ALIGN_RIGHT = 1,
  EPUB_TEXT_ALIGN_CENTER = 2,
  EPUB_TEXT_ALIGN_JUSTIFY = 8,
};

// What lies at a point of a page (32-bit signed).
typedef int32_t EpubObjectType;
enum {
  EPUB_OBJECT_NOTHING = 0,
  EPUB_OBJECT_TEXT = 2,
  EPUB_OBJECT_INTERNAL_LINK_TEXT = 3,   // text of a link inside the book
  EPUB_OBJECT_EXTERNAL_LINK_TEXT = 33,  // text of an "http://", "https://" or "mailto:" link
  EPUB_OBJECT_IMAGE = 4,
  EPUB_OBJECT_LINKED_IMAGE = 5,  // image inside a link
};

// Scrap kinds.
enum {
  EPUB_SCRAP_FILL = 0,
  EPUB_SCRAP_UNDERLINE = 1,
};

// Parts reported to EpubScrapDrawCallback.
enum {
  EPUB_SCRAP_PART_GOES_ON = 1,  // first box of the page the range covers; the range goes on
  EPUB_SCRAP_PART_ENDS = 2,     // the box in which the range ends
};

// Host callbacks.  Each takes the settings' user data first.

// Hands over the bytes of the package file at path (from the package root,
// "/" separators, no leading "/").  On true *data and *size hold the bytes;
// they stay the host's and are read only during the call that asked.
typedef bool (*EpubReadFileCallback)(void* userData, const char16_t* path, const uint8_t** data, uint32_t* size);
// The pixel size of an image of the package.
typedef bool (*EpubImageSizeCallback)(void* userData, const char16_t* path, SIZE* size);
// The host decodes the image and draws it into rect; the answer is not used.
typedef bool (*EpubDrawImageCallback)(void* userData, const char16_t* path, HDC dc, const RECT* rect);
// Told that the document of path has been dropped (used by the package reader
// only; the engine never calls it).
typedef void (*EpubReleaseFileCallback)(void* userData, const char16_t* path);
// The size in bytes readFile would hand over for path, without reading it
// (used by the package reader only, to estimate the pages of documents not
// yet laid out; the engine never calls it).
typedef bool (*EpubFileSizeCallback)(void* userData, const char16_t* path, uint32_t* size);
// Polled during a load: (0, 0) while parsing, (0, pages so far) after every
// new page.  False cancels the load.
typedef bool (*EpubProgressCallback)(void* userData, int32_t total, int32_t done);
// Called while a page is drawn, for the scraps of that document: part 1 with
// the rectangle of the first box of the page the range covers when the range
// goes on beyond it, part 2 with the rectangle of the box in which it ends.
// first and end are the scrap's range.
typedef void (*EpubScrapDrawCallback)(void* userData, int32_t part, const RECT* rect, int32_t first, int32_t end);
// Called once before a document is searched (page -1, objectIndex = the
// document's object count, excerpt NULL) and once per hit (page and object
// index of the hit, excerpt around it).  While a search lays out a document
// that was not laid out yet, it is also called after every new page as an
// announcement with nothing counted yet (page -1, pageCount and objectIndex
// 0, excerpt NULL), so that a host can stop a long layout.  False stops the
// search.
typedef bool (*EpubSearchHitCallback)(void* userData, const char16_t* name, int32_t pageCount, int32_t page,
                                      int32_t objectIndex, const char16_t* excerpt);

// The settings given to EpubRender_new (and, as EpubReaderSettings, to
// EpubReader_new).  The host owns the record and may discard it after the
// call; the engine copies the texts.
typedef struct EpubRenderSettings {
  EpubReadFileCallback readFile;
  EpubImageSizeCallback imageSize;
  EpubDrawImageCallback drawImage;
  EpubReleaseFileCallback releaseFile;  // may be NULL; not read by the engine
  EpubFileSizeCallback fileSize;        // may be NULL (sizes are then read through readFile); not read by the engine
  void* userData;                       // first argument of every callback above
  HDC deviceContext;                    // reference context for measuring text
  const char16_t* fontFamily;           // the user's font family list; may be NULL
  const char16_t* fontSize;             // CSS length, for example "17px"
  const char16_t* lineHeight;           // CSS length
  uint8_t userSizesOnly;                // every element takes the user's size and line height
  COLORREF drawOnlyColor;
  uint8_t drawOnlyThisColor;  // draw all text in drawOnlyColor
  int32_t pageWidth;          // pixels
  int32_t pageHeight;         // pixels
  EpubTextAlign forcedAlignment;
  uint8_t forceAlignment;        // apply forcedAlignment to every line
  const char16_t* fallbackFace;  // face for a family that is not installed; may be NULL
  uint8_t useEmbeddedFonts;      // load the fonts a book declares with @font-face
  // How many documents keep their nodes and boxes; 0 keeps all.  The others,
  // those used longest ago, keep only their page counts and positions, and
  // are read again through readFile and laid out again when drawn or asked
  // about, so a host that sets it must serve a document's bytes as long as
  // the document is loaded.
  int32_t keptLayouts;
} EpubRenderSettings;

// What EpubRender_getObjectInfo answers about a point.
typedef struct EpubObjectInfo {
  EpubObjectType type;
  const char16_t* text;              // the link, the image src or the word under the point; engine-owned
  int32_t first;                     // object index of the first object of the answer
  int32_t end;                       // object index just after the answer
  int32_t left, top, right, bottom;  // page coordinates, y from the page top
} EpubObjectInfo;

// A sentence found by EpubRender_getSentence.
typedef struct EpubSentence {
  const char16_t* name;    // the document name pointer the caller passed
  int32_t page;            // page on which the sentence ends
  int32_t first;           // object index where the sentence starts
  int32_t end;             // object index just after the sentence
  const char16_t* text;    // engine-owned until the next sentence query on the document
  int32_t startX, startY;  // top-left of the first character
  int32_t endX, endY;      // right end and bottom of the last part
  int32_t next;            // where the following sentence starts (0 when not on the page)
  int32_t continues;       // 1 when the text goes on beyond the page (or the document ends)
} EpubSentence;

// Search options, copied into the render object; all zero when it is made.
typedef struct EpubSearchContext {
  int32_t charactersBefore;  // excerpt characters before a hit
  int32_t charactersAfter;   // excerpt characters after a hit
  uint8_t keepHits;          // keep each hit as a highlight drawn with the pages
  COLORREF highlightColor;
  int32_t highlightAlpha;  // 0 opaque, 1 ... 255 translucent
} EpubSearchContext;

// ---- Lifetime and settings ----

// Makes a render object from settings (not kept).  NULL when the page is
// narrower than 150 or lower than 80 pixels, or memory runs out.
LUMENO_API EpubRender* EpubRender_new(const EpubRenderSettings* settings);

// Frees *render and sets *render to NULL.  A NULL address or handle does nothing.
LUMENO_API void EpubRender_free(EpubRender** render);

// Registers font bytes (size bytes at data, read during the call) under family,
// whatever the use-embedded-fonts setting.
LUMENO_API void EpubRender_loadFont(EpubRender* render, const char16_t* family, const uint8_t* data, uint32_t size);

// Whether @font-face rules of style sheets read afterwards register fonts.
LUMENO_API void EpubRender_setUseEpubEmbeddedFont(EpubRender* render, uint8_t use);

// Draw all text in one colour while enabled; applies from the next drawing.
LUMENO_API void EpubRender_setDrawOnlyThisColor(EpubRender* render, COLORREF color, uint8_t enable);

// Align every line with alignment while enabled; applies from the next drawing.
LUMENO_API void EpubRender_setUseOnlyThisTextAlign(EpubRender* render, EpubTextAlign alignment, uint8_t enable);

// ---- Documents ----

// Loads, lays out and paginates the document name from size bytes at data
// (read during the call), replacing a document of the same name.  progress
// (may be NULL) is polled with userData; a false answer cuts the load short.
// True, also when cancelled; false for a NULL handle.
LUMENO_API bool EpubRender_xhtml(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                 EpubProgressCallback progress, void* userData);

// Drops the document name and its pages; its scraps stay.
LUMENO_API void EpubRender_deleteXhtml(EpubRender* render, const char16_t* name);

// Marks the document name pre-paginated (fixed nonzero) or reflowable, before
// or after it is loaded.  A pre-paginated document is laid out as one page
// at the size its first viewport meta element gives (a side it leaves out,
// or names as the device's, is the engine's page size); drawn, that page is
// scaled into the area as large as fits, its proportions kept, centred, and
// what lies outside it is cut off.  The point queries take points of the
// area the page was last drawn into; the rectangles they answer stay in the
// page's own coordinates.
LUMENO_API void EpubRender_setFixedLayout(EpubRender* render, const char16_t* name, uint8_t fixed);

// Page count of the document; 0 for a NULL handle or a name not loaded.
LUMENO_API int32_t EpubRender_getPageLength(EpubRender* render, const char16_t* name);

// The viewport size a loaded pre-paginated document is laid out at, in size.
// False for a NULL handle or size, a name not loaded or a reflowable document.
LUMENO_API bool EpubRender_getFixedPageSize(EpubRender* render, const char16_t* name, SIZE* size);

// The language of text whose elements name none with xml:lang or lang (a
// BCP 47 tag, the package's dc:language; NULL or empty for none), for the
// documents loaded after the call: a generic family and the default face
// take the face of the text's language.
LUMENO_API void EpubRender_setLanguage(EpubRender* render, const char16_t* language);

// New user font texts (none may be NULL).  With relayout every document is
// laid out again; without, the values apply to later loads.  False for a
// NULL handle or a NULL text.
LUMENO_API bool EpubRender_changeFont(EpubRender* render, const char16_t* family, const char16_t* size,
                                      const char16_t* lineHeight, uint8_t userSizesOnly, uint8_t relayout);

// New page size (not checked against 150 x 80).  False for a NULL handle or page.
LUMENO_API bool EpubRender_calcPageSize(EpubRender* render, const SIZE* page, uint8_t relayout);

// Lays the document name out again at the engine's page size, without
// reading it anew: the per-document step of a page-size change made without
// relayout, for hosts that lay the documents out one at a time.  False for a
// NULL handle or a name not loaded.
LUMENO_API bool EpubRender_relayoutDocument(EpubRender* render, const char16_t* name);

// The font change and the page size at once, with one relayout.
LUMENO_API bool EpubRender_changeFontAndClientSize(EpubRender* render, const char16_t* family, const char16_t* size,
                                                   const char16_t* lineHeight, uint8_t userSizesOnly, const SIZE* page,
                                                   uint8_t relayout);

// Draws page of document name into area of dc, with its scraps (reported to
// scrapDraw, may be NULL), the kept search hits and the one-shot search item.
// False for a NULL handle, a name not loaded or a page outside the document.
LUMENO_API bool EpubRender_draw(EpubRender* render, const char16_t* name, int32_t page, HDC dc, const RECT* area,
                                EpubScrapDrawCallback scrapDraw, void* userData);

// Page of the element with id anchor in document name: 0 for an empty anchor
// without such an element; -1 when not found or for a NULL handle.
LUMENO_API int32_t EpubRender_getLink(EpubRender* render, const char16_t* name, const char16_t* anchor);

// Searches document name for text, ignoring case; loads the document from the
// size bytes at data when it is not loaded.  Reports to hit (may be NULL) and
// returns the number of hits; -1 for a NULL handle.
LUMENO_API int32_t EpubRender_search(EpubRender* render, const char16_t* name, const uint8_t* data, uint32_t size,
                                     const char16_t* text, EpubSearchHitCallback hit, void* userData);

// ---- Point queries and positions ----
// A NULL handle, a name not loaded or a page outside 0 ... page count - 1
// answers 0, false or NULL, unless a function says otherwise.  Points are in
// page coordinates.

// What lies at point; EPUB_OBJECT_NOTHING when nothing.
LUMENO_API EpubObjectType EpubRender_getObjectType(EpubRender* render, const char16_t* name, int32_t page,
                                                   const POINT* point);

// True when point lies on text or an image inside a link.
LUMENO_API bool EpubRender_isAnchor(EpubRender* render, const char16_t* name, int32_t page, const POINT* point);

// The link target at point, NULL when none; valid until the document is laid out again.
LUMENO_API const char16_t* EpubRender_getHref(EpubRender* render, const char16_t* name, int32_t page,
                                              const POINT* point);

// The package path of the image at point, NULL when none; the same pointer for
// the same path until EpubRender_free.
LUMENO_API const char16_t* EpubRender_getImage(EpubRender* render, const char16_t* name, int32_t page,
                                               const POINT* point);

// Fills info about the object (for text: the word) at point.  anyX lets a
// point beside a line answer.  info->text is valid until the next call.
LUMENO_API bool EpubRender_getObjectInfo(EpubRender* render, const char16_t* name, int32_t page, const POINT* point,
                                         EpubObjectInfo* info, uint8_t anyX);

// Object index of the first object of page.  page = page count answers the
// document's total object count, so the index just after the last page is
// always available; other pages outside the document answer 0.
LUMENO_API int32_t EpubRender_getObjectIndex(EpubRender* render, const char16_t* name, int32_t page);

// Object index just after the objects of page; a page beyond the last answers
// the total, a negative page or a document without pages 0.
LUMENO_API int32_t EpubRender_getObjectCount(EpubRender* render, const char16_t* name, int32_t page);

// The UTF-8 byte offset counterparts of the two above (page = page count
// answers the document's UTF-8 length).
LUMENO_API int32_t EpubRender_getObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t page);
LUMENO_API int32_t EpubRender_getObjectCountUTF8(EpubRender* render, const char16_t* name, int32_t page);

// The page that draws the object objectIndex (the UTF-8 offset): the last
// page whose first object is not after it, but for the cells of a table row
// taller than a page, which go on side by side over its pages.  0 for a
// document without pages.
LUMENO_API int32_t EpubRender_getPageOfObject(EpubRender* render, const char16_t* name, int32_t objectIndex);
LUMENO_API int32_t EpubRender_getPageOfObjectUTF8(EpubRender* render, const char16_t* name, int32_t offset);

// UTF-8 byte offset of the object objectIndex; 0 beyond the document.
LUMENO_API int32_t EpubRender_convertObjectIndexUTF8(EpubRender* render, const char16_t* name, int32_t objectIndex);

// Object index of the UTF-8 byte offset; 0 beyond the document.
LUMENO_API int32_t EpubRender_convertObjectIndexUTF16(EpubRender* render, const char16_t* name, int32_t offset);

// The page's label (its first words); valid until the next label query of the document.
LUMENO_API const char16_t* EpubRender_getFirstStringPage(EpubRender* render, const char16_t* name, int32_t page);

// The sentence that starts at objectIndex, which page must draw.  On a page
// of a table row taller than a page it is read within the cell's piece the
// page draws, and an index just past a piece whose cell goes on on the next
// page starts at the next piece the page draws.  reserved is not read.  True
// and the filled record, or false.
LUMENO_API bool EpubRender_getSentence(EpubRender* render, const char16_t* name, int32_t page, int32_t objectIndex,
                                       int32_t reserved, EpubSentence* sentence);

// ---- Highlights, selection and scrap text ----
// Ranges are object indexes [first, end) of one document and are not
// validated.  A NULL handle does nothing (or answers NULL).

// Adds a highlight (kind 0, alpha 0 opaque or 1 ... 255) or an underline (kind
// 1) unless a scrap of the same document and kind already covers the range.
LUMENO_API void EpubRender_addScrap(EpubRender* render, const char16_t* name, int32_t kind, int32_t first, int32_t end,
                                    COLORREF color, int32_t alpha);

// Removes the first scrap of the document that covers the range.
LUMENO_API void EpubRender_removeScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end);

// Changes the first scrap of the document that covers the range: kind (when 0
// or 1), colour and alpha.
LUMENO_API void EpubRender_modifyScrap(EpubRender* render, const char16_t* name, int32_t first, int32_t end,
                                       int32_t kind, COLORREF color, int32_t alpha);

// Removes every scrap of every document (name is not read).
LUMENO_API void EpubRender_clearScrap(EpubRender* render, const char16_t* name);

// The text of the range, line ends as "\n" and images as their src; NULL for a
// name not loaded.  Valid until the next scrap-text query of the document.
LUMENO_API const char16_t* EpubRender_getScrapText(EpubRender* render, const char16_t* name, int32_t first,
                                                   int32_t end);

// Paints the range's part into area, over the document's page drawn last
// into that area (two-page view draws a page into each of two areas); nothing
// when another document's page was drawn there last; the page holding
// first when nothing was drawn there yet.
LUMENO_API void EpubRender_drawSelectionBox(EpubRender* render, const char16_t* name, HDC dc, const RECT* area,
                                            int32_t first, int32_t end, COLORREF color, int32_t alpha);

// Copies the search options; NULL sets them all to zero.
LUMENO_API void EpubRender_setSearchContext(EpubRender* render, const EpubSearchContext* context);

// Forgets every kept search hit.
LUMENO_API void EpubRender_clearSearchDatas(EpubRender* render);

// A highlight of the range in the search options' colour, drawn by the next
// EpubRender_draw of that document and dropped by the next EpubRender_draw.
LUMENO_API void EpubRender_setSearchDrawItem(EpubRender* render, const char16_t* name, int32_t first, int32_t end);
