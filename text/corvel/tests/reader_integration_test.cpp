// The engine under its only client: the project's sample EPUB opened by
// Ilvane over libCorvel.so with the installed fonts, every page drawn, and
// book-wide positions, search and scrap text checked against the engine's
// own answers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ilvane/epub_reader.h"
#include "platform/device_context.h"
#include "platform/text.h"
#include "sample_books/sample_epub.h"

namespace {

// Opens the sample book through the reader's functions, with the host's side played by a map from
// archive paths to contents held in memory. The reader gets that map as userData and fetches
// members from it through readFile, while imageSize answers one fixed size for every picture. The
// test keeps a fixed order: settings, container, loading of the whole book, and only then page
// count, drawing, positions, search and scrap text.
struct Package {
  std::map<std::u16string, std::string> files;
};

// Hands out a pointer into the map's own string, without a copy, so the map must stay alive and
// unchanged while the bytes are in use. An unknown path answers false and leaves both outputs
// untouched.
bool readFile(void* data, const char16_t* path, const uint8_t** bytes, uint32_t* size) {
  auto& files = static_cast<Package*>(data)->files;
  auto found = files.find(path);
  if (found == files.end()) return false;
  *bytes = reinterpret_cast<const uint8_t*>(found->second.data());
  *size = uint32_t(found->second.size());
  return true;
}

bool imageSize(void*, const char16_t*, SIZE* size) {
  *size = SIZE{120, 80};
  return true;
}

TEST(ReaderIntegration, SampleBookPagesDrawAndPositionsAgree) {
  Package package;
  for (const auto& member : lumeno::samples::sampleEpubMembers())
    package.files[lumeno::utf8ToUtf16(member.name)] = member.content;
  auto bitmap = lumeno::Bitmap::create(400, 500);
  lumeno::DeviceContext dc;
  dc.selectBitmap(bitmap.get());
  EpubReaderSettings settings{};
  settings.readFile = readFile;
  settings.imageSize = imageSize;
  settings.userData = &package;
  settings.deviceContext = &dc;
  settings.fontFamily = u"NanumGothic";
  settings.fontSize = u"16px";
  settings.lineHeight = u"normal";
  settings.pageWidth = 400;
  settings.pageHeight = 500;
  EpubReader* reader = EpubReader_new(&settings);
  ASSERT_NE(reader, nullptr);
  const std::string& container = package.files.at(u"META-INF/container.xml");
  ASSERT_NE(
      EpubReader_readContainer(reader, reinterpret_cast<const uint8_t*>(container.data()), uint32_t(container.size())),
      nullptr);
  ASSERT_TRUE(EpubReader_loadAll(reader, nullptr, nullptr));
  const int32_t pages = EpubReader_getPageCount(reader);
  ASSERT_GT(pages, 2);

  const RECT area{0, 0, 400, 500};
  for (int32_t page = 0; page < pages; ++page) {
    // White before each page, so ink of the page before cannot count for this one. The mask below
    // drops the top byte and compares the three colour bytes alone.
    bitmap->fill(0xFFFFFFFF);
    EpubReader_draw(reader, page, &dc, &area, nullptr, nullptr);
    int64_t ink = 0;
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 400; ++x) ink += (bitmap->pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 100) << "page " << page;
  }

  // Book-wide object indexes run on from page to page.
  for (int32_t page = 0; page + 1 < pages; ++page)
    EXPECT_LE(EpubReader_getMarkablePosition(reader, page), EpubReader_getMarkablePosition(reader, page + 1));
  const int32_t hits = EpubReader_search(reader, u"\uB8E8\uBA54\uB178", nullptr, nullptr);  // "루메노"
  EXPECT_GT(hits, 0);
  const char16_t* text = EpubReader_getScrapText(reader, 0, 40);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(std::u16string(text).empty());
  EpubReader_free(&reader);
}

}  // namespace
