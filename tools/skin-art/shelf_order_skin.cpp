// The shelf's order-list and download-strip art: the row check box
// (normal, ticked, hovered), the "more" buttons of a group row (normal,
// hovered), the view's search, download, download-all, previous and next
// buttons, and the download strip's stop, resume and cancel buttons
// (normal, pressed, hover).
#include <string>

#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kInk = 0x3C3C3C;
constexpr uint32_t kGrey = 0xA0A0A0;
constexpr uint32_t kLine = 0xC8C8CE;
constexpr uint32_t kAccent = 0xF3825A;
constexpr uint32_t kAccentDark = 0xD16942;
constexpr uint32_t kRow = 0xFAFAFA;
constexpr uint32_t kStripDark = 0x323232;

SkinImage buttonStrip(int id, int width, int height, const std::u16string& text, int pixelSize, uint32_t background,
                      std::vector<std::pair<uint32_t, uint32_t>> faces, uint32_t edge = kLine) {
  const int count = static_cast<int>(faces.size());
  return {id, width * count, height, background, [=](Canvas& canvas) {
            for (int i = 0; i < count; ++i) {
              const int left = i * width;
              canvas.roundRect(left + 0.5, 0.5, left + width - 0.5, height - 0.5, 3, edge);
              canvas.roundRect(left + 1.5, 1.5, left + width - 1.5, height - 1.5, 2, faces[i].first);
              canvas.label(text, left, 0, left + width, height, pixelSize, true, faces[i].second);
            }
          }};
}

const std::vector<std::pair<uint32_t, uint32_t>> kPlainFaces = {{kWhite, kInk}, {0xE4E4EA, kInk}, {0xF4F4F8, kAccent}};
const std::vector<std::pair<uint32_t, uint32_t>> kAccentFaces = {
    {kAccent, kWhite}, {kAccentDark, kWhite}, {0xF59A78, kWhite}};

}  // namespace

std::vector<SkinImage> shelfOrderSkin() {
  return {
      // The row check box: normal, ticked, hovered.
      {290, 54, 18, kRow,
       [](Canvas& canvas) {
         for (int i = 0; i < 3; ++i) {
           const double left = i * 18;
           canvas.roundRect(left + 1, 1, left + 17, 17, 2, i == 2 ? kAccent : kGrey);
           canvas.roundRect(left + 2, 2, left + 16, 16, 1.5, i == 1 ? kAccent : kWhite);
           if (i == 1)
             canvas.polygon({{left + 4, 9},
                             {left + 6, 7.5},
                             {left + 8, 10},
                             {left + 13, 4.5},
                             {left + 14.5, 6},
                             {left + 8, 13.5}},
                            kWhite);
         }
       }},
      buttonStrip(291, 90, 30, u"더보기 >", 12, kRow, {{kWhite, kInk}, {0xFFF1EB, kAccent}}),
      buttonStrip(292, 80, 30, u"회차보기 >", 12, kRow, {{kWhite, kInk}, {0xFFF1EB, kAccent}}),
      buttonStrip(293, 42, 30, u"검색", 12, kRow, kPlainFaces),
      buttonStrip(294, 65, 30, u"다운로드", 12, kRow, kAccentFaces, kAccentDark),
      buttonStrip(295, 92, 30, u"전체다운로드", 12, kRow, kPlainFaces),
      buttonStrip(296, 41, 23, u"이전", 12, kRow, kPlainFaces),
      buttonStrip(297, 41, 23, u"다음", 12, kRow, kPlainFaces),
      // The download strip's buttons on its dark band.
      buttonStrip(298, 65, 30, u"중지", 13, kStripDark, {{0x4A4A4A, kWhite}, {0x3A3A3A, kWhite}, {0x5A5A5A, kAccent}},
                  0x6A6A6A),
      buttonStrip(299, 65, 30, u"다운로드", 13, kStripDark, kAccentFaces, kAccentDark),
      buttonStrip(300, 50, 30, u"취소", 13, kStripDark, {{0x4A4A4A, kWhite}, {0x3A3A3A, kWhite}, {0x5A5A5A, kAccent}},
                  0x6A6A6A),
  };
}

}  // namespace lumeno::skinart
