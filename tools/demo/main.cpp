// Shows what the system can do so far: where a program finds its folders,
// and how the command line it was given reads back as one text and as its
// slash-key-colon-value tokens.
#include <cstdio>

#include "platform/command_line.h"
#include "platform/known_folders.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  using namespace lumeno;
  std::printf("Folders\n");
  const std::pair<const char*, std::filesystem::path> folders[] = {
      {"program folder", programFolder()}, {"application data", appDataFolder()},
      {"documents", documentsFolder()},    {"configuration", configFolder()},
      {"runtime", runtimeFolder()},
  };
  for (const auto& [label, path] : folders) std::printf("  %-18s %s\n", label, path.c_str());

  std::u16string text = commandLineFromArgv(argc, argv);
  std::printf("\nCommand line\n  %s\n\nTokens\n", utf16ToUtf8(text).c_str());
  for (const auto& token : splitCommandLine(text)) std::printf("  %s\n", utf16ToUtf8(token).c_str());
  return 0;
}
