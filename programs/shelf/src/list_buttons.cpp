// The views' owner-drawn buttons; see list_buttons.h.
#include "list_buttons.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <algorithm>

#include "shelf_skin.h"
#include "shelfapp/text_fitting.h"
#include "ui/qt_text.h"

namespace lumeno::shelfapp {

namespace {

// Paints two kinds of flat button on one shared face colour. The list button's mouse enter and
// leave handlers only record the hover state and ask for a repaint; painting then works out the
// look and picks icon and ink from it. The label button keeps one colour and takes its size from
// its text.
constexpr QColor kButtonFace(250, 250, 250);

}  // namespace

void DrawEllipsizedText(QPainter& painter, const QRect& box, const QString& text) {
  const QFontMetrics metrics(painter.font());
  const std::u16string fitted = ellipsizeText(text.toStdU16String(), box.width(), [&](std::u16string_view part) {
    return metrics.horizontalAdvance(ui::ToQString(part));
  });
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdU16String(fitted));
}

CGoListBtn::CGoListBtn(QWidget* parent) : QAbstractButton(parent), font_(ShelfFont(13, true)) {
  setFocusPolicy(Qt::NoFocus);
}

// Disabled wins over Pressed and Pressed over Hover, so a button held down under the mouse shows
// Pressed.
CGoListBtn::Look CGoListBtn::currentLook() const {
  if (!isEnabled()) return Look::Disabled;
  if (isDown()) return Look::Pressed;
  return hovering_ ? Look::Hover : Look::Normal;
}

void CGoListBtn::paintEvent(QPaintEvent*) {
  // One painter on the widget's back buffer: the three layers show at once.
  QPainter painter(this);
  painter.fillRect(rect(), kButtonFace);
  int iconX = 0;
  QColor ink = Qt::black;
  switch (currentLook()) {
    case Look::Hover:
      iconX = 22;
      ink = QColor(243, 130, 90);
      break;
    case Look::Pressed:
      iconX = 11;
      ink = QColor(209, 105, 66);
      break;
    default:
      break;
  }
  // Copies one 11 by 12 cell of the strip: x 0 is normal, 11 pressed, 22 hover. Disabled also
  // takes cell 0, with black ink.
  painter.drawPixmap(0, 0, ShelfBitmap(284), iconX, 0, 11, 12);
  // DrawEllipsizedText measures in the painter's font, so the font must be set before that call.
  painter.setFont(font_);
  painter.setPen(ink);
  DrawEllipsizedText(painter, rect().adjusted(15, 0, 0, 0), text());
}

void CGoListBtn::enterEvent(QEnterEvent*) {
  hovering_ = true;
  update();
}

void CGoListBtn::leaveEvent(QEvent*) {
  hovering_ = false;
  update();
}

// A double click counts as a second click.
void CGoListBtn::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

CLabelBtn::CLabelBtn(QWidget* parent, int pixelSize, QColor colour)
    : QAbstractButton(parent), font_(ShelfFont(pixelSize, true)), colour_(colour) {
  setFocusPolicy(Qt::NoFocus);
}

QSize CLabelBtn::sizeHint() const {
  const QFontMetrics metrics(font_);
  const QStringList lines = text().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line) + 2);
  return QSize(width, int(lines.size()) * metrics.lineSpacing());
}

void CLabelBtn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kButtonFace);
  painter.setFont(font_);
  painter.setPen(colour_);
  // Without Qt::TextSingleLine the newlines break the text, matching the split in sizeHint.
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text());
}

}  // namespace lumeno::shelfapp
