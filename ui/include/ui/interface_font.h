// The programs' interface font: Nanum Gothic, the face the dialogs and
// windows were laid out for, so Korean captions and messages never fall
// back to boxes.
#pragma once

class QApplication;
class QLabel;

namespace lumeno::ui {

inline constexpr const char* kInterfaceFontFamily = "NanumGothic";

// Makes Nanum Gothic (9 points) the application's default font.
void UseInterfaceFont(QApplication& application);

// White centred text in the interface font's heaviest weight at
// `pixelSize`, as the reader's title bar and notices draw it over their
// dark backgrounds.
void UseHeavyWhiteText(QLabel& label, int pixelSize);

}  // namespace lumeno::ui
