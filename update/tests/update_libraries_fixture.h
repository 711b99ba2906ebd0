// The update libraries' test fixture: a store simulator serving an update
// set over HTTPS, and a temporary program folder the libraries install into
// (the update settings point at the simulator).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/ini_file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "testing/scratch.h"
#include "testing/store_simulator.h"
#include "update/testing/stamped_file.h"
#include "update/testing/update_fixture.h"

namespace lumeno::update {

using lumeno::testing::readFile;
using lumeno::testing::writeFile;
using testing::FixtureFile;

inline const VersionNumbers kOld{{1, 0, 0, 2}};
inline const VersionNumbers kNew{{1, 0, 0, 3}};
inline const std::string kBadMd5 = "0123456789abcdef0123456789abcdef";

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name(name) {
    if (const char* old = std::getenv(name)) saved = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (saved) {
      setenv(name, saved->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  const char* name;
  std::optional<std::string> saved;
};

class UpdateLibraries : public ::testing::Test {
 protected:
  UpdateLibraries() : program(scratch.path() / "program"), fixtures(scratch.path() / "fixtures") {
    std::filesystem::create_directories(program);
    // A program folder holds the network library, loaded there with the
    // first transfer: the build's own, from the build's program folder.
    const std::filesystem::path network =
        std::filesystem::path(std::getenv("LUMENO_PROGRAM_FOLDER")) / "libLumenoCurl.so";
    std::filesystem::create_symlink(network, program / network.filename());
  }

  // Serves `files` and points the update settings at the simulator.
  void serve(const std::vector<FixtureFile>& files, std::u16string hostPrefix = u"") {
    testing::writeUpdateFixture(fixtures, files, testing::testSigningKey());
    serveFolder(fixtures, hostPrefix);
  }
  // Serves a fixture library as it is.
  void serveFolder(const std::filesystem::path& folder, std::u16string hostPrefix = u"") {
    lumeno::testing::StoreSimulatorOptions options;
    options.fixtures = folder;
    options.tls = true;
    simulator = std::make_unique<lumeno::testing::StoreSimulatorProcess>(options);
    // Set only now: the simulator is found in the build's program folder.
    programVariable = std::make_unique<ScopedVariable>("LUMENO_PROGRAM_FOLDER", program.string());
    trust = std::make_unique<ScopedVariable>("LUMENO_CA_FILE", simulator->certificateFile().string());
    auto settings = home.path() / ".local/share/Lumeno/setinfo.ini";
    std::filesystem::create_directories(settings.parent_path());
    ASSERT_TRUE(
        writePrivateProfileString(u"Updater", u"Server", hostPrefix + utf8ToUtf16(simulator->host()), settings));
    ASSERT_TRUE(writePrivateProfileString(u"Updater", u"PublicKey", utf8ToUtf16(testing::testPublicKey()), settings));
  }

  void install(const std::string& name, std::optional<VersionNumbers> version, const std::string& payload) {
    testing::writeStampedFile(program / name, version, payload);
  }
  std::string served(const std::string& group, const std::string& uri) {
    return readFile(fixtures / "update" / "files" / group / uri);
  }
  std::u16string staging() const { return fromNativePath(program / "update"); }

  lumeno::testing::TemporaryHome home;
  lumeno::testing::ScratchFolder scratch;
  std::filesystem::path program;
  std::filesystem::path fixtures;
  std::unique_ptr<lumeno::testing::StoreSimulatorProcess> simulator;
  std::unique_ptr<ScopedVariable> programVariable;
  std::unique_ptr<ScopedVariable> trust;
};

}  // namespace lumeno::update
