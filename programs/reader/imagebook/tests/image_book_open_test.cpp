// An image book opened through the own-format player's open steps, with
// the image-book models of this module.
#include <gtest/gtest.h>

#include "image_book_fixture.h"
#include "imagebook/image_book_factory.h"
#include "imagebook/qzx_image_book.h"
#include "xmlbook/qzx_measure_context.h"

namespace Qorin {
namespace {

TEST(ImageBookOpenTest, TheOpenStepsListThePagesAndStartTheDownloader) {
  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder books;
  testing::Description description;
  description.last = u"0012";
  description.paperPageOne = u"0003";
  lumeno::testing::writeFile(books.path() / "12345678901.bbi", testing::DescriptionText(description));

  for (const char16_t* address : {u"http://127.0.0.1:1/ib/12345678901.bbi", u""}) {
    QzxFixedMeasureContext measure;
    QzxBookOpener opener;
    opener.ready = true;
    opener.bookPath = lumeno::fromNativePath(books.path() / "12345678901.bbi");
    opener.imageBookLocation = address;
    opener.measureContext = &measure;
    opener.imageBookFactory =
        QzxImageBookFactory(opener, lumeno::fromNativePath(books.path() / "12345678901.qzb.bri"));
    // Opened again without an address, the book finds the one it had.
    ASSERT_TRUE(opener.PrepareBook() && opener.ReadBook() && opener.BuildBook());
    auto* images = dynamic_cast<QzxImageBook*>(opener.book()->imageBook.get());
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->PageCount(), 12);
    EXPECT_EQ(images->ImageIndexOfPage(1), 3);
    EXPECT_EQ(images->ImageFolderAddress(), u"http://127.0.0.1:1/ib");
    images->Clear();  // the downloader, which finds no server, stops
    EXPECT_FALSE(images->IsDownloading());
  }
}

}  // namespace
}  // namespace Qorin
