// The reader's settings dialogs: the text settings backgrounds (900 with
// every caption, 901 for own-format text books without the background and
// alignment captions, 902 for KPC books without the background caption),
// the image/PDF settings background (903), the close "X" (904-906), the
// push buttons in normal, pressed and hover looks (OK 907, cancel 910,
// reset 913, and the 80 x 30 step buttons from 916 to 939) and the four
// theme swatches (940 white, 941 dark grey, 942 default paper, 943 black).
// The captions sit where the dialogs place the controls they name.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kPanel = 0xFFFFFF;
constexpr uint32_t kBand = 0x3B5B8C;
constexpr uint32_t kFrame = 0x46474B;
constexpr uint32_t kTitle = 0xFFFFFF;
constexpr uint32_t kCaption = 0x333333;
constexpr uint32_t kDivider = 0xDDDDDD;
constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kPressed = 0x3B5B8C;
constexpr uint32_t kHover = 0xEEF3FA;
constexpr uint32_t kLine = 0xC8C8C8;

enum class Look { Normal, Pressed, Hover };

struct Caption {
  std::u16string text;
  int left, top, right, bottom;
};

void titled(Canvas& canvas, int width, int height, int bandBottom) {
  canvas.rect(0, 0, width, height, kPanel);
  canvas.rect(0, 0, width, bandBottom, kBand);
  canvas.label(u"설정", 12, 0, 60, bandBottom, 15, true, kTitle);
}

void captions(Canvas& canvas, const std::vector<Caption>& list) {
  for (const Caption& caption : list) {
    canvas.label(caption.text, caption.left, caption.top, caption.right, caption.bottom, 13, false, kCaption);
  }
}

// The text settings background; `themes` and `alignment` say whether those
// rows have captions.
SkinImage textBackground(int id, bool themes, bool alignment) {
  return {id, 645, 436, kPanel, [=](Canvas& canvas) {
            titled(canvas, 645, 436, 42);
            canvas.rect(322, 60, 323, 372, kDivider);
            canvas.rect(18, 96, 307, 175, kDivider);
            std::vector<Caption> list = {
                {u"설정 미리보기", 14, 68, 110, 92},  {u"글꼴", 14, 206, 58, 238},
                {u"글자 크기", 334, 74, 410, 104},    {u"글자 줄간격", 334, 114, 420, 144},
                {u"글자 크기/줄간격 강제 적용", 334, 162, 488, 187},
                {u"상/하 여백", 334, 224, 414, 254}, {u"좌/우 여백", 334, 264, 414, 294},
            };
            if (themes) list.push_back({u"배경", 14, 266, 58, 316});
            if (alignment) list.push_back({u"문단정렬", 334, 304, 402, 334});
            captions(canvas, list);
          }};
}

SkinImage pdfBackground(int id) {
  return {id, 326, 267, kPanel, [=](Canvas& canvas) {
            titled(canvas, 326, 267, 42);
            captions(canvas, {{u"화면 비율", 14, 54, 90, 78},
                              {u"페이지 넘김 시 화면 비율", 14, 124, 166, 148},
                              {u"이미지 확대 유지", 40, 152, 140, 174},
                              {u"이미지 자동 리사이즈", 40, 179, 164, 201}});
          }};
}

SkinImage closeButton(int id, Look look) {
  return {id, 16, 16, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kBand);
            if (look != Look::Normal) canvas.roundRect(0, 0, 16, 16, 3, look == Look::Pressed ? 0x22406B : 0x5474A6);
            canvas.polygon({{4, 3}, {8, 7}, {12, 3}, {13, 4}, {9, 8}, {13, 12}, {12, 13}, {8, 9}, {4, 13}, {3, 12},
                            {7, 8}, {3, 4}},
                           kTitle);
          }};
}

SkinImage button(int id, int width, std::u16string text, Look look) {
  return {id, width, 30, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPanel);
            const uint32_t face = look == Look::Pressed ? kPressed : look == Look::Hover ? kHover : kFace;
            canvas.roundRect(0, 0, width, 30, 4, look == Look::Pressed ? kPressed : kLine);
            canvas.roundRect(1, 1, width - 1, 29, 3, face);
            canvas.label(text, 1, 1, width - 1, 29, 13, look == Look::Pressed, look == Look::Pressed ? kTitle : kCaption);
          }};
}

// A theme swatch: the page colour the theme gives, with a line of "text".
SkinImage swatch(int id, uint32_t paper, uint32_t ink) {
  return {id, 50, 50, kPanel, [=](Canvas& canvas) {
            canvas.rect(0, 0, 50, 50, kLine);
            canvas.rect(1, 1, 49, 49, paper);
            canvas.label(u"가", 1, 1, 49, 49, 18, true, ink);
          }};
}

void addButton(std::vector<SkinImage>& images, int first, int width, const std::u16string& text) {
  images.push_back(button(first, width, text, Look::Normal));
  images.push_back(button(first + 1, width, text, Look::Pressed));
  images.push_back(button(first + 2, width, text, Look::Hover));
}

}  // namespace

std::vector<SkinImage> readerSettingsSkin() {
  std::vector<SkinImage> images = {
      textBackground(900, true, true),
      textBackground(901, false, false),
      textBackground(902, false, true),
      pdfBackground(903),
      closeButton(904, Look::Normal),
      closeButton(905, Look::Pressed),
      closeButton(906, Look::Hover),
      swatch(940, 0xFFFFFF, 0x000000),
      swatch(941, 0xD6D2CA, 0x000000),
      swatch(942, 0xFCFAF2, 0x000000),
      swatch(943, 0x000000, 0xFFFFFF),
  };
  addButton(images, 907, 55, u"확인");
  addButton(images, 910, 55, u"취소");
  addButton(images, 913, 65, u"초기화");
  addButton(images, 916, 80, u"-");
  addButton(images, 919, 80, u"+");
  addButton(images, 922, 80, u"좁게");
  addButton(images, 925, 80, u"넓게");
  addButton(images, 928, 80, u"작게");
  addButton(images, 931, 80, u"크게");
  addButton(images, 934, 80, u"기본");
  addButton(images, 937, 80, u"양쪽");
  return images;
}

}  // namespace lumeno::skinart
