// The reader dialogs' shared art; see reader_dialog_art.h.
#include "reader_dialog_art.h"

namespace lumeno::skinart {

namespace {
constexpr uint32_t kFace = 0xFFFFFF;
constexpr uint32_t kHover = 0xEEF3FA;
// Shared with the title band, so a pressed button's white caption stands out as the title does.
constexpr uint32_t kSelected = kDialogBand;
}  // namespace

// The lambda copies its captures because skin-art draws only after every table has returned.
// Filling the whole picture with the frame colour and then an inset panel leaves a one-pixel
// outline.
SkinImage dialogBackground(int id, int width, int height, std::u16string title) {
  return {id, width, height, kDialogPanel, [=](Canvas& canvas) {
            canvas.rect(0, 0, width, height, kDialogFrame);
            canvas.rect(1, 1, width - 1, height - 1, kDialogPanel);
            canvas.rect(1, 1, width - 1, 46, kDialogBand);
            canvas.label(title, 16, 1, width - 40, 46, 15, true, kDialogTitle);
          }};
}

SkinImage dialogButton(int id, int width, int height, std::u16string text, DialogLook look) {
  return {id, width, height, kDialogTransparent, [=](Canvas& canvas) {
            canvas.setKeyEdge(kDialogTransparent, kDialogPanel);
            const bool pressed = look == DialogLook::Pressed;
            const uint32_t face = pressed ? kSelected : look == DialogLook::Hover ? kHover : kFace;
            // When pressed, outline and face share one colour, so the border disappears; otherwise
            // a one-pixel grey line remains around the face.
            canvas.roundRect(0, 0, width, height, 4, pressed ? kSelected : kDialogLine);
            canvas.roundRect(1, 1, width - 1, height - 1, 3, face);
            canvas.label(text, 1, 1, width - 1, height - 1, 12, pressed, pressed ? kDialogTitle : kDialogText);
          }};
}

// The identifiers come in the order normal, pressed, hover and need not be consecutive: the
// book-details button passes 209, 210, 235.
void addDialogButton(std::vector<SkinImage>& images, int normal, int pressed, int hover, int width, int height,
                     const std::u16string& text) {
  images.push_back(dialogButton(normal, width, height, text, DialogLook::Normal));
  images.push_back(dialogButton(pressed, width, height, text, DialogLook::Pressed));
  images.push_back(dialogButton(hover, width, height, text, DialogLook::Hover));
}

}  // namespace lumeno::skinart
