// The shelf's skin: the main window's top bar, logo, tab strip and its tab
// and menu buttons; the drawn frames' close and minimise boxes; the log-in
// window's buttons and picture; the settings window's check box and folder
// buttons; the popup's buttons; and the back-to-list arrows.  Buttons are
// strips of equally wide images: normal, pressed, hover (and a fourth,
// ticked-and-hovered, for the check box).  The library view's buttons, its
// filter buttons and adult switch, the book cards' marks (download and
// queued badges, new mark, band, tag, the cover's frame, the card without
// a cover), the
// special shelves' icon and the empty shelf's picture; the main window's
// caption boxes.  Magenta is transparent.
#include <string>

#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kBar = 0x2F3A4C;
constexpr uint32_t kStrip = 0xF2F2F4;
constexpr uint32_t kStripLine = 0xD6D6DC;
constexpr uint32_t kAccent = 0xF3825A;
constexpr uint32_t kAccentDark = 0xD16942;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kInk = 0x3C3C3C;
constexpr uint32_t kGrey = 0x9D9D9D;
constexpr uint32_t kFace = 0xF6F6F6;
constexpr uint32_t kFrameDark = 0x46474B;
constexpr uint32_t kCoverEdge = 0xC4C4CA;
constexpr uint32_t kCoverShadow = 0xDDDDE2;
constexpr uint32_t kCoverShadowFaint = 0xEBEBEE;

// A strip of `count` labelled buttons, each `width` wide: the faces of the
// normal, pressed and hover images.
SkinImage labelStrip(int id, int width, int height, const std::u16string& text, int pixelSize,
                     std::vector<std::pair<uint32_t, uint32_t>> faces, uint32_t background = kWhite) {
  const int count = static_cast<int>(faces.size());
  return {id, width * count, height, background, [=](Canvas& canvas) {
            for (int i = 0; i < count; ++i) {
              const int left = i * width;
              canvas.roundRect(left + 0.5, 0.5, left + width - 0.5, height - 0.5, 4, kStripLine);
              canvas.roundRect(left + 1.5, 1.5, left + width - 1.5, height - 1.5, 3, faces[i].first);
              canvas.label(text, left, 0, left + width, height, pixelSize, true, faces[i].second);
            }
          }};
}

// A tab of the strip: light when idle, white with an accent underline when
// it is the current one (image 1), tinted when hovered.
SkinImage tabStrip(int id, const std::u16string& text) {
  return {id, 270, 40, kStrip, [=](Canvas& canvas) {
            const uint32_t faces[] = {kStrip, kWhite, 0xE9EAF0};
            const uint32_t inks[] = {0x666A73, kInk, kInk};
            for (int i = 0; i < 3; ++i) {
              const int left = i * 90;
              canvas.rect(left, 0, left + 90, 40, faces[i]);
              canvas.label(text, left, 0, left + 90, 38, 14, true, inks[i]);
              if (i == 1) canvas.rect(left, 37, left + 90, 40, kAccent);
            }
          }};
}

// The frame's close (a cross) and minimise (a bar) boxes in one state.
SkinImage frameBox(int id, int width, bool close, uint32_t background, uint32_t ink) {
  return {id, width, 14, background, [=](Canvas& canvas) {
            const double centre = width / 2.0;
            if (close) {
              canvas.polygon({{centre - 6, 1}, {centre - 4.5, 0}, {centre + 6, 12}, {centre + 4.5, 13}}, ink);
              canvas.polygon({{centre + 6, 1}, {centre + 4.5, 0}, {centre - 6, 12}, {centre - 4.5, 13}}, ink);
            } else {
              canvas.rect(centre - 6, 10, centre + 6, 12, ink);
            }
          }};
}

// A social log-in button: the brand's colour and its name.
SkinImage socialButton(int id, uint32_t face, uint32_t ink, const std::u16string& text) {
  return {id, 302, 47, kFace, [=](Canvas& canvas) {
            canvas.roundRect(0.5, 0.5, 301.5, 46.5, 4, face);
            canvas.label(text, 0, 0, 302, 47, 15, true, ink);
          }};
}

// The ticked look of a check box: a box, ticked in images 1 and 3.
SkinImage checkStrip(int id, int size, int images, uint32_t background) {
  return {id, size * images, size, background, [=](Canvas& canvas) {
            for (int i = 0; i < images; ++i) {
              const double left = i * size;
              const bool ticked = i == 1 || i == 3;
              const bool hover = i >= 2;
              canvas.roundRect(left + 1, 1, left + size - 1, size - 1, 2, hover ? kAccent : kGrey);
              canvas.roundRect(left + 2, 2, left + size - 2, size - 2, 1.5, ticked ? kAccent : kWhite);
              if (ticked) {
                const double s = size / 18.0;
                canvas.polygon({{left + 4 * s, 9 * s},
                                {left + 6 * s, 7.5 * s},
                                {left + 8 * s, 10 * s},
                                {left + 13 * s, 4.5 * s},
                                {left + 14.5 * s, 6 * s},
                                {left + 8 * s, 13.5 * s}},
                               kWhite);
              }
            }
          }};
}

constexpr uint32_t kKey = 0xFF00FF;

// The shelf's mark, as its desktop icon draws it: books standing on a
// shelf board, in a `size`-pixel square at (x, y).
void bookSpines(Canvas& canvas, double x, double y, double size, uint32_t board) {
  const double s = size / 12.0;
  canvas.rect(x + 1 * s, y + 2 * s, x + 4 * s, y + 10 * s, kAccent);
  canvas.rect(x + 4.5 * s, y + 1 * s, x + 7.5 * s, y + 10 * s, 0x8FA3C4);
  canvas.polygon({{x + 8 * s, y + 3.5 * s}, {x + 10 * s, y + 3 * s}, {x + 12 * s, y + 9.6 * s}, {x + 10 * s, y + 10 * s}},
                 0xC9CED8);
  canvas.rect(x, y + 10.5 * s, x + 12 * s, y + 12 * s, board);
}

// The window's caption boxes on the dark top bar: minimise, maximise,
// restore and close, each a strip of normal, pressed and hover images.
SkinImage captionBox(int id, int kind) {
  return {id, 3 * 36, 36, kBar, [=](Canvas& canvas) {
            for (int i = 0; i < 3; ++i) {
              const double left = i * 36;
              const bool close = kind == 3;
              if (i == 1) canvas.rect(left, 0, left + 36, 36, close ? kAccentDark : 0x232C3A);
              if (i == 2) canvas.rect(left, 0, left + 36, 36, close ? kAccent : 0x3E4B60);
              const uint32_t ink = i == 0 ? 0xC9CED8 : kWhite;
              const double cx = left + 18, cy = 18;
              switch (kind) {
                case 0: canvas.rect(cx - 6, cy + 4, cx + 6, cy + 5.5, ink); break;
                case 1:
                  canvas.rect(cx - 6, cy - 6, cx + 6, cy + 6, ink);
                  canvas.rect(cx - 4.5, cy - 3.5, cx + 4.5, cy + 4.5, i == 0 ? kBar : i == 1 ? 0x232C3A : 0x3E4B60);
                  break;
                case 2: {
                  const uint32_t face = i == 0 ? kBar : i == 1 ? 0x232C3A : 0x3E4B60;
                  canvas.rect(cx - 3, cy - 7, cx + 7, cy + 3, ink);
                  canvas.rect(cx - 1.5, cy - 4.5, cx + 5.5, cy + 1.5, face);
                  canvas.rect(cx - 7, cy - 3, cx + 3, cy + 7, ink);
                  canvas.rect(cx - 5.5, cy - 0.5, cx + 1.5, cy + 5.5, face);
                  break;
                }
                default:
                  canvas.polygon({{cx - 6, cy - 5}, {cx - 5, cy - 6}, {cx + 6, cy + 5}, {cx + 5, cy + 6}}, ink);
                  canvas.polygon({{cx + 6, cy - 5}, {cx + 5, cy - 6}, {cx - 6, cy + 5}, {cx - 5, cy + 6}}, ink);
                  break;
              }
            }
          }};
}

// The list view switches: a button face (as the labelled buttons) with a
// picture instead of a caption: a grid of four covers, or lines of a list.
SkinImage viewSwitch(int id, bool grid) {
  return {id, 35 * 3, 30, 0xFAFAFA, [=](Canvas& canvas) {
            const uint32_t faces[] = {kWhite, 0xE4E4EA, 0xF4F4F8};
            for (int i = 0; i < 3; ++i) {
              const double left = i * 35;
              canvas.roundRect(left + 0.5, 0.5, left + 34.5, 29.5, 4, kStripLine);
              canvas.roundRect(left + 1.5, 1.5, left + 33.5, 28.5, 3, faces[i]);
              const uint32_t ink = i == 2 ? kAccent : 0x5A5E66;
              if (grid) {
                for (int row = 0; row < 2; ++row)
                  for (int column = 0; column < 2; ++column)
                    canvas.rect(left + 11 + column * 7, 8 + row * 8, left + 17 + column * 7, 14 + row * 8, ink);
              } else {
                for (int row = 0; row < 3; ++row) {
                  canvas.rect(left + 10, 9 + row * 5, left + 13, 12 + row * 5, ink);
                  canvas.rect(left + 15, 9.5 + row * 5, left + 25, 11.5 + row * 5, ink);
                }
              }
            }
          }};
}

// A round badge in the middle of a cover-sized transparent image.
SkinImage coverBadge(int id, uint32_t face, const std::u16string& text) {
  return {id, 120, 169, kKey, [=](Canvas& canvas) {
            canvas.setKeyEdge(kKey, 0x808080);
            canvas.disc(60, 84, 27, kWhite);
            canvas.disc(60, 84, 25, face);
            canvas.label(text, 30, 70, 90, 98, 13, true, kWhite);
          }};
}

std::vector<SkinImage> libraryViewSkin() {
  const std::vector<std::pair<uint32_t, uint32_t>> plain = {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}};
  std::vector<SkinImage> images = {
      labelStrip(270, 42, 30, u"검색", 12, plain, 0xFAFAFA),
      labelStrip(271, 50, 30, u"정렬", 12, plain, 0xFAFAFA),
      labelStrip(272, 50, 30, u"편집", 12, plain, 0xFAFAFA),
      labelStrip(273, 65, 30, u"편집취소", 12, plain, 0xFAFAFA),
      viewSwitch(274, true),
      viewSwitch(275, false),
      labelStrip(276, 105, 30, u"구매하러가기", 12, {{kAccent, kWhite}, {kAccentDark, kWhite}, {0xF59A78, kWhite}},
                 0xFAFAFA),
      labelStrip(277, 50, 30, u"이동", 12, plain, 0xFAFAFA),
      labelStrip(278, 50, 30, u"삭제", 12, plain, 0xFAFAFA),
      labelStrip(279, 50, 30, u"추가", 12, plain, 0xFAFAFA),
      labelStrip(280, 50, 30, u"책장편집", 11, plain, 0xFAFAFA),
      labelStrip(281, 50, 30, u"편집취소", 11, plain, 0xFAFAFA),
      // The adult switch: off, on.
      {282, 136, 38, 0xFAFAFA,
       [](Canvas& canvas) {
         for (int i = 0; i < 2; ++i) {
           const double left = i * 68;
           canvas.label(u"성인", left, 0, left + 32, 38, 12, true, kInk);
           canvas.roundRect(left + 32, 11, left + 64, 27, 8, i ? kAccent : 0xC8C8CC);
           canvas.disc(i ? left + 56 : left + 40, 19, 6.5, kWhite);
         }
       }},
      // The cover's frame, drawn after the cover in this order: the bottom
      // edge with its shadow, the top edge, the left edge, and the right
      // edge with its shadow.  Each lies just outside a 120 x 169 cover;
      // the list stretches them along its smaller covers.
      {318, 124, 3, kKey,
       [](Canvas& canvas) {
         canvas.rect(1, 0, 123, 1, kCoverEdge);
         canvas.rect(123, 0, 124, 1, kCoverShadow);
         canvas.rect(3, 1, 124, 2, kCoverShadow);
         canvas.rect(3, 2, 124, 3, kCoverShadowFaint);
       }},
      {321, 124, 1, kKey, [](Canvas& canvas) { canvas.rect(1, 0, 123, 1, kCoverEdge); }},
      {319, 2, 170, kKey, [](Canvas& canvas) { canvas.rect(1, 0, 2, 170, kCoverEdge); }},
      {320, 2, 169, kKey,
       [](Canvas& canvas) {
         canvas.rect(0, 0, 1, 169, kCoverEdge);
         canvas.rect(1, 2, 2, 169, kCoverShadow);
       }},
      coverBadge(314, 0x2F3A4C, u"받기"),
      coverBadge(315, kAccent, u"대기"),
      {316, 91, 29, 0x5B6B84, [](Canvas&) {}},
      {317, 120, 45, 0x3C4250, [](Canvas&) {}},
      {323, 30, 19, kKey,
       [](Canvas& canvas) {
         canvas.setKeyEdge(kKey, kWhite);
         canvas.roundRect(0, 0, 30, 19, 3, kAccent);
         canvas.label(u"NEW", 0, 0, 30, 19, 9, true, kWhite);
       }},
      {326, 120, 169, 0xE6E6EA,
       [](Canvas& canvas) {
         canvas.rect(0, 0, 120, 1, 0xCFCFD4);
         canvas.rect(0, 168, 120, 169, 0xCFCFD4);
         canvas.rect(0, 0, 1, 169, 0xCFCFD4);
         canvas.rect(119, 0, 120, 169, 0xCFCFD4);
         // Above the grid's band (its lower 45 pixels), which may cover the rest.
         canvas.roundRect(40, 30, 80, 78, 3, 0xC4C4CC);
         canvas.rect(47, 40, 73, 42, kWhite);
         canvas.rect(47, 48, 73, 50, kWhite);
         canvas.label(u"표지 없음", 0, 88, 120, 108, 12, true, 0x8A8A92);
       }},
      // The special shelves' icon: three book spines on a shelf board.
      {357, 12, 12, kKey,
       [](Canvas& canvas) {
         canvas.setKeyEdge(kKey, 0xECECEC);
         bookSpines(canvas, 0, 0, 12, 0x5A5E66);
       }},
      // The picture of a shelf with no book to show.
      {358, 240, 150, 0xFAFAFA,
       [](Canvas& canvas) {
         canvas.roundRect(90, 10, 150, 92, 5, 0xDADADF);
         canvas.rect(100, 28, 140, 31, kWhite);
         canvas.rect(100, 40, 140, 43, kWhite);
         canvas.rect(100, 52, 128, 55, kWhite);
         canvas.label(u"표시할 책이 없습니다.", 0, 108, 240, 132, 14, true, 0x8A8A92);
       }},
  };
  // The filter buttons, one per code, carrying their text.
  const char16_t* filters[] = {u"전체", u"구매", u"10년 소장", u"대여/정액", u"웹소설", u"동기화", u"비동기화"};
  for (int code = 0; code < 7; ++code)
    images.push_back(labelStrip(350 + code, 85, 30, std::u16string(filters[code]) + u" ▼", 12, plain, 0xFAFAFA));
  return images;
}

}  // namespace

std::vector<SkinImage> shelfSkin() {
  std::vector<SkinImage> images = {
      // The main window: top bar, logo, tab strip background.
      {242, 1, 36, kBar, [](Canvas&) {}},
      {235, 234, 36, kBar,
       [](Canvas& canvas) {
         bookSpines(canvas, 4, 7, 22, kWhite);
         canvas.label(u"Vantiro 내서재", 28, 0, 234, 36, 16, true, kWhite);
       }},
      // The top bar's caption boxes (the window draws its own title bar).
      captionBox(360, 0),
      captionBox(361, 1),
      captionBox(362, 2),
      captionBox(363, 3),
      {249, 1, 51, kStrip, [](Canvas& canvas) { canvas.rect(0, 50, 1, 51, kStripLine); }},
      tabStrip(243, u"내서재"),
      tabStrip(244, u"구매목록"),
      labelStrip(245, 80, 30, u"설정", 13, {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}}, kStrip),
      labelStrip(246, 100, 30, u"E북포탈 가기", 13, {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}}, kStrip),
      // The log-in frame's boxes (light frame) and the settings and popup
      // frames' close boxes (dark title band).
      frameBox(215, 14, false, kFace, kGrey),
      frameBox(221, 14, false, kFace, kInk),
      frameBox(220, 14, false, kFace, kAccent),
      frameBox(214, 14, true, kFace, kGrey),
      frameBox(219, 14, true, kFace, kInk),
      frameBox(218, 14, true, kFace, kAccent),
      frameBox(254, 28, true, kFrameDark, 0xD0D0D4),
      frameBox(255, 28, true, kFrameDark, kWhite),
      frameBox(253, 28, true, kFrameDark, kAccent),
      // The log-in window.
      {229, 291, 29, kFace,
       [](Canvas& canvas) {
         for (int i = 0; i < 3; ++i) {
           const double left = i * 97;
           const bool ticked = i == 1;
           canvas.roundRect(left + 2, 6, left + 19, 23, 2, i == 2 ? kAccent : kGrey);
           canvas.roundRect(left + 3, 7, left + 18, 22, 1.5, ticked ? kAccent : kWhite);
           if (ticked)
             canvas.polygon({{left + 5, 14},
                             {left + 7, 12.5},
                             {left + 9.5, 15},
                             {left + 15, 9.5},
                             {left + 16.5, 11},
                             {left + 9.5, 18.5}},
                            kWhite);
           canvas.label(u"자동로그인", left + 22, 0, left + 97, 29, 13, false, i == 2 ? kAccent : kInk);
         }
       }},
      // The log-in button, as wide as the fields above it.
      {217, 300, 40, kFace,
       [](Canvas& canvas) {
         canvas.roundRect(0.5, 0.5, 299.5, 39.5, 4, kAccent);
         canvas.label(u"로그인", 0, 0, 300, 40, 16, true, kWhite);
       }},
      socialButton(338, 0xFEE500, 0x191919, u"카카오 계정으로 로그인"),
      socialButton(340, 0x03C75A, kWhite, u"네이버 계정으로 로그인"),
      socialButton(339, 0x1877F2, kWhite, u"페이스북 계정으로 로그인"),
      socialButton(341, 0xFA2828, kWhite, u"페이코 계정으로 로그인"),
      {333, 300, 135, kFace,
       [](Canvas& canvas) {
         canvas.label(u"Vantiro 회원이 아니신가요?", 0, 8, 300, 30, 13, true, kInk);
         canvas.label(u"웹사이트에서 회원가입 후 이용해 주세요.", 0, 32, 300, 50, 12, false, 0x6A6A6A);
         canvas.label(u"간편 로그인", 0, 96, 300, 118, 13, true, kInk);
       }},
      // The settings window.
      checkStrip(258, 18, 4, kWhite),
      labelStrip(256, 69, 30, u"경로변경", 12, {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}}, kWhite),
      labelStrip(257, 69, 30, u"기본 경로", 12, {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}}, kWhite),
      // The popup.
      labelStrip(261, 55, 30, u"확인", 13, {{kAccent, kWhite}, {kAccentDark, kWhite}, {0xF59A78, kWhite}}, 0xF7F7F7),
      labelStrip(260, 55, 30, u"취소", 13, {{0x8C8C94, kWhite}, {0x6E6E76, kWhite}, {0xA4A4AC, kWhite}}, 0xF7F7F7),
      // The back-to-list arrows: normal, pressed, hover.
      {284, 33, 12, 0xFAFAFA,
       [](Canvas& canvas) {
         const uint32_t inks[] = {kInk, kAccentDark, kAccent};
         for (int i = 0; i < 3; ++i) {
           const double left = i * 11;
           canvas.polygon(
               {{left + 8, 1}, {left + 9.5, 2.5}, {left + 5.5, 6}, {left + 9.5, 9.5}, {left + 8, 11}, {left + 2.5, 6}},
               inks[i]);
         }
       }},
  };
  for (auto& image : libraryViewSkin()) images.push_back(std::move(image));
  // The window icon.
  images.push_back({128, 32, 32, kKey, [](Canvas& canvas) {
                      canvas.setKeyEdge(kKey, kBar);
                      canvas.roundRect(0, 0, 32, 32, 6, kBar);
                      bookSpines(canvas, 5, 4, 22, kWhite);
                    }});
  return images;
}

}  // namespace lumeno::skinart
