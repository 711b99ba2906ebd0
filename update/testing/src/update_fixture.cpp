// Writes update fixtures for the store simulator; see update_fixture.h.
#include "update/testing/update_fixture.h"

#include <cstdlib>
#include <sstream>

#include "platform/text.h"
#include "testing/scratch.h"
#include "update/file_digest.h"
#include "update/testing/stamped_file.h"

namespace lumeno::update::testing {

// Without LUMENO_SOURCE_DIR the path is relative to the working directory, so the tests must then
// run from the source root.
std::filesystem::path testSigningKey() {
  const char* source = std::getenv("LUMENO_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tools/storesim/fixtures/test-only-update-key/private.pem";
}

std::string testPublicKey() {
  // The PEM's body: one line of base64, which fits an ini value.
  std::string body;
  std::istringstream pem(lumeno::testing::readFile(testSigningKey().parent_path() / "public.pem"));
  // Drops the BEGIN and END lines, which start with five dashes, and joins the others without line
  // breaks.
  for (std::string line; std::getline(pem, line);)
    if (line.rfind("-----", 0) != 0) body += line;
  return body;
}

std::string writeUpdateFixture(const std::filesystem::path& fixtures, const std::vector<FixtureFile>& files,
                               const std::filesystem::path& signingKey) {
  lumeno::testing::writeFile(fixtures / "store.json", "{}");
  // Writes the files of one group that come from one server and returns their element. The group's
  // other files are skipped, so a group without files gives an empty element.
  auto filesOfServer = [&](const std::string& group, const std::string& server) {
    std::string xml = "<files important=\"true\" base_url=\"" + server + "/pc/files/" + group +
                      "\" destDir=\"$CSIDL_PROGRAM_FILES\\lumeno\\lumeno\" ifVersionGreaterThenUpdate=\"true\">";
    for (const auto& file : files) {
      // An empty server counts as "{server}", the placeholder that filesElement passes for the
      // simulator's own files.
      if (file.group != group || (file.server.empty() ? "{server}" : file.server) != server) continue;
      auto path = fixtures / "update" / "files" / group / file.uri;
      std::filesystem::create_directories(path.parent_path());
      writeStampedFile(path, file.version, file.payload);
      // Digest and size are taken from the finished ELF file, not from the payload, since that
      // file is what gets downloaded. The result is dereferenced unchecked: the file has just been
      // written.
      auto digest = *readSizeAndDigest(path);
      // A given md5 replaces the real one while size and file stay true, which makes a download
      // that arrives complete and still fails its check.
      xml += "<file name=\"" + file.uri + "\" uri=\"" + file.uri + "\" version=\"" +
             (file.version ? utf16ToUtf8(formatVersion(*file.version)) : std::string()) + "\" size=\"" +
             utf16ToUtf8(digest.size) + "\" md5=\"" + (file.md5.empty() ? utf16ToUtf8(digest.md5) : file.md5) + "\"";
      if (!file.destName.empty()) xml += " destName=\"" + file.destName + "\"";
      xml += "/>";
    }
    return xml + "</files>";
  };
  auto filesElement = [&](const std::string& group) {
    std::string xml = filesOfServer(group, "{server}");
    // The first file with a server of its own decides the second element, so the files of one
    // group may name at most one other server.
    for (const auto& file : files)
      if (file.group == group && !file.server.empty()) return xml + filesOfServer(group, file.server);
    return xml;
  };
  std::string manifest = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<parvo>\n<notice>{server}/pc/lumeno/notice.htm</notice>\n<loader>" +
                         filesElement("loader") + "</loader>\n<productlist><product name=\"lumeno\">" +
                         filesElement("product") + "</product></productlist>\n<prepared>" + filesElement("prepared") +
                         "</prepared>\n</parvo>\n";
  lumeno::testing::writeFile(fixtures / "update" / "update.xml", manifest);
  // The update tests' program folders hold stand-ins of the programs: the
  // simulator may serve stand-ins under the programs' names to them.
  lumeno::testing::writeFile(fixtures / "update" / "stand-in-programs", "");
  // Overwriting lets a test write the fixture twice into the same folder, as one does to learn a
  // second simulator's address in between.
  std::filesystem::copy_file(signingKey, fixtures / "update" / "signing-key.pem",
                             std::filesystem::copy_options::overwrite_existing);
  return manifest;
}

}  // namespace lumeno::update::testing
