// The PDF player as the reader gets it: from its library, loaded when the
// first PDF book is asked for.  A player made there opens, follows the
// program's services and draws every page exactly as the player linked into
// this test does, and a library that is missing or broken gives no maker.
#include "reader_pdf_module/pdf_player_module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fake_read_info_context.h"
#include "pdf_test_books.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "reader/book_types.h"
#include "reader_pdf/pdf_player.h"
#include "testing/scratch.h"

namespace Qorin {
namespace {

constexpr int32_t kClientWidth = 1024;
constexpr int32_t kClientHeight = 755;

// Notes that left the book at page 5 and keep the pages saved where the
// test reads them.
struct NotesAtPage5 : fakes::FakeNotes {
  explicit NotesAtPage5(std::vector<int32_t>& saved) : saved(saved) { lastRead = 4; }
  bool SaveLastReadPage(PageIndex page, double) override {
    saved.push_back(page.value);
    return true;
  }
  std::vector<int32_t>& saved;
};

// What one player showed: the page number and the surface's pixels, after
// the open (at the notes' last-read spread) and after each page turn.
struct Shown {
  std::vector<int32_t> pages;
  std::vector<std::vector<uint32_t>> pixels;
};

Shown OpenAndTurn(COstra& player, const ReaderServices& services) {
  Shown shown;
  auto surface = lumeno::Bitmap::create(kClientWidth, kClientHeight);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  player.UseServices(services);
  player.SetDC(&dc);
  player.SetClientSize(kClientWidth, kClientHeight);
  player.SetImageTwoPageView(true);
  player.SetShowImagePage(true);
  if (!(player.IsReady() && player.PrepareBook() && player.ReadBook() && player.BuildBook() && player.Paginate() > 0 &&
        player.GoTo(kGoLastRead, 0, u"")))
    return shown;
  for (int turn = 0; turn < 3; ++turn) {
    if (turn > 0) player.GoTo(kGoNextPage, 0, u"");
    player.DrawPage(&dc, RECT{0, 0, kClientWidth, kClientHeight});
    shown.pages.push_back(player.GetCurrentPage());
    shown.pixels.emplace_back(surface->bits(), surface->bits() + size_t(kClientWidth) * kClientHeight);
  }
  player.SaveReadPosition();
  player.CloseBook();
  return shown;
}

TEST(PdfPlayerModule, APlayerFromTheLoadedLibraryDrawsAsTheLinkedPlayer) {
  lumeno::testing::ScratchFolder books;
  const std::string pdf = pdftest::MakeTestPdf({});
  ASSERT_FALSE(pdf.empty());
  const auto book = books.path() / "모듈.bpdf";
  ASSERT_TRUE(pdftest::WritePdfBook(book, pdf, {}, {{"title", "모듈 PDF"}}));

  // The notes are the program's: the library's player reaches them through
  // the services it is handed.
  std::vector<int32_t> saved;
  ReaderServices services;
  services.readInfo = [&saved](COstraNav&, std::u16string_view, std::u16string_view) {
    return std::make_unique<NotesAtPage5>(saved);
  };
  RegisterPdfPlayerOnDemand(services);
  PlayerCache players(services);
  COstra* loaded = players.GetPlayerForBook(book.u16string());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetTitle(), u"모듈 PDF");
  const Shown fromLibrary = OpenAndTurn(*loaded, services);

  CPdfPlayer linked(book.u16string());
  const Shown fromLinked = OpenAndTurn(linked, services);

  EXPECT_EQ(fromLibrary.pages, (std::vector<int32_t>{5, 7, 9}));
  EXPECT_EQ(fromLibrary.pages, fromLinked.pages);
  ASSERT_EQ(fromLibrary.pixels.size(), fromLinked.pixels.size());
  for (size_t i = 0; i < fromLibrary.pixels.size(); ++i)
    EXPECT_TRUE(fromLibrary.pixels[i] == fromLinked.pixels[i]) << "spread " << i;
  EXPECT_EQ(saved, (std::vector<int32_t>{8, 8}));
}

// A maker is taken only from a real library with the entry; the reader then
// opens no PDF book and says so as for any book it cannot read.
TEST(PdfPlayerModule, AMissingOrBrokenLibraryGivesNoMaker) {
  lumeno::testing::ScratchFolder folder;
  const auto notALibrary = folder.path() / "libLumenoPdf.so";
  lumeno::testing::writeFile(notALibrary, "not a library");
  const std::u16string withoutEntry = lumeno::joinPath(lumeno::fromNativePath(lumeno::programFolder()), u"libTavik.so");
  ASSERT_TRUE(lumeno::LoadedLibrary(withoutEntry).loaded());
  for (const std::u16string& path : {(folder.path() / "missing.so").u16string(), notALibrary.u16string(), withoutEntry})
    EXPECT_EQ(PdfPlayerMakerOf(lumeno::LoadedLibrary(path)), nullptr) << lumeno::toNativePath(path);

  const PlayerMaker maker = PdfPlayerMakerOf(
      lumeno::LoadedLibrary(lumeno::joinPath(lumeno::fromNativePath(lumeno::programFolder()), kPdfPlayerLibrary)));
  EXPECT_NE(maker, nullptr);
}

}  // namespace
}  // namespace Qorin
