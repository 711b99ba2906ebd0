// The programs' interface font: Nanum Gothic, the face the dialogs and
// windows were laid out for, so Korean captions and messages never fall
// back to boxes.
#pragma once

class QApplication;

namespace lumeno::ui {

inline constexpr const char* kInterfaceFontFamily = "NanumGothic";

// Makes Nanum Gothic (9 points) the application's default font.
void UseInterfaceFont(QApplication& application);

}  // namespace lumeno::ui
