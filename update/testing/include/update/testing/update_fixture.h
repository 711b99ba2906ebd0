// A store-simulator fixture folder that serves an update set: the files,
// and a manifest naming them with their versions, sizes and digests.  The
// manifest's addresses say "{server}"; the simulator puts its own address
// there and signs what it serves with the fixture's signing key.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "update/version_numbers.h"

namespace lumeno::update::testing {

struct FixtureFile {
  std::string group;  // "loader", "product" or "prepared"
  std::string uri;    // below {server}/pc/files/<group>/
  std::optional<VersionNumbers> version;
  std::string payload;
  std::string destName{};  // empty: the uri's last segment
  std::string md5{};       // empty: the real digest
  std::string server{};    // empty: the simulator serving the manifest
};

// Writes store.json, update/files/…, update/update.xml and the signing key
// (`signingKey`, a PEM private key) into `fixtures`, with the mark that lets
// the simulator serve its stand-ins under the programs' names (the tests'
// program folders hold stand-ins too).  Returns the manifest.
std::string writeUpdateFixture(const std::filesystem::path& fixtures, const std::vector<FixtureFile>& files,
                               const std::filesystem::path& signingKey);

// The test-only signing key in the source tree.
std::filesystem::path testSigningKey();
// The public half of that key, as the "PublicKey" setting names it.
std::string testPublicKey();

}  // namespace lumeno::update::testing
