// The interface font (interface_font.h).
#include "ui/interface_font.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

namespace lumeno::ui {

void UseInterfaceFont(QApplication& application) {
  QFont font(kInterfaceFontFamily, 9);
  font.setStyleHint(QFont::SansSerif);
  application.setFont(font);
}

void UseHeavyWhiteText(QLabel& label, int pixelSize) {
  QFont font(kInterfaceFontFamily);
  font.setPixelSize(pixelSize);
  font.setWeight(QFont::Black);
  label.setFont(font);
  label.setAlignment(Qt::AlignCenter);
  // White through the palette (a label draws no background of its own): a
  // style sheet would bring in Qt's whole style-sheet machinery for one
  // colour.
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label.setPalette(palette);
}

}  // namespace lumeno::ui
