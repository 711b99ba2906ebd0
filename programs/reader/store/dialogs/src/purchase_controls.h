// Controls the purchase dialogs share: texts drawn over the background in
// the interface face at a pixel size and weight, radio buttons placed in
// the dialog units of the dialogs' 8-point templates, and Qt's texts.
#pragma once

#include <QFont>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <string_view>

namespace Qorin {

inline constexpr QRgb kRedOrange = qRgb(238, 85, 43);
inline constexpr QRgb kDarkGrey = qRgb(61, 61, 61);
inline constexpr QRgb kGrey = qRgb(102, 102, 102);

// The interface face at a pixel size and weight.
QFont PurchaseFont(int pixelSize, int weight);
// A text at `rect` (client pixels) in `colour`, transparent unless
// `whiteBackground`.
QLabel* PurchaseText(QWidget* parent, QRect rect, std::u16string_view text, int pixelSize, int weight, QRgb colour,
                     bool whiteBackground = false);
// A radio button without a text at a template's dialog-unit rectangle, on
// white; the dialogs keep the choice themselves.
QRadioButton* PurchaseRadio(QWidget* parent, int x, int y, int width, int height);

}  // namespace Qorin
