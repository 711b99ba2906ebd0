// The reader's purchase dialogs: the service choice's background (4001),
// the payment's without and with the password section (4002, 4003), the
// password check's (4004), and their buttons: close 4010-4012, 확인
// 4013-4015, 취소 4016-4018, 결제 4019-4021, 상세페이지 4022-4024 (normal,
// pressed, hover).  The backgrounds carry the fixed words around the texts
// the dialogs write; magenta is transparent.
#include "skin_canvas.h"

namespace lumeno::skinart {
namespace {

constexpr uint32_t kTransparent = 0xFF00FF;
constexpr uint32_t kPanel = 0xFFFFFF;
constexpr uint32_t kBand = 0xEE552B;
constexpr uint32_t kFrame = 0xB8A9A2;
constexpr uint32_t kTitle = 0xFFFFFF;
constexpr uint32_t kSection = 0xF6F3F1;
constexpr uint32_t kLine = 0xDDD5D0;
constexpr uint32_t kText = 0x3D3D3D;
constexpr uint32_t kSoftText = 0x666666;
constexpr uint32_t kHover = 0xFFF1EC;
constexpr uint32_t kPressed = 0xC7431F;

// Pressed stands before Hover, the order in which addButton numbers its three images.
enum class Look { Normal, Pressed, Hover };

// Paints from the outside in: the frame colour survives only as a one-pixel border, and the band
// fills rows 1 to 45. The title's box ends at x 200 whatever the width.
void frame(Canvas& canvas, int width, int height, const std::u16string& title) {
  canvas.rect(0, 0, width, height, kFrame);
  canvas.rect(1, 1, width - 1, height - 1, kPanel);
  canvas.rect(1, 1, width - 1, 46, kBand);
  canvas.label(title, 16, 1, 200, 46, 15, true, kTitle);
}

// A grey section heading with a rule under it.
void heading(Canvas& canvas, const std::u16string& text, int top, int width) {
  // A heading takes 23 rows: with top 130 the grey fill covers rows 130 to 151 and the rule is row
  // 152.
  canvas.rect(18, top, width - 18, top + 22, kSection);
  canvas.label(text, 18, top, 100, top + 22, 12, true, kText);
  canvas.rect(18, top + 22, width - 18, top + 23, kLine);
}

void rule(Canvas& canvas, int top, int width) { canvas.rect(18, top, width - 18, top + 1, kLine); }

SkinImage freeTicketBackground() {
  // The lambda captures nothing, so the size given to frame() repeats the image's own 366 x 457
  // and must change with it.
  return {4001, 366, 457, kPanel, [](Canvas& canvas) {
            frame(canvas, 366, 457, u"이용 방법 선택");
            // The gap from x 92 to 200, between this label and the next, stays blank for text the
            // dialog writes.
            canvas.label(u"아이디 :", 25, 70, 92, 88, 12, false, kSoftText);
            canvas.label(u"님,", 200, 70, 222, 88, 12, false, kSoftText);
            canvas.label(u"권을 어떻게 보시겠습니까?", 104, 88, 260, 106, 12, false, kText);
            heading(canvas, u"상품 정보", 130, 366);
            rule(canvas, 195, 366);
            heading(canvas, u"이용 방법", 215, 366);
            // With the heading's own rule at row 237 and the closing one at 345, these three
            // divide the area into four rows for the choices.
            for (int top : {266, 291, 316}) rule(canvas, top, 366);
            rule(canvas, 345, 366);
            canvas.label(u"이용 방법을 고른 뒤 확인을 눌러 주세요.", 18, 355, 348, 385, 12, false, kSoftText);
          }};
}

// Both payment dialogs share everything down to the rule at row 408. The password section reaches
// row 600, so it needs the taller picture: 672 rows against 538 without it.
SkinImage payBackground(int id, int height, bool password) {
  return {id, 366, height, kPanel, [=](Canvas& canvas) {
            frame(canvas, 366, height, u"결제");
            canvas.label(u"아이디 :", 25, 70, 88, 88, 12, false, kSoftText);
            heading(canvas, u"상품 정보", 130, 366);
            canvas.label(u"북캐시", 42, 304, 92, 324, 12, false, kText);
            canvas.label(u"적립금", 42, 330, 92, 350, 12, false, kText);
            rule(canvas, 196, 366);
            canvas.label(u"쿠폰", 18, 207, 60, 229, 12, true, kText);
            canvas.label(u"보유 쿠폰", 196, 207, 256, 229, 12, false, kSoftText);
            heading(canvas, u"결제 수단", 275, 366);
            rule(canvas, 355, 366);
            canvas.label(u"결제 금액", 18, 376, 100, 398, 13, true, kText);
            rule(canvas, 408, 366);
            if (password) {
              canvas.label(u"결제 비밀번호를 여기에 입력합니다", 18, 418, 330, 440, 12, false, kText);
              // The entry field's outline: a 313 x 23 box whose inside, 311 x 21, is painted back
              // to the panel colour, leaving a one-pixel line.
              canvas.rect(27, 458, 340, 481, kLine);
              canvas.rect(28, 459, 339, 480, kPanel);
              canvas.label(u"비밀번호는 결제할 때 한 번 더 확인합니다.", 18, 490, 348, 512, 11, false, kSoftText);
              rule(canvas, 600, 366);
            }
          }};
}

SkinImage passwordBackground() {
  return {4004, 306, 245, kPanel, [](Canvas& canvas) {
            frame(canvas, 306, 245, u"비밀번호 확인");
            canvas.label(u"결제 비밀번호를 입력해 주세요.", 20, 70, 286, 96, 13, true, kText);
            canvas.label(u"확인을 누르면 스토어가 비밀번호를 확인합니다.", 10, 100, 296, 122, 11, false, kSoftText);
            // Outlined like the payment dialog's field, here 255 x 29 around a 253 x 27 inside.
            canvas.rect(26, 142, 281, 171, kLine);
            canvas.rect(27, 143, 280, 170, kPanel);
          }};
}

// A strong button is filled with the band's orange under a bold white caption; a plain one is
// white with a grey outline. The look changes only the face, never the outline or the caption's
// colour.
SkinImage button(int id, int width, int height, std::u16string text, Look look, bool strong) {
  return {id, width, height, kTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kTransparent, kPanel);
            const uint32_t edge = strong ? kBand : kLine;
            uint32_t face = strong ? kBand : kPanel;
            // A plain pressed face equals its outline colour, so the border merges into it; a
            // strong one darkens inside an orange border.
            if (look == Look::Pressed) face = strong ? kPressed : kLine;
            if (look == Look::Hover) face = strong ? 0xF26B45 : kHover;
            canvas.roundRect(0, 0, width, height, 4, edge);
            canvas.roundRect(1, 1, width - 1, height - 1, 3, face);
            // Buttons under 20 pixels high take the smaller lettering: the 14-pixel 상세페이지 button
            // gets 11, the 30-pixel ones 13.
            canvas.label(text, 1, 1, width - 1, height - 1, height < 20 ? 11 : 13, strong,
                         strong ? kTitle : kText);
          }};
}

SkinImage closeButton(int id, Look look) {
  return {id, 16, 16, kTransparent, [=](Canvas& canvas) {
            // This button sits on the title band, not on the white panel, so the key colour is
            // paired with the band's colour here.
            canvas.setKeyEdge(kTransparent, kBand);
            // The normal look paints no tile, so everything around the cross keeps the transparent
            // key colour and the band shows through.
            if (look != Look::Normal) canvas.roundRect(0, 0, 16, 16, 3, look == Look::Pressed ? kPressed : 0xF26B45);
            canvas.polygon({{4, 3}, {8, 7}, {12, 3}, {13, 4}, {9, 8}, {13, 12}, {12, 13}, {8, 9}, {4, 13}, {3, 12},
                            {7, 8}, {3, 4}},
                           kTitle);
          }};
}

// Takes three consecutive identifiers starting at `first`: 4013 gives 4013 normal, 4014 pressed
// and 4015 hover. Callers must therefore step by at least three, since skin-art stops with status
// 1 when an identifier repeats within the reader's tables.
void addButton(std::vector<SkinImage>& images, int first, int width, int height, const std::u16string& text,
               bool strong) {
  images.push_back(button(first, width, height, text, Look::Normal, strong));
  images.push_back(button(first + 1, width, height, text, Look::Pressed, strong));
  images.push_back(button(first + 2, width, height, text, Look::Hover, strong));
}

}  // namespace

std::vector<SkinImage> readerPurchaseSkin() {
  std::vector<SkinImage> images = {
      freeTicketBackground(),
      payBackground(4002, 538, false),
      payBackground(4003, 672, true),
      passwordBackground(),
      closeButton(4010, Look::Normal),
      closeButton(4011, Look::Pressed),
      closeButton(4012, Look::Hover),
  };
  // 확인 and 결제, which carry the dialog forward, are the strong buttons; 취소 and 상세페이지 stay plain.
  addButton(images, 4013, 55, 30, u"확인", true);
  addButton(images, 4016, 55, 30, u"취소", false);
  addButton(images, 4019, 55, 30, u"결제", true);
  addButton(images, 4022, 66, 14, u"상세페이지", false);
  return images;
}

}  // namespace lumeno::skinart
