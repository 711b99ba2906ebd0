// The reader's toast; see alert_dlg.h.
#include "reader_app/alert_dlg.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "reader_app/lumeno_dlg.h"
#include "ui/interface_font.h"

namespace Qorin {

CAlertDlg::CAlertDlg(CLumenoDlg& main) : QWidget(&main), main_(main) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  resize(380, 50);
  label_ = new QLabel(this);
  // "돋움" at 14 pixels, heaviest weight; Nanum Gothic stands in for it.
  QFont font(lumeno::ui::kInterfaceFontFamily);
  font.setPixelSize(14);
  font.setWeight(QFont::Black);
  label_->setFont(font);
  label_->setAlignment(Qt::AlignCenter);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label_->setPalette(palette);
  label_->setGeometry(0, 17, 380, 15);
  installEventFilter(this);
  hide();
}

void CAlertDlg::SetMainSize(int width, int height) {
  mainWidth_ = width;
  mainHeight_ = height;
}

void CAlertDlg::SetText(const std::u16string& text) { text_ = text; }

QString CAlertDlg::Text() const { return label_->text(); }

void CAlertDlg::PlaceAndShowText() {
  setGeometry(mainWidth_ / 2 - 190, mainHeight_ - 80, 380, 50);
  label_->setText(QString::fromStdU16String(text_));
  raise();
}

void CAlertDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
  // Opacity 200 of 255 over the page.
  painter.fillPath(shape, QColor(92, 92, 104, 200));
  painter.setPen(QColor(58, 58, 82, 200));
  painter.drawPath(shape);
}

bool CAlertDlg::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) return main_.HandleReaderKey(event);
  return false;
}

}  // namespace Qorin
