// Reads arbitrary bytes as an ini file, then writes one key into it: reading
// must never crash, and a write that succeeded must read back.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/lumeno-ini-fuzz-XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  const std::filesystem::path file = folder / "fuzz.ini";
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));

  for (const auto& section : lumeno::getPrivateProfileSectionNames(file)) {
    for (const auto& key : lumeno::getPrivateProfileKeyNames(section, file)) {
      lumeno::getPrivateProfileString(section, key, u"", file);
      lumeno::getPrivateProfileInt(section, key, 0, file);
    }
  }
  if (lumeno::writePrivateProfileString(u"Updater", u"AutoRun", u"1", file) &&
      lumeno::getPrivateProfileInt(u"Updater", u"AutoRun", 7, file) != 1)
    std::abort();
  return 0;
}
