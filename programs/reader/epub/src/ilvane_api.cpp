// The package reader's function table over libIlvane.so.
#include "reader_epub/epub_reader_api.h"

namespace Qorin {

// Gathers the reader functions of libIlvane.so into one table, so that players and engine wrappers
// can be handed an EpubReaderApi rather than call the library by name. The table is built on the
// first call, and later calls return the same const object, so a reference to it stays valid while
// the program runs.
const EpubReaderApi& ilvaneApi() {
  // Entries bind by position, not by name: an address goes to the member at the same place in the
  // struct. Moving an entry shifts its neighbours, and the compiler objects only where the
  // function types differ.
  static const EpubReaderApi api{
      EpubReader_new,
      EpubReader_free,
      EpubReader_readContainer,
      EpubReader_getNavMap,
      EpubReader_getSpine,
      EpubReader_loadAround,
      EpubReader_getPageCount,
      EpubReader_getPublicationMetadata,
      EpubReader_getPageProgression,
      EpubReader_changeFont,
      EpubReader_changeClientSize,
      EpubReader_changeFontAndClientSize,
      EpubReader_changeClientSizeAround,
      EpubReader_layOutStale,
      EpubReader_isPageStale,
      EpubReader_setSpreads,
      EpubReader_isPageAlone,
      EpubReader_getBlankPagesBefore,
      EpubReader_getFixedPageSize,
      EpubReader_getPendingPosition,
      EpubReader_isContentPending,
      EpubReader_setDrawOnlyThisColor,
      EpubReader_setUseOnlyThisTextAlign,
      EpubReader_draw,
      EpubReader_getLink,
      EpubReader_getMarkablePosition,
      EpubReader_getMarkableString,
      EpubReader_getPageMarkPosition,
      EpubReader_getTotalPageBeforeContent,
      EpubReader_getContentCopyByPage,
      EpubReader_getTotalPageBeforeContentCopy,
      EpubReader_getContentPageAtPosUTF8,
      EpubReader_convertObjectIndexUTF16,
      EpubReader_getContentByPage,
      EpubReader_getContentObjectIndexUTF8,
      EpubReader_getContentObjectCountUTF8,
      EpubReader_convertObjectIndexUTF8,
      EpubReader_getObjectType,
      EpubReader_isAnchor,
      EpubReader_getHref,
      EpubReader_getImage,
      EpubReader_getObjectInfo,
      EpubReader_setSearchContext,
      EpubReader_search,
      EpubReader_clearSearchDatas,
      EpubReader_getSentence,
      EpubReader_addScrap,
      EpubReader_modifyScrap,
      EpubReader_removeScrap,
      EpubReader_getScrapText,
      EpubReader_clearScrap,
      EpubReader_drawSelectionBox,
  };
  return api;
}

}  // namespace Qorin
