// The one conversion from the libraries' UTF-16 text to Qt's strings; the
// other way is Qt's own QString::toStdU16String.
#pragma once

#include <QString>

#include <string_view>

namespace lumeno::ui {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace lumeno::ui
