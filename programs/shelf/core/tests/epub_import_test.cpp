// Adding EPUB files of the user's own: the sample book once, with its
// metadata; the same path again, a file that is no ZIP archive and an
// archive without a container add nothing.
#include "shelfapp/epub_import.h"

#include <gtest/gtest.h>

#include "bookpackage/package_writer.h"
#include "db/download_dao.h"
#include "db/sort_order.h"
#include "platform/paths.h"
#include "sample_books/sample_epub.h"
#include "shelf/vantiro_shelf.h"
#include "testing/scratch.h"

namespace lumeno::shelfapp {
namespace {

// What opening the file from the shelf does; nothing when it is no EPUB.
std::optional<EpubImport> importEpub(Shelvane& library, const std::filesystem::path& file, int32_t bookshelf) {
  const std::optional<LocalEpub> book = readLocalEpub(fromNativePath(file));
  if (!book) return std::nullopt;
  return addLocalEpub(library, *book, bookshelf);
}

TEST(EpubImport, AddsAFileOnceWithItsMetadata) {
  testing::TemporaryHome home;
  shelf::VantiroShelf::defaultBookshelfId = 0;  // this test's own library
  auto shelf = shelf::VantiroShelf::create(false);
  Shelvane& library = *shelf->getLibrary();
  const int32_t bookshelf = shelf::VantiroShelf::defaultBookshelfId;

  const auto book = home.path() / "내 책.EPUB";
  testing::writeFile(book, samples::makeSampleEpub());
  const auto notZip = home.path() / "plain.epub";
  testing::writeFile(notZip, "not an archive");
  const auto noContainer = home.path() / "bare.epub";
  testing::writeFile(noContainer, bookpackage::makeZipArchive({{"mimetype", "application/epub+zip"}}));

  struct Case {
    std::filesystem::path file;
    std::optional<EpubImport> expected;  // nothing: no EPUB
  };
  const Case cases[] = {{book, EpubImport::Added},
                        {book, EpubImport::AlreadyInLibrary},
                        {notZip, std::nullopt},
                        {noContainer, std::nullopt},
                        {home.path() / "missing.epub", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(importEpub(library, c.file, bookshelf), c.expected) << c.file;

  const auto books = library.selectBookList(bookshelf, DownloadDAO::kAllBooks, true, sortOptionTable()[0],
                                            sortDirectionTable()[0], 0, 100);
  ASSERT_TRUE(books);
  ASSERT_EQ(books->size(), 1u);
  const auto& added = books->front();
  EXPECT_EQ(added->getTitle(), u"루메노 견본책");
  EXPECT_EQ(added->getAuthor(), u"루메노 개발팀");
  EXPECT_EQ(added->getPublisher(), u"루메노");
  EXPECT_EQ(added->getFileName(), fromNativePath(book));
  EXPECT_EQ(added->getFileType(), u"A");
  EXPECT_GT(added->getDownloadTime(), 0);
}

}  // namespace
}  // namespace lumeno::shelfapp
