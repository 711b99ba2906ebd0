// The interface font (interface_font.h).
#include "ui/interface_font.h"

#include <QApplication>
#include <QFont>

namespace lumeno::ui {

void UseInterfaceFont(QApplication& application) {
  QFont font(kInterfaceFontFamily, 9);
  font.setStyleHint(QFont::SansSerif);
  application.setFont(font);
}

}  // namespace lumeno::ui
