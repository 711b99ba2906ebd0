// The reader's notice panel; see toast_panel.h.
#include "ui/toast_panel.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/interface_font.h"

namespace lumeno::ui {

ToastPanel::ToastPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  label_ = new QLabel(this);
  // "돋움" at 14 pixels, heaviest weight; Nanum Gothic stands in for it.
  UseHeavyWhiteText(*label_, 14);
}

void ToastPanel::SetText(const QString& text) { label_->setText(text); }

QString ToastPanel::Text() const { return label_->text(); }

void ToastPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
  // Opacity 200 of 255 over what lies beneath.
  painter.fillPath(shape, QColor(92, 92, 104, 200));
  painter.setPen(QColor(58, 58, 82, 200));
  painter.drawPath(shape);
}

void ToastPanel::resizeEvent(QResizeEvent*) { label_->setGeometry(rect()); }

}  // namespace lumeno::ui
