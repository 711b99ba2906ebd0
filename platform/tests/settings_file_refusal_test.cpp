// Settings files that are not plain files of a sane size: the registry's
// file and an ini file as a FIFO (which would block a reader for ever), a
// link to /dev/zero (which never ends), a link to another file (whose text
// must neither be read nor changed), a folder, and a file over the size
// limit.  Each is refused at once, named on the standard error, and left as
// it is by writers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/registry.h"
#include "testing/scratch.h"
#include "testing/state_wait.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;

enum class Kind { Fifo, LinkToZero, LinkToFile, Folder, Oversized };

const std::string kLinkTargetText = "[Updater]\nServer=linked\n";

fs::path linkTargetOf(const fs::path& path) { return path.parent_path() / "target.txt"; }

void make(Kind kind, const fs::path& path) {
  fs::create_directories(path.parent_path());
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      break;
    case Kind::LinkToZero:
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::LinkToFile:
      testing::writeFile(linkTargetOf(path), kLinkTargetText);
      fs::create_symlink(linkTargetOf(path), path);
      break;
    case Kind::Folder:
      fs::create_directory(path);
      break;
    case Kind::Oversized: {
      std::ofstream out(path, std::ios::binary);
      const std::string line = "; a comment line that is long enough to add up quickly to the limit ....\n";
      for (size_t written = 0; written <= (17u << 20); written += line.size()) out << line;
      break;
    }
  }
}

// Runs `read` and fails (releasing a reader blocked on the FIFO) when it
// has not returned after a generous wait.
template <typename Read>
auto returnsAtOnce(const fs::path& path, Read read) {
  auto answer = std::async(std::launch::async, read);
  if (answer.wait_for(lumeno::testing::kStateWaitLimit) != std::future_status::ready) {
    ADD_FAILURE() << "the read of " << path << " blocks";
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  return answer.get();
}

TEST(SettingsFileRefusal, FilesThatAreNotPlainAndSaneAreRefusedAtOnce) {
  struct Case {
    Kind kind;
    const char* what;
  };
  const Case cases[] = {{Kind::Fifo, "FIFO"},
                        {Kind::LinkToZero, "link to /dev/zero"},
                        {Kind::LinkToFile, "link to a settings file"},
                        {Kind::Folder, "folder"},
                        {Kind::Oversized, "oversized file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TemporaryHome home;
    const fs::path registryFile = configFolder() / "Lumeno" / "registry" / "registry.txt";
    make(c.kind, registryFile);
    ::testing::internal::CaptureStderr();
    const auto value = returnsAtOnce(
        registryFile, [] { return readRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno", u"AutoRun"); });
    EXPECT_FALSE(value);
    EXPECT_FALSE(
        writeRegistryValue(RegistryRoot::CurrentUser, u"Software\\Lumeno", u"AutoRun", RegistryValue::dword(1)));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(registryFile.string()), std::string::npos) << said;
    EXPECT_EQ(said.find(registryFile.string()), said.rfind(registryFile.string())) << "named once: " << said;

    const fs::path ini = home.path() / "settings" / "setinfo.ini";
    make(c.kind, ini);
    ::testing::internal::CaptureStderr();
    const std::u16string text =
        returnsAtOnce(ini, [&] { return getPrivateProfileString(u"Updater", u"Server", u"none", ini); });
    EXPECT_EQ(text, u"none");
    EXPECT_FALSE(writePrivateProfileString(u"Updater", u"Server", u"x", ini));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(ini.string()), std::string::npos);

    if (c.kind == Kind::LinkToFile) {
      for (const fs::path& link : {registryFile, ini}) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(testing::readFile(linkTargetOf(link)), kLinkTargetText) << link;
      }
    }
  }
}

}  // namespace
}  // namespace lumeno
