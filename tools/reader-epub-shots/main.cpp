// reader-epub-shots BOOK OUT-FOLDER: opens an EPUB (".epub", ".bpub", ...)
// or KPC (".kpub") book with the reader's player on a 1024 x 755 page
// surface, marks a memo over the first words, and writes the first page
// alone and the first spread, each on the white and the black background,
// as BOOK-NAME-one-white.png, BOOK-NAME-two-black.png and so on.
#include <cstdio>
#include <filesystem>

#include "fake_read_info_context.h"
#include "platform/bitmap.h"
#include "platform/device_context.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "reader/book_types.h"
#include "reader/reader_services.h"
#include "reader_epub/epub_player.h"
#include "reader_epub/kpc_player.h"
#include "reader_font.h"

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 755;

std::unique_ptr<Qorin::CEpubFamilyPlayer> makePlayer(const std::u16string& path) {
  if (Qorin::GetPlayerFamily(Qorin::GetBookTypeFromPath(path)) == Qorin::PlayerFamily::kKpc)
    return std::make_unique<Qorin::CKpcPlayer>(path);
  return std::make_unique<Qorin::CEpubPlayer>(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: reader-epub-shots BOOK OUT-FOLDER\n");
    return 2;
  }
  const std::filesystem::path book = argv[1];
  const std::filesystem::path out = argv[2];
  std::filesystem::create_directories(out);

  Qorin::CScrap memo;
  memo.kind = Qorin::kNoteMemo;
  memo.start = {2};
  memo.end = {30};
  Qorin::ReaderServices services;
  services.readInfo = [&](Qorin::COstraNav&, std::u16string_view, std::u16string_view) {
    auto notes = std::make_unique<Qorin::fakes::FakeNotes>();
    notes->scraps = {memo};
    return notes;
  };

  auto surface = lumeno::Bitmap::create(kWidth, kHeight);
  lumeno::DeviceContext dc;
  dc.selectBitmap(surface.get());
  int status = 0;
  for (bool twoPages : {false, true}) {
    auto player = makePlayer(book.u16string());
    player->UseServices(services);
    player->SetDC(&dc);
    player->SetClientSize(kWidth, kHeight);
    player->SetBaseFont(Qorin::fakes::ReaderFont(u"Nanum Myeongjo", 17));
    player->SetLineSpace(27);
    player->SetTwoPageView(twoPages);
    player->SetShowBookPage(true);
    player->SetShowPosPercent(true);
    if (!(player->PrepareBook() && player->ReadBook() && player->BuildBook() && player->Paginate() > 0)) {
      std::fprintf(stderr, "%s: the book cannot be opened\n", argv[1]);
      return 1;
    }
    // As the reading host does: the first page (or spread) laid out and shown.
    player->GoTo(Qorin::kGoFirstPage, 0, u"");
    player->AddScrap(Qorin::HighlightRecord{Qorin::kNoteMemo, memo.start, memo.end, 0x80FFFF, 100, u""}, false);
    for (const char16_t* background : {u"white", u"black"}) {
      player->SetBackground(background);
      player->DrawPage(&dc, RECT{0, 0, kWidth, kHeight});
      const std::filesystem::path file =
          out / (book.stem().string() + (twoPages ? "-two-" : "-one-") + lumeno::utf16ToUtf8(background) + ".png");
      if (!lumeno::writePng(*surface, file)) status = 1;
      std::printf("%s\n", file.string().c_str());
    }
  }
  dc.selectBitmap(nullptr);
  return status;
}
