// Text pages and hit tests: justified, centred and linked lines, footnote
// marks and pictures on the sample book, what the window's hit tests
// answer over them, footers, and PNGs of a few pages for looking at.
#include <algorithm>
#include <map>

#include "platform/image_codec.h"
#include "platform/paths.h"
#include "player_fixture.h"
#include "reader_xml/book_render.h"
#include "xmlbook_testing/book_builder.h"

namespace Qorin::testing {
namespace {

using DrawingTest = QzxPlayerTest;
using testing::BookOfShape;

// The window's point in the middle of an object's region: the window
// shows the surface below its 88-pixel toolbar band.
POINT MiddleOf(const QzxHitRegion& region) {
  return POINT{(region.rect.left + region.rect.right) / 2, (region.rect.top + region.rect.bottom) / 2 + 88};
}

const QzxHitRegion* FirstRegion(const CQzxPlayer& player, auto&& wanted) {
  for (const QzxHitRegion& region : player.Renderer().Regions())
    if (wanted(player.Book()->objects[size_t(region.object)], region.object)) return &region;
  return nullptr;
}

TEST_F(DrawingTest, LinesAreJustifiedCentredAndEndAtTheColumnEdge) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
  Draw(*player);
  const QzxPageGeometry geometry = QzxPageGeometry::Of(PageRect(), 0, 0, false);
  const QzxBook& book = *player->Book();
  // Regions by line (their bottom is the line's base).
  // The spread share after a line's last object belongs to its region, so
  // a line ends where its last object's own width ends.
  std::map<int32_t, std::pair<int32_t, int32_t>> lines;  // base -> left, end
  std::map<int32_t, int32_t> lastObject;
  for (const QzxHitRegion& region : player->Renderer().Regions()) {
    const int32_t end = region.rect.left + book.objects[size_t(region.object)].size.cx;
    auto [it, fresh] = lines.try_emplace(region.rect.bottom, region.rect.left, end);
    it->second.second = end;
    lastObject[region.rect.bottom] = region.object;
  }
  ASSERT_GE(lines.size(), 10u);
  auto line = lines.begin();
  // The heading is centred: equal room on both sides, within a pixel.
  const int32_t leftRoom = line->second.first - geometry.single.left;
  const int32_t rightRoom = geometry.single.right - line->second.second;
  EXPECT_GT(leftRoom, 50);
  EXPECT_LE(std::abs(leftRoom - rightRoom), 1);
  // A full line inside a paragraph is spread to exactly the column's right
  // edge; a paragraph's last line (ended by a line break) is not.
  ++line;
  EXPECT_EQ(line->second.first, geometry.single.left);
  EXPECT_EQ(line->second.second, geometry.single.right);
  int32_t shortLines = 0;
  for (auto& [base, extent] : lines) {
    const int32_t after = lastObject[base] + 1;
    if (after < int32_t(book.objects.size()) && book.objects[size_t(after)].kind == kQzxLineBreak) {
      EXPECT_LT(extent.second, geometry.single.right) << "line at " << base;
      ++shortLines;
    }
  }
  EXPECT_GE(shortLines, 1);
}

TEST_F(DrawingTest, PicturesAreDecodedOncePerDrawnSizeAndLetGoWithTheBook) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
  Draw(*player);
  const lumeno::ImageCache& pictures = player->Renderer().Pictures();
  // The one picture file, drawn at two sizes (a figure and a linked icon).
  EXPECT_EQ(pictures.decodeCount(), 2u);
  const QzxHitRegion* figure =
      FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxImage && !o.linkMark; });
  ASSERT_TRUE(figure);
  EXPECT_EQ(surface->pixel(figure->rect.left + 1, figure->rect.top + 1), 0xFF3060C0u) << "the picture's frame";
  const size_t held = pictures.heldBytes();
  EXPECT_GT(held, 0u);
  Draw(*player);
  EXPECT_EQ(pictures.decodeCount(), 2u) << "drawn again from the cache";
  EXPECT_EQ(pictures.heldBytes(), held);
  player->CloseBook();
  EXPECT_EQ(pictures.heldBytes(), 0u);
}

TEST_F(DrawingTest, HitTestsAnswerForLinksFootnoteMarksAndPictures) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  ASSERT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
  EXPECT_EQ(player->HitTestPage(POINT{300, 300}), 0);  // nothing drawn yet
  Draw(*player);
  const QzxBook& book = *player->Book();
  auto inLink = [&](uint8_t kind) {
    return [&book, kind](const QzxObject& object, int32_t index) {
      if (object.kind != kQzxCharacter || !object.linkMark) return false;
      const QzxLink* found = nullptr;
      for (const QzxLink& link : book.links)
        if (link.firstObject <= index) found = &link;
      return found && found->kind == kind;
    };
  };
  const QzxHitRegion* internal = FirstRegion(*player, inLink(kQzxInternalLink));
  const QzxHitRegion* external = FirstRegion(*player, inLink(kQzxExternalLink));
  const QzxHitRegion* mark = FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxFootnoteMark; });
  const QzxHitRegion* picture =
      FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxImage && !o.linkMark; });
  const QzxHitRegion* linkedPicture =
      FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxImage && o.linkMark; });
  const QzxHitRegion* plain = FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxCharacter && !o.linkMark; });
  ASSERT_TRUE(internal && external && mark && picture && linkedPicture && plain);

  struct Case {
    const char* what;
    const QzxHitRegion* region;
    int32_t hit;
  };
  const Case cases[] = {
      {"plain text", plain, 2}, {"internal link", internal, 3}, {"external link", external, 33},
      {"footnote mark", mark, 17}, {"picture", picture, 4}, {"linked picture", linkedPicture, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(player->HitTestPage(MiddleOf(*c.region)), c.hit);
  }
  EXPECT_EQ(player->HitTestPage(POINT{2, 2}), 0);

  LinkTarget target;
  ASSERT_TRUE(player->ClickLink(MiddleOf(*internal), target));
  EXPECT_EQ(target.position, book.FindAnchor(u"ch2"));
  EXPECT_EQ(target.target, u"ch2");
  LinkTarget web;
  ASSERT_TRUE(player->ClickLink(MiddleOf(*external), web));
  EXPECT_EQ(web.target, u"https://example.invalid/");
  EXPECT_FALSE(player->ClickLink(MiddleOf(*plain), web));

  std::u16string name;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(player->HitTestContent(MiddleOf(*picture), name, bytes));
  EXPECT_EQ(name, u"img/pic.png");
  EXPECT_TRUE(lumeno::readImageSize(bytes).has_value());
  EXPECT_FALSE(player->HitTestContent(MiddleOf(*plain), name, bytes));

  // Link runs are underlined in blue one pixel above the base.
  EXPECT_EQ(surface->pixel(internal->rect.left + 1, internal->rect.bottom - 1), lumeno::pixelOf(RGB(0, 0, 255)));
  EXPECT_NE(surface->pixel(plain->rect.left + 1, plain->rect.bottom - 1), lumeno::pixelOf(RGB(0, 0, 255)));

  // A click on the mark chooses the footnote's hidden content, a second
  // click lets it go.
  player->ClickObject(MiddleOf(*mark));
  ASSERT_TRUE(player->HasFootnote());
  QzxPageLayout& footnote = player->FootnoteLayout();
  ASSERT_EQ(footnote.Layout(RECT{0, 0, 300, 200}), 1);
  const int32_t first = int32_t(footnote.PageStarts()[0]);
  EXPECT_EQ(first, mark->object + 1);
  EXPECT_TRUE(book.objects[size_t(first)].flags & kQzxHidden);
  player->ClickObject(MiddleOf(*mark));
  EXPECT_FALSE(player->HasFootnote());
}

// A link run starts at its first character or picture: a linked space
// before it is not underlined, linked blanks after it are.
TEST_F(DrawingTest, LinkRunsAreUnderlinedFromTheirFirstCharacter) {
  std::unique_ptr<QzxBook> book = BookOfShape(" ab c");
  for (QzxObject& object : book->objects) {
    object.size = {object.kind == kQzxCharacter ? 10 : 5, 16};
    object.linkMark = 1;
  }
  book->objects[4].linkMark = 0;
  book->pageStarts = {0};
  surface->fill(0xFFFFFFFFu);
  CBookRender render;
  render.DrawPage(&dc, *book, 1, RECT{0, 0, 300, 100}, true, {});
  ASSERT_EQ(render.Regions().size(), 4u);  // the leading space is dropped from the line
  const uint32_t blue = lumeno::pixelOf(RGB(0, 0, 255));
  auto underlined = [&](size_t region) {
    const RECT& r = render.Regions()[region].rect;
    return surface->pixel(r.left + 1, r.bottom - 1) == blue;
  };
  EXPECT_TRUE(underlined(0));   // a
  EXPECT_TRUE(underlined(1));   // b
  EXPECT_TRUE(underlined(2));   // the space inside the run
  EXPECT_FALSE(underlined(3));  // c, outside the link

  std::unique_ptr<QzxBook> blankFirst = BookOfShape(" a");
  blankFirst->objects[0].kind = kQzxFixedSpace;  // kept at a line's start
  for (QzxObject& object : blankFirst->objects) {
    object.size = {10, 16};
    object.linkMark = 1;
  }
  blankFirst->pageStarts = {0};
  surface->fill(0xFFFFFFFFu);
  render.DrawPage(&dc, *blankFirst, 1, RECT{0, 0, 300, 100}, true, {});
  ASSERT_EQ(render.Regions().size(), 2u);
  EXPECT_FALSE(underlined(0));
  EXPECT_TRUE(underlined(1));
}

// The window's page slider asks for a page counted from 0 and shows the page
// drawn, read back in the player's own numbering: a page moved to reads
// back as the same page.
TEST_F(DrawingTest, APageMovedToReadsBackAsThatPage) {
  std::unique_ptr<CQzxPlayer> player = Open(Book());
  ASSERT_TRUE(player);
  ASSERT_GE(player->Book()->PageCount(), 3);
  for (const int32_t page : {0, 1, 2}) {
    ASSERT_TRUE(player->Show(Destination::AtPage(PageIndex{page})));
    Draw(*player);
    EXPECT_EQ(player->GetCurrentPage() - player->FirstPageNumber(), page);
  }
}

TEST_F(DrawingTest, HiddenOnlyPagesDrawNothingAndFootersFollowTheSpread) {
  std::unique_ptr<CQzxPlayer> player = Open(Book(), true);
  ASSERT_TRUE(player);
  const int32_t count = player->Book()->PageCount();
  ASSERT_TRUE(player->GoTo(kGoPageIndexToo, 2, u""));
  Draw(*player);
  EXPECT_EQ(player->GetCurrentPage(), 2);
  EXPECT_EQ(player->GetPageCount(), count);
  // Regions of both pages, each on its side of the gutter.
  bool left = false, right = false;
  for (const QzxHitRegion& region : player->Renderer().Regions()) {
    left |= region.rect.right <= kWidth / 2;
    right |= region.rect.left >= kWidth / 2;
  }
  EXPECT_TRUE(left && right);

  CBookRender render;
  QzxBook hidden;
  hidden.SetDefaultStyle();
  for (int i = 0; i < 3; ++i) {
    QzxObject object;
    object.kind = kQzxCharacter;
    object.character = u'가';
    object.flags = kQzxHidden;
    object.size = {10, 16};
    hidden.objects.push_back(std::move(object));
  }
  hidden.pageStarts = {0};
  render.DrawPage(&dc, hidden, 1, RECT{0, 0, 300, 300}, true, {});
  EXPECT_TRUE(render.Regions().empty());
}

TEST_F(DrawingTest, WritesPagesToLookAt) {
  const std::filesystem::path out = std::filesystem::path(XMLPLAYER_PNG_DIR);
  std::filesystem::create_directories(out);
  // The reader's default window size, with the installed fonts.
  std::unique_ptr<lumeno::Bitmap> screen = lumeno::Bitmap::create(1024, 755);
  lumeno::DeviceContext screenDc;
  screenDc.selectBitmap(screen.get());
  for (bool spread : {false, true}) {
    std::unique_ptr<CQzxPlayer> player = Open(Book(), spread, false);
    ASSERT_TRUE(player);
    player->SetClientSize(1024, 755);
    ASSERT_GT(player->Paginate(), 1);
    for (int32_t page : {1, 2}) {
      ASSERT_TRUE(player->GoTo(kGoPageIndexToo, page, u""));
      player->DrawPage(&screenDc, RECT{0, 0, 1024, 755});
      ASSERT_FALSE(player->Renderer().Regions().empty());
      const std::string name = std::string(spread ? "spread" : "single") + "-page" + std::to_string(page) + ".png";
      EXPECT_TRUE(lumeno::writePng(*screen, out / name));
    }
    if (!spread) {
      ASSERT_TRUE(player->GoTo(kGoFirstPage, 0, u""));
      player->DrawPage(&screenDc, RECT{0, 0, 1024, 755});
      const QzxHitRegion* mark =
          FirstRegion(*player, [](const QzxObject& o, int32_t) { return o.kind == kQzxFootnoteMark; });
      ASSERT_TRUE(mark);
      player->ClickObject(MiddleOf(*mark));
      QzxPageLayout& footnote = player->FootnoteLayout();
      std::unique_ptr<lumeno::Bitmap> window = lumeno::Bitmap::create(320, 160);
      window->fill(0xFFFFFFFFu);
      lumeno::DeviceContext windowDc;
      windowDc.selectBitmap(window.get());
      ASSERT_EQ(footnote.Layout(RECT{0, 0, 280, 100}), 1);
      footnote.DrawPage(&windowDc, 1, 20, 20);
      EXPECT_FALSE(footnote.Regions().empty());
      EXPECT_TRUE(lumeno::writePng(*window, out / "footnote.png"));
    }
  }
}

}  // namespace
}  // namespace Qorin::testing
