// `IEpubReader`: the engine wrappers of the EPUB family (EPUB and KPC
// books), `COstraNav` plus what only they offer: the publication's
// metadata, its navigation map, search over the whole book and sentences.
// The contents, note-list and search dialogs take one, so they work alike
// on EPUB and KPC books.
#pragma once

#include "ilvane/epub_reader.h"
#include "reader/costra_nav.h"

namespace Qorin {

// Every hit's excerpt: up to this many characters of the text before the
// hit, the hit, and up to this many after it.
inline constexpr int32_t kSearchExcerptBefore = 6;
inline constexpr int32_t kSearchExcerptAfter = 100;

class IEpubReader : public COstraNav {
 public:
  // Null while no book is open.
  virtual const EpubPublicationMetadata* GetPublicationMetadata() = 0;
  // The spine's page-progression-direction as written; NULL without a book.
  virtual const char16_t* GetPageProgression() = 0;
  virtual const EpubNavMap* GetNavMap() = 0;
  // Searches every content file for `word`; hits reach `hit`.  The hit
  // count, -1 while no book is open.
  virtual int32_t Search(const char16_t* word, EpubSearchHitCallback hit, void* userData) = 0;
  virtual void ClearSearchDatas() = 0;
  // The sentence starting at an object of a page; `ignored` is not read.
  virtual bool GetSentence(int32_t page, int32_t objectIndex, int32_t ignored, EpubSentence& sentence) = 0;
};

}  // namespace Qorin
