// A stand-in for the programs the launcher starts (Lumeno, Fetchery, Sonaro,
// VantiroShelf) in its tests: it records how it was started into
// "<program folder>/started-<its name>.txt": the working folder on the
// first line, then one argument per line, and, last, "instance free" or
// "instance held" for the audio-book player's single-instance lock.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sync.h"

int main(int argc, char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return 1;
  std::ofstream record(self.parent_path() / ("started-" + self.filename().string() + ".txt.part"));
  record << std::filesystem::current_path(error).string() << "\n";
  for (int index = 1; index < argc; ++index) record << argv[index] << "\n";
  const bool free = lumeno::SingleInstance::acquire(u"Global\\Vantiro Sonaro") != nullptr;
  record << (free ? "instance free" : "instance held") << "\n";
  record.close();
  // Whole or not at all, for the test that waits for it.
  std::filesystem::rename(self.parent_path() / ("started-" + self.filename().string() + ".txt.part"),
                          self.parent_path() / ("started-" + self.filename().string() + ".txt"), error);
  return 0;
}
