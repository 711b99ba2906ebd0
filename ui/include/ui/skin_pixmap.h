// The programs' skin bitmaps: PNGs the skin-art generator draws at build
// time into "skin/<program>/<resource id>.png" of the program folder.  A
// program loads them by resource id; bitmaps drawn with a key colour (the
// skinned buttons' magenta) get that colour made transparent once, when
// loaded, so painting them needs no masking.
#pragma once

#include <QImage>
#include <QPixmap>
#include <optional>
#include <string_view>

namespace lumeno::ui {

// The transparent key colour of the skinned buttons.
inline constexpr QRgb kSkinKeyColour = 0xFF00FF;

// `image` with every pixel of `key` (alpha ignored) made fully transparent.
QImage MakeColourTransparent(QImage image, QRgb key);

// The bitmap `id` of `program`'s skin, with `key` transparent when given; a
// null pixmap when the file is missing.  Loaded once and kept for the run
// (window thread only).
const QPixmap& SkinPixmap(std::string_view program, int id, std::optional<QRgb> key = std::nullopt);

}  // namespace lumeno::ui
