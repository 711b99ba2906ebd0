// The purchase dialogs' shared controls; see purchase_controls.h.
#include "purchase_controls.h"

#include "ui/interface_font.h"
#include "ui/qt_text.h"

namespace Qorin {
namespace {

using lumeno::ui::ToQString;

// The templates' 8-point face: 4 horizontal units are 6 pixels, 8
// vertical units 13.
int unitsToX(int units) { return units * 6 / 4; }
// Multiplying before dividing keeps the fraction until the last step, which then truncates: 5
// units give 65 / 8 = 8 pixels, while 5 / 8 * 13 would give 0.
int unitsToY(int units) { return units * 13 / 8; }

}  // namespace

QFont PurchaseFont(int pixelSize, int weight) {
  QFont font(lumeno::ui::kInterfaceFontFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Weight(weight));
  return font;
}

QLabel* PurchaseText(QWidget* parent, QRect rect, std::u16string_view text, int pixelSize, int weight, QRgb colour,
                     bool whiteBackground) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setGeometry(rect);
  label->setFont(PurchaseFont(pixelSize, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(colour));
  if (whiteBackground) palette.setColor(QPalette::Window, Qt::white);
  label->setPalette(palette);
  // Qt paints a label's Window colour only when auto-fill is on, so the white set above shows only
  // through this flag.
  label->setAutoFillBackground(whiteBackground);
  return label;
}

QRadioButton* PurchaseRadio(QWidget* parent, int x, int y, int width, int height) {
  auto* radio = new QRadioButton(parent);
  radio->setGeometry(unitsToX(x), unitsToY(y), unitsToX(width), unitsToY(height));
  // Qt's radio buttons with one parent normally uncheck each other. With that off, the dialog that
  // owns them must clear the previous choice itself.
  radio->setAutoExclusive(false);
  QPalette palette = radio->palette();
  palette.setColor(QPalette::Window, Qt::white);
  radio->setPalette(palette);
  radio->setAutoFillBackground(true);
  return radio;
}

}  // namespace Qorin
