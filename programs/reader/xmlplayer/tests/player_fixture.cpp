// The shared fixture of the player's tests; see player_fixture.h.
#include "player_fixture.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "sample_book.h"

namespace Qorin::testing {

void QzxPlayerTest::SetUp() {
  folder = home.path() / "books";
  std::filesystem::create_directories(folder);
  surface = lumeno::Bitmap::create(kWidth, kHeight);
  // The device context gets a bare pointer while surface keeps ownership; dc is declared after
  // surface, so it is destroyed first.
  dc.selectBitmap(surface.get());
}

std::u16string QzxPlayerTest::Book(const std::string& name) {
  const std::filesystem::path file = folder / name;
  if (!std::filesystem::exists(file)) {
    // ASSERT_TRUE needs a function returning void, so a failed write only marks the test as failed
    // and the path is still returned.
    EXPECT_TRUE(WriteSampleQzxBook(file, kParagraphs));
  }
  return lumeno::fromNativePath(file);
}

std::unique_ptr<CQzxPlayer> QzxPlayerTest::Open(const std::u16string& path, bool twoPageView, bool fixedMetrics) {
  auto player = std::make_unique<CQzxPlayer>(
      path, fixedMetrics ? std::make_unique<QzxFixedMeasureContext>() : std::unique_ptr<QzxMeasureContext>());
  player->SetDC(&dc);
  player->SetClientSize(kWidth, kHeight);
  LOGFONTW font;
  // By the LOGFONT convention a negative height asks for the character height, not the cell
  // height.
  font.lfHeight = -16;
  const std::u16string_view face = u"나눔명조";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  player->SetBaseFont(font);
  player->SetLineSpace(20);
  player->SetTwoPageView(twoPageView);
  player->SetShowBookPage(true);
  player->SetShowPosPercent(true);
  player->SetShowPaperPage(true);
  // The steps run left to right and stop at the first that fails; a page count of zero also counts
  // as failure.
  if (!player->IsReady() || !player->PrepareBook() || !player->ReadBook() || !player->BuildBook() ||
      player->Paginate() <= 0)
    return nullptr;
  return player;
}

void QzxPlayerTest::Draw(CQzxPlayer& player) { player.DrawPage(&dc, PageRect()); }

}  // namespace Qorin::testing
