// A scripted package reader behind the reader's EpubReader_ function table,
// for the tests of the engine wrappers and the EPUB and KPC players.
//
// A FakeBook lists its spine items with their object counts and anchors,
// its navigation map and the things at points of its pages (links, images,
// object kinds) and the highlight rectangles its pages report.  Layout is
// arithmetic: a page holds (page width / font size) x (page height / (2 x
// font size)) objects, so a font or page-size change paginates anew and the
// same size always paginates the same way.  The container is accepted only
// when the package document it names can be read through the host's
// read-file callback, so the hosts' entry serving is exercised too.
//
// The fake records what the code under test asked of it (calls, draw-only
// colour, forced alignment, progress) in FakeEpubLog.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "reader_epub/epub_reader_api.h"

namespace Qorin::fakes {

struct FakeItem {
  std::u16string href;
  int32_t objects = 0;
  std::map<std::u16string, int32_t> anchors;  // anchor -> object index in the item
};

struct FakeRegion {
  int32_t page = 0;
  RECT rect{};
  EpubObjectType type = 2;
  std::u16string href;   // a link when not empty
  std::u16string image;  // a picture's package path when not empty
};

struct FakeNavPoint {
  int32_t depth = 1;
  std::u16string id, label, source;
};

struct FakeBook {
  std::u16string packagePath = u"OEBPS/content.opf";
  std::vector<FakeItem> items;
  std::vector<FakeNavPoint> nav;
  std::vector<FakeRegion> regions;
  std::u16string pageProgression;  // the spine's page-progression-direction
  // Highlight rectangles reported while a page is drawn: page -> records.
  std::map<int32_t, std::vector<std::vector<int32_t>>> drawRecords;
  // Pages shown alone across a spread, once the host sets two-page spreads.
  std::set<int32_t> alonePages;
  // Pre-paginated pages and their viewport sizes.
  std::map<int32_t, SIZE> fixedPages;
};

struct FakeEpubLog {
  std::vector<std::string> calls;
  std::vector<int32_t> progress;
  COLORREF drawOnlyColor = 0;
  bool drawOnly = false;
  EpubTextAlign forcedAlignment = 0;
  bool forceAlignment = false;
  SIZE pageSize{0, 0};
  bool portraitWindow = false;  // as the host last set the spreads
  std::u16string fontSize;
  int32_t livingReaders = 0;
};

// The book the next EpubReader made through the fake table opens, and the
// log of every reader made since the last call.  Not thread-safe: one test
// at a time.
void setFakeBook(const FakeBook& book);
FakeEpubLog& fakeLog();
const EpubReaderApi& fakeApi();

}  // namespace Qorin::fakes
