// Shows what the system can do so far: where a program finds its folders
// and keeps its settings, whether the shelf's window is there to receive a
// command line, and how the command line it was given reads back as one text
// and as its slash-key-colon-value tokens.  It only reads; nothing is written.
#include <cstdio>

#include "platform/command_line.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window_messages.h"

int main(int argc, char** argv) {
  using namespace lumeno;
  std::printf("Folders\n");
  const std::pair<const char*, std::filesystem::path> folders[] = {
      {"program folder", programFolder()}, {"application data", appDataFolder()}, {"documents", documentsFolder()},
      {"configuration", configFolder()},   {"runtime", runtimeFolder()},
  };
  for (const auto& [label, path] : folders) std::printf("  %-18s %s\n", label, path.c_str());

  std::printf("\nSettings\n");
  const std::pair<const char*, std::filesystem::path> stores[] = {
      {"registry (user)", configFolder() / "Lumeno/registry/registry.txt"},
      {"registry (machine)", machineFolder() / "registry/registry.txt"},
      {"named locks", runtimeFolder() / "lumeno-locks"},
      {"shelf window", windowSocketPath(u"Vantiro 내서재")},
  };
  for (const auto& [label, path] : stores) std::printf("  %-18s %s\n", label, path.c_str());
  auto bookFolder = readRegistryString(RegistryRoot::CurrentUser, u"SOFTWARE\\Lumeno\\VantiroShelf", u"bookFolder");
  std::printf("  %-18s %s\n", "bookFolder", bookFolder ? utf16ToUtf8(*bookFolder).c_str() : "(not set)");
  std::printf("  %-18s %s\n", "shelf running", windowExists(u"Vantiro 내서재") ? "yes" : "no");

  std::u16string text = commandLineFromArgv(argc, argv);
  std::printf("\nCommand line\n  %s\n\nTokens\n", utf16ToUtf8(text).c_str());
  for (const auto& token : splitCommandLine(text)) std::printf("  %s\n", utf16ToUtf8(token).c_str());
  return 0;
}
