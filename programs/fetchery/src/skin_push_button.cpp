// The skinned push button; see skin_push_button.h.
#include "skin_push_button.h"

#include <qdrawutil.h>
#include <QPainter>

#include "fetchery_skin.h"

namespace lumeno::fetchery {

namespace {

// No alpha byte is set here: QColor ignores the alpha of a QRgb, so these still paint opaque.
constexpr QRgb kCaption = 0x2B5C9E;
constexpr QRgb kPressedCaption = 0xFFFFFF;
constexpr QRgb kDisabledCaption = 0x9AA0A8;

}  // namespace

SkinPushButton::SkinPushButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
  setText(caption);
  setCursor(Qt::PointingHandCursor);
}

// Disabled is tested first, so it wins over pressed; the rectangle is in the skin bitmap's
// coordinates.
QRect SkinPushButton::shownFace() const {
  if (!isEnabled()) return kSkinButtonDisabled;
  return isDown() ? kSkinButtonPressed : kSkinButton;
}

void SkinPushButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect face = shownFace();
  const QPixmap& skin = FetcherySkin();
  // With a null skin the caption is still drawn, just without a face.
  if (!skin.isNull()) {
    const QMargins corners(kSkinButtonCorner, kSkinButtonCorner, kSkinButtonCorner, kSkinButtonCorner);
    // This overload stretches the whole pixmap it is given, so the face is cut out first.
    qDrawBorderPixmap(&painter, rect(), corners, skin.copy(face));
  }
  // Tests the states in the same order as shownFace(), so caption colour and face agree.
  painter.setPen(QColor(!isEnabled() ? kDisabledCaption : isDown() ? kPressedCaption : kCaption));
  painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace lumeno::fetchery
