// The programs' common first steps (program_start.h).
#include "ui/program_start.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <filesystem>
#include <string>

#ifndef LUMENO_VERSION_TEXT
#error "LUMENO_VERSION_TEXT is set by the build"
#endif

namespace lumeno::ui {

// Gives a program its first steps, each usable without the others. The option scan goes left to
// right and the first --version or --help decides; it prints to stdout and returns exit code 0,
// while an empty result tells the caller to carry on. The other two rewrite a lone file path in
// argv and load Qt's own Korean texts.
std::optional<int> AnswerAboutOptions(int argc, char** argv, const ProgramAbout& about) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--version") {
      std::printf("%.*s %s\n", int(about.name.size()), about.name.data(), LUMENO_VERSION_TEXT);
      return 0;
    }
    if (argument == "--help") {
      std::printf("%.*s - %.*s\n\nUsage:\n", int(about.name.size()), about.name.data(), int(about.summary.size()),
                  about.summary.data());
      std::string_view rest = about.usage;
      // Each usage line is indented by two spaces. The last may lack a newline: find then gives
      // npos, substr takes all that is left, and the loop ends.
      while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        std::printf("  %.*s\n", int(line.size()), line.data());
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      }
      std::printf("  %.*s --help | --version\n\nSee %.*s(1).\n", int(about.name.size()), about.name.data(),
                  int(about.name.size()), about.name.data());
      return 0;
    }
  }
  return std::nullopt;
}

void TakeFileFromDesktop(int argc, char** argv, std::string& storage) {
  if (argc != 2) return;
  std::error_code error;
  // With the error_code overload, a path that cannot be examined counts as no file instead of
  // throwing.
  if (!std::filesystem::is_regular_file(argv[1], error)) return;
  storage = std::string("/file:") + argv[1];
  // argv[1] now points into storage, so the caller must keep that string alive and unchanged while
  // argv is in use.
  argv[1] = storage.data();
}

void UseKoreanQtTexts(QCoreApplication& application) {
  // The catalogue lives as long as the application it translates for.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace lumeno::ui
