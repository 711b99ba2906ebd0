// make-update's writer: a folder of program files becomes a manifest whose
// entries the update reads back as written (versions from the files' notes,
// sizes and digests of the copies served), signed so that the update's own
// check accepts it.
#include <gtest/gtest.h>

#include "platform/text.h"
#include "testing/scratch.h"
#include "update/file_digest.h"
#include "update/manifest_source.h"
#include "update/testing/stamped_file.h"
#include "update/testing/update_fixture.h"
#include "update/update_manifest.h"
#include "updateset/update_set.h"

namespace lumeno::updateset {
namespace {

using lumeno::testing::readFile;
namespace fs = std::filesystem;

// Runs writeUpdateSet on small folders made in a scratch folder. One test reads the finished set
// back through the update's own parser, signature check and download check; the other feeds it
// names and keys it must refuse. Both start from options(), which fixes the folders, URLs and key,
// so a test only has to create files below "source" and change what its case is about.
class UpdateSet : public ::testing::Test {
 protected:
  // The values are given by position and must follow the order of the fields. The base URL has no
  // trailing slash because the writer appends "/files/" and the group itself.
  UpdateSetOptions options() const {
    return {scratch.path() / "source", scratch.path() / "out", "https://update.example/pc",
            "https://update.example/pc/lumeno/notice.htm", update::testing::testSigningKey()};
  }
  lumeno::testing::ScratchFolder scratch;
};

TEST_F(UpdateSet, ManifestNamesEveryFileAsTheUpdateReadsIt) {
  const auto source = scratch.path() / "source";
  update::testing::writeStampedFile(source / "loader" / "OrvikLoader", update::VersionNumbers{{1, 0, 0, 3}},
                                    "launcher");
  update::testing::writeStampedFile(source / "lumeno" / "Lumeno", update::VersionNumbers{{1, 0, 0, 3}}, "reader");
  // This file covers two things at once: a subfolder in the uri, and a file without a version
  // stamp.
  lumeno::testing::writeFile(source / "lumeno" / "lib" / "data.bin", "no version here");
  ASSERT_EQ(writeUpdateSet(options()), "");

  const auto out = scratch.path() / "out";
  const std::string manifest = readFile(out / "update.xml");
  // The public half of the test key lies beside the private one.
  const std::string publicKey = readFile(update::testing::testSigningKey().parent_path() / "public.pem");
  EXPECT_TRUE(update::verifyManifestSignature(manifest, readFile(out / "update.xml.sig"), publicKey));

  const XmlNode root = update::parseManifest(utf8ToUtf16(manifest));
  EXPECT_EQ(update::readNoticeUrl(root), u"https://update.example/pc/lumeno/notice.htm");
  const update::GroupOptions group{u"", {}, scratch.path() / "program", false, false};
  struct Case {
    XmlNode element;
    std::u16string url, version, destName;
    fs::path served;
  };
  // The URL keeps the whole path below the group, while destName is only its last segment:
  // "lib/data.bin" is expected as "data.bin".
  const Case cases[] = {
      {root.findChild(u"loader"), u"https://update.example/pc/files/loader/OrvikLoader", u"1.0.0.3", u"OrvikLoader",
       out / "files/loader/OrvikLoader"},
      {update::findReaderProduct(root), u"https://update.example/pc/files/lumeno/Lumeno", u"1.0.0.3", u"Lumeno",
       out / "files/lumeno/Lumeno"},
      {update::findReaderProduct(root), u"https://update.example/pc/files/lumeno/lib/data.bin", u"", u"data.bin",
       out / "files/lumeno/lib/data.bin"},
  };
  const auto product = update::readFileGroup(update::findReaderProduct(root), group);
  ASSERT_EQ(product.sets.size(), 1u);
  ASSERT_EQ(product.sets[0].entries.size(), 2u);
  // No "prepared" folder was made, so its element holds no `files` element and yields no set.
  EXPECT_EQ(update::readFileGroup(root.findChild(u"prepared"), group).sets.size(), 0u);
  for (const auto& c : cases) {
    const auto read = update::readFileGroup(c.element, group);
    const update::UpdateFileEntry* entry = nullptr;
    // Entries are found by URL, so the cases do not depend on the manifest's order. `entry` points
    // into `read` and is valid only within this round.
    for (const auto& set : read.sets)
      for (const auto& candidate : set.entries)
        if (candidate->url == c.url) entry = candidate.get();
    ASSERT_NE(entry, nullptr) << utf16ToUtf8(c.url);
    EXPECT_EQ(entry->version, c.version);
    EXPECT_EQ(entry->destName, c.destName);
    EXPECT_TRUE(entry->versionRule);
    // The check is given the copy below "out", so the manifest's size and digest are held against
    // the file that would be served.
    EXPECT_TRUE(entry->verifyDownload(c.served)) << c.served;
  }
  EXPECT_EQ(readFile(out / "files/lumeno/Lumeno"), readFile(source / "lumeno" / "Lumeno"));
}

TEST_F(UpdateSet, RefusesWhatCannotBeServedOrSigned) {
  struct Case {
    const char* what;
    std::string fileName;
    fs::path key;
  };
  // The first two cases fail on the file name, before anything is copied. The last two have a
  // usable name and get as far as signing.
  const Case cases[] = {
      {"a name that is no URL path", "has space", update::testing::testSigningKey()},
      {"a name with a quote", "a\"b", update::testing::testSigningKey()},
      {"no signing key", "Lumeno", scratch.path() / "missing.pem"},
      {"a public key", "Lumeno", update::testing::testSigningKey().parent_path() / "public.pem"},
  };
  for (const auto& c : cases) {
    // Each round starts empty. A badly named file left from an earlier round would make the key
    // cases fail for the wrong reason, and an old signature would spoil the last check.
    fs::remove_all(scratch.path() / "source");
    fs::remove_all(scratch.path() / "out");
    lumeno::testing::writeFile(scratch.path() / "source" / "lumeno" / c.fileName, "file");
    UpdateSetOptions refused = options();
    refused.signingKey = c.key;
    EXPECT_NE(writeUpdateSet(refused), "") << c.what;
    // The signature is written last, so its absence shows that no complete set was left behind.
    EXPECT_FALSE(fs::exists(scratch.path() / "out" / "update.xml.sig")) << c.what;
  }
}

}  // namespace
}  // namespace lumeno::updateset
