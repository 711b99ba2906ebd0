// What every program does first on the desktop: answers --help and
// --version on the standard output without opening a window, and puts
// Qt's own texts (standard buttons, file dialogs) into Korean.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class QCoreApplication;

namespace lumeno::ui {

struct ProgramAbout {
  std::string_view name;     // the program file's name
  std::string_view summary;  // one line: what it is
  std::string_view usage;    // the command lines it takes, one per line
};

// With --help or --version anywhere on the command line: prints the answer
// and gives the exit code (0); nothing for every other command line.
std::optional<int> AnswerAboutOptions(int argc, char** argv, const ProgramAbout& about);

// A file the desktop opens with the program (a file manager's double click,
// xdg-open) arrives as its bare path, which the program's own command line
// writes "/file:PATH": with one argument naming an existing file, that
// argument is made the "/file:" form, kept in `storage`.
void TakeFileFromDesktop(int argc, char** argv, std::string& storage);

// Installs Qt's Korean translations (the system's qtbase catalogue) on the
// application; a system without them keeps Qt's English texts.
void UseKoreanQtTexts(QCoreApplication& application);

}  // namespace lumeno::ui
