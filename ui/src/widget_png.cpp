// Window screenshots (widget_png.h).
#include "ui/widget_png.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace lumeno::ui {

bool SaveWidgetPng(QWidget& widget, const QString& path) { return widget.grab().save(path, "PNG"); }

}  // namespace lumeno::ui
