// Sentences for read-aloud.  The engine finds the sentence starting at an
// object of one page of one item; the book form walks on over the following
// book pages, across item boundaries, until a sentence is found or the book
// ends, and answers with book pages and indexes.
#include "platform/export_boundary.h"
#include "reader.h"

using namespace ilvane;

LUMENO_API bool EpubReader_getSentence(EpubReader* reader, int32_t page, int32_t objectIndex, int32_t reserved,
                                       EpubSentence* sentence) {
  if (!reader) return false;
  return lumeno::guarded(false, [&] {
    while (true) {
      PageLocation at;
      if (page < 0 || !locatePage(*reader, page, at)) return false;
      const EpubSpineItem& item = reader->items[at.item];
      if (EpubRender_getSentence(reader->engine, item.path.c_str(), at.pageInItem,
                                 shiftIndex(objectIndex, at.objectsBefore), reserved, sentence)) {
        sentence->first += at.objectsBefore;
        sentence->end += at.objectsBefore;
        sentence->next += at.objectsBefore;
        sentence->page += at.pagesBefore;
        return true;
      }
      // No sentence starts there: go on from the first object of the next book page.
      if (at.pagesBefore + at.pageInItem + 1 >= reader->totalPageCount) return false;
      objectIndex = at.objectsBefore + EpubRender_getObjectCount(reader->engine, item.path.c_str(), at.pageInItem);
      page = at.pagesBefore + at.pageInItem + 1;
    }
  });
}

LUMENO_API bool EpubReader_getContentSentence(EpubReader* reader, const char16_t* href, int32_t page,
                                              int32_t objectIndex, int32_t reserved, EpubSentence* sentence) {
  if (!reader || page < 0) return false;
  return lumeno::guarded(false, [&] {
    // The record keeps the name pointer it is given, so it must be the item's
    // own path; a path that is no item's is no document of the engine either.
    EpubSpineItem* item = findCountedItem(*reader, href);
    if (!item) return false;
    return EpubRender_getSentence(reader->engine, item->path.c_str(), page, objectIndex, reserved, sentence);
  });
}
