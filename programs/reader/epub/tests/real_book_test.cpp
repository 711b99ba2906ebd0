// The EPUB and KPC players over the real package reader, layout engine and
// fonts: the project's sample EPUB and a KPC book made from it open, lay out
// the same pages after the window is sized away and back, and draw one- and
// two-page spreads with their footers and memo icons.
#include <gtest/gtest.h>

#include <fstream>

#include "fake_read_info_context.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"
#include "reader_font.h"
#include "sample_books/sample_epub.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 755;

class RealBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string epub = lumeno::samples::makeSampleEpub();
    for (const char* name : {"sample.epub", "10000000701.kpub"}) {
      std::ofstream out(scratch.path() / name, std::ios::binary);
      out.write(epub.data(), std::streamsize(epub.size()));
    }
    std::string error;
    ASSERT_TRUE(lumeno::bookpackage::writeBookPackage(scratch.path() / "10000000701.hsc", {{"cover.txt", "-"}},
                                                      {{"title", "루메노 KPC"}, {"adult", "Y"}}, &error))
        << error;
    // A memo over the first words of the book.
    CScrap memo;
    memo.kind = kNoteMemo;
    memo.start = 2;
    memo.end = 30;
    notesTemplate.scraps = {memo};
    SetReadInfoContextMaker([this](COstraNav&, std::u16string_view, std::u16string_view) {
      return std::make_unique<fakes::FakeNotes>(notesTemplate);
    });
    surface = lumeno::Bitmap::create(kWidth, kHeight);
    dc.selectBitmap(surface.get());
  }
  void TearDown() override {
    dc.selectBitmap(nullptr);
    SetReadInfoContextMaker({});
  }

  bool open(COstra& player) {
    player.SetDC(&dc);
    player.SetClientSize(kWidth, kHeight);
    player.SetBaseFont(fakes::ReaderFont(u"Nanum Myeongjo", 17));
    player.SetLineSpace(27);
    player.SetBackground(u"white");
    player.SetShowBookPage(true);
    player.SetShowPosPercent(true);
    return player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0;
  }

  std::vector<int32_t> pagePositions(CEpubFamilyPlayer& player) {
    std::vector<int32_t> positions;
    for (int32_t page = 0; page <= player.GetPageCount(); ++page)
      positions.push_back(player.Engine()->GetMarkablePosition(page));
    return positions;
  }

  // Whether the footer line centred on x holds text.
  bool footerAt(int32_t x) {
    const int32_t top = kHeight - 88 - 40;
    for (int32_t y = top; y < top + 16; ++y)
      for (int32_t dx = -20; dx < 20; ++dx)
        if ((surface->pixel(x + dx, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  }

  void checkPlayer(CEpubFamilyPlayer& player) {
    ASSERT_TRUE(open(player));
    EXPECT_GE(player.GetPageCount(), 3);
    const std::vector<int32_t> first = pagePositions(player);
    // A small window lays the chapters out over more pages.
    player.SetClientSize(600, 500);
    EXPECT_GT(player.Paginate(), int32_t(first.size()) - 1);
    player.SetClientSize(kWidth, kHeight);
    player.Paginate();
    EXPECT_EQ(pagePositions(player), first);

    player.AddScrap(HighlightRecord{kNoteMemo, 2, 30, 0x00FFFF, 100, u""}, false);
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    EXPECT_TRUE(footerAt(kWidth / 2));
    ASSERT_FALSE(player.Engine()->DrawRecords().empty());
    const DrawRecord& last = player.Engine()->DrawRecords().back();
    EXPECT_NE(surface->pixel(last.right + 1, last.bottom + 1) & 0xFFFFFF, 0xFFFFFFu);  // the memo icon

    player.SetTwoPageView(true);
    EXPECT_NE(player.Paginate(), 0);
    player.DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
    EXPECT_TRUE(footerAt(kWidth / 4));
    EXPECT_TRUE(footerAt(kWidth * 3 / 4));
    player.CloseBook();
  }

  lumeno::testing::ScratchFolder scratch;
  fakes::FakeNotes notesTemplate;
  std::unique_ptr<lumeno::Bitmap> surface;
  lumeno::DeviceContext dc;
};

TEST_F(RealBooks, TheSampleEpubOpensPaginatesAndDraws) {
  CEpubPlayer player((scratch.path() / "sample.epub").u16string());
  EXPECT_EQ(player.GetTitle(), u"sample");
  checkPlayer(player);
}

TEST_F(RealBooks, AKpcBookOpensPaginatesAndDraws) {
  CKpcPlayer player((scratch.path() / "10000000701.kpub").u16string());
  EXPECT_EQ(player.GetTitle(), u"루메노 KPC");
  EXPECT_TRUE(player.IsAdult());
  checkPlayer(player);
}

}  // namespace
}  // namespace Qorin
