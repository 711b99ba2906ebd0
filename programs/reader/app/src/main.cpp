// The reader program, Lumeno.
#include "reader_app/lumeno_app.h"
#include "ui/program_start.h"

// Answers a command line that only asks about the program and exits with that result; otherwise
// takes the desktop's file, then runs the reader.
int main(int argc, char** argv) {
  if (const auto answered = lumeno::ui::AnswerAboutOptions(
          argc, argv,
          {"Lumeno", "the e-book reader",
           "Lumeno /file:BOOK\nLumeno /open:URL /burl:URL\nLumeno /file:BOOK /screenshot:FILE.png"}))
    return *answered;
  std::string desktopFile;
  lumeno::ui::TakeFileFromDesktop(argc, argv, desktopFile);
  return Qorin::CLumenoApp().Run(argc, argv);
}
