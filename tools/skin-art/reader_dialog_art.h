// The look the reader's small dialogs share in the skin-art tables (the
// note dialogs, the contents and search dialogs): a white panel with a
// coloured title band, and labelled buttons in a normal, pressed (also the
// selected look) and hover form.
#pragma once

#include <string>
#include <vector>

#include "skin_canvas.h"

namespace lumeno::skinart {

inline constexpr uint32_t kDialogTransparent = 0xFF00FF;
inline constexpr uint32_t kDialogPanel = 0xFFFFFF;
inline constexpr uint32_t kDialogBand = 0x3B5B8C;
inline constexpr uint32_t kDialogFrame = 0x9AA7B8;
inline constexpr uint32_t kDialogTitle = 0xFFFFFF;
inline constexpr uint32_t kDialogLine = 0xC8C8C8;
inline constexpr uint32_t kDialogText = 0x333333;

enum class DialogLook { Normal, Pressed, Hover };

// A dialog background: white panel, framed, with the title band (46
// pixels) carrying `title`.
SkinImage dialogBackground(int id, int width, int height, std::u16string title);

// A labelled button standing on the white panel.
SkinImage dialogButton(int id, int width, int height, std::u16string text, DialogLook look);

// The three looks of a button.
void addDialogButton(std::vector<SkinImage>& images, int normal, int pressed, int hover, int width, int height,
                     const std::u16string& text);

}  // namespace lumeno::skinart
