// Every binary the build makes carries the project's version as a note that
// the update reads back: a shared library the tests load and the test
// program itself show the version given in the top-level build file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "parvoupdate/parvo_update.h"
#include "update/version_numbers.h"

namespace lumeno::update {
namespace {

std::filesystem::path loadedFileOf(const void* symbol) {
  Dl_info info{};
  if (dladdr(symbol, &info) == 0 || !info.dli_fname) return {};
  return info.dli_fname;
}

TEST(VersionNote, BuiltBinariesCarryTheProjectVersion) {
  const VersionNumbers project = parseVersionNumbers(u"" LUMENO_PROJECT_VERSION);
  const std::filesystem::path library = loadedFileOf(reinterpret_cast<const void*>(&ParvoUpdate_new));
  ASSERT_EQ(library.filename(), "libParvoUpdate.so");
  for (const auto& binary : {library, std::filesystem::path("/proc/self/exe")}) {
    auto stamped = readStampedVersion(binary);
    ASSERT_TRUE(stamped.has_value()) << binary;
    EXPECT_EQ(formatVersion(*stamped), formatVersion(project)) << binary;
  }
}

}  // namespace
}  // namespace lumeno::update
