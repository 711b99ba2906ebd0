// The package reader's functions as one table, so the reader's EPUB and KPC
// engine wrappers call the library through a table: the real one over
// libIlvane.so in the program, a scripted one in the wrappers' and players'
// tests, which check page, position and link arithmetic without laying out
// a real book.
#pragma once

#include "ilvane/epub_reader.h"

namespace Qorin {

// Holds one function pointer per reader operation, each typed by decltype from the library's own
// declaration, so a signature changed there changes the member's type as well and a function that
// no longer matches fails to compile. No member has a default, so an entry left out of a table's
// initializer is null. The engine wrapper keeps a reference to the table, not a copy, so a table
// has to outlive the wrappers built on it.
struct EpubReaderApi {
  decltype(&EpubReader_new) create;
  decltype(&EpubReader_free) destroy;
  decltype(&EpubReader_readContainer) readContainer;
  decltype(&EpubReader_getNavMap) getNavMap;
  decltype(&EpubReader_getSpine) getSpine;
  decltype(&EpubReader_loadAround) loadAround;
  decltype(&EpubReader_getPageCount) getPageCount;
  decltype(&EpubReader_getPublicationMetadata) getPublicationMetadata;
  decltype(&EpubReader_getPageProgression) getPageProgression;
  decltype(&EpubReader_changeFont) changeFont;
  decltype(&EpubReader_changeClientSize) changeClientSize;
  decltype(&EpubReader_changeFontAndClientSize) changeFontAndClientSize;
  decltype(&EpubReader_changeClientSizeAround) changeClientSizeAround;
  decltype(&EpubReader_layOutStale) layOutStale;
  // The limit is checked after at least one content file, so one long file can outlast the
  // player's default slice of 8000 microseconds.
  decltype(&EpubReader_layOutStaleWithin) layOutStaleWithin;
  decltype(&EpubReader_isPageStale) isPageStale;
  decltype(&EpubReader_setSpreads) setSpreads;
  decltype(&EpubReader_isPageAlone) isPageAlone;
  // A running count, from which the wrapper's IsPageBlank judges a single page: with 2 blanks
  // before page 5 and 3 before page 6, page 5 is blank.
  decltype(&EpubReader_getBlankPagesBefore) getBlankPagesBefore;
  decltype(&EpubReader_getFixedPageSize) getFixedPageSize;
  decltype(&EpubReader_getPendingPosition) getPendingPosition;
  decltype(&EpubReader_isContentPending) isContentPending;
  decltype(&EpubReader_setDrawOnlyThisColor) setDrawOnlyThisColor;
  decltype(&EpubReader_setUseOnlyThisTextAlign) setUseOnlyThisTextAlign;
  decltype(&EpubReader_draw) draw;
  decltype(&EpubReader_getLink) getLink;
  decltype(&EpubReader_getMarkablePosition) getMarkablePosition;
  decltype(&EpubReader_getMarkableString) getMarkableString;
  decltype(&EpubReader_getPageMarkPosition) getPageMarkPosition;
  decltype(&EpubReader_getTotalPageBeforeContent) getTotalPageBeforeContent;
  decltype(&EpubReader_getContentCopyByPage) getContentCopyByPage;
  decltype(&EpubReader_getTotalPageBeforeContentCopy) getTotalPageBeforeContentCopy;
  decltype(&EpubReader_getContentPageAtPosUTF8) getContentPageAtPosUTF8;
  // UTF-8 offsets and UTF-16 indexes part at the first non-ASCII character: é takes two bytes but
  // one UTF-16 unit.
  decltype(&EpubReader_convertObjectIndexUTF16) convertObjectIndexUTF16;
  decltype(&EpubReader_getContentByPage) getContentByPage;
  decltype(&EpubReader_getContentObjectIndexUTF8) getContentObjectIndexUTF8;
  decltype(&EpubReader_getContentObjectCountUTF8) getContentObjectCountUTF8;
  decltype(&EpubReader_convertObjectIndexUTF8) convertObjectIndexUTF8;
  decltype(&EpubReader_getObjectType) getObjectType;
  decltype(&EpubReader_isAnchor) isAnchor;
  decltype(&EpubReader_getHref) getHref;
  decltype(&EpubReader_getImage) getImage;
  decltype(&EpubReader_getObjectInfo) getObjectInfo;
  decltype(&EpubReader_setSearchContext) setSearchContext;
  decltype(&EpubReader_search) search;
  decltype(&EpubReader_clearSearchDatas) clearSearchDatas;
  decltype(&EpubReader_getSentence) getSentence;
  // Marks are identified by their range alone, so changing or removing one needs the same first
  // and end it was added with.
  decltype(&EpubReader_addScrap) addScrap;
  decltype(&EpubReader_modifyScrap) modifyScrap;
  decltype(&EpubReader_removeScrap) removeScrap;
  decltype(&EpubReader_getScrapText) getScrapText;
  decltype(&EpubReader_clearScrap) clearScrap;
  decltype(&EpubReader_drawSelectionBox) drawSelectionBox;
  decltype(&EpubReader_hasContent) hasContent;
  decltype(&EpubReader_getPendingCount) getPendingCount;
  decltype(&EpubReader_isContentRefused) isContentRefused;
  // With only file 5 refused, pages in files 3 and 7 give 1 in either order.
  decltype(&EpubReader_countRefusedBetween) countRefusedBetween;
};

// The table over libIlvane.so.
const EpubReaderApi& ilvaneApi();

}  // namespace Qorin
