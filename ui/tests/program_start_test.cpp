// The programs' first steps: --help and --version answered with exit code
// 0 and anything else left to the program; a bare file path from the
// desktop taken as the "/file:" argument, nothing else touched.
#include "ui/program_start.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/scratch.h"

namespace lumeno::ui {
namespace {

// Checks the option scan and the desktop file rewrite by building argv arrays from strings. The
// usage text has two lines and no final newline, so the help test also covers the printing of an
// unterminated last line.
constexpr ProgramAbout kAbout{"Prog", "a test program", "Prog /file:BOOK\nProg /url:LINK"};

// The words are taken by value because argv needs writable characters that last through the call.
std::optional<int> answer(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return AnswerAboutOptions(int(argv.size()), argv.data(), kAbout);
}

TEST(ProgramStart, HelpAndVersionAreAnsweredAndNothingElse) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(answer({"Prog", "--help"}), 0);
  const std::string help = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(help.find("Prog - a test program"), std::string::npos) << help;
  EXPECT_NE(help.find("  Prog /url:LINK\n"), std::string::npos) << help;
  ::testing::internal::CaptureStdout();
  // The option is found behind another argument, not just in first place.
  EXPECT_EQ(answer({"Prog", "/file:x", "--version"}), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("Prog ") + LUMENO_VERSION_TEXT + "\n");
  // Only a whole argument equal to an option counts, so prefixes, longer words and options inside
  // another argument's value give nullopt.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"Prog"}, {"Prog", "/file:--help"}, {"Prog", "-help"}, {"Prog", "--versions"}, {"Prog", "/url:--version"}})
    EXPECT_EQ(answer(words), std::nullopt) << words.back();
}

TEST(ProgramStart, ABareFileFromTheDesktopBecomesTheFileArgument) {
  lumeno::testing::ScratchFolder scratch;
  const std::string book = (scratch.path() / "내 책.bpub").string();
  lumeno::testing::writeFile(book, "book");
  struct Case {
    std::vector<std::string> words;
    std::string expected;  // the last argument afterwards
  } cases[] = {
      {{"Reader", book}, "/file:" + book},
      {{"Reader", "/file:" + book}, "/file:" + book},
      {{"Reader", (scratch.path() / "missing.bpub").string()}, (scratch.path() / "missing.bpub").string()},
      {{"Reader", scratch.path().string()}, scratch.path().string()},
      {{"Reader", book, "/screenshot:x.png"}, "/screenshot:x.png"},
  };
  // Only a single argument naming an existing regular file is rewritten; a prefixed path, a
  // missing file, a folder and a file followed by a second argument stay as they were.
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (std::string& word : c.words) argv.push_back(word.data());
    // Declared outside the call because argv.back() may point into it when the result is compared.
    std::string storage;
    TakeFileFromDesktop(int(argv.size()), argv.data(), storage);
    EXPECT_EQ(std::string(argv.back()), c.expected);
  }
}

}  // namespace
}  // namespace lumeno::ui
