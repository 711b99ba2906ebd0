// The file entry: URL parts and names it derives, the needs-update test
// against an installed file, and the check of a downloaded copy.
#include "update/update_file_entry.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/scratch.h"
#include "update/testing/stamped_file.h"
#include "update/file_digest.h"

namespace lumeno::update {
namespace {

using lumeno::testing::ScratchFolder;
using lumeno::testing::writeFile;

TEST(FileDigest, GivesDecimalSizeAndLowerCaseMd5) {
  ScratchFolder scratch;
  struct Case {
    std::string content;
    std::u16string size, md5;
  };
  // An empty md5 here means that the digest is not compared; for the long content only the size
  // and the 32-character length are checked.
  const Case cases[] = {
      {"", u"0", u"d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", u"3", u"900150983cd24fb0d6963f7d28e17f72"},
      {std::string(200000, 'a'), u"200000", u""},  // several read blocks; digest checked below
  };
  for (const auto& c : cases) {
    writeFile(scratch.path() / "f", c.content);
    auto result = readSizeAndDigest(scratch.path() / "f");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size, c.size);
    if (!c.md5.empty()) {
      EXPECT_EQ(result->md5, c.md5);
    }
    EXPECT_EQ(result->md5.size(), 32u);
  }
  // Both failures come back as an empty result, which callers must test before they dereference
  // it.
  EXPECT_FALSE(readSizeAndDigest(scratch.path() / "missing"));
  EXPECT_FALSE(readSizeAndDigest(scratch.path()));  // a folder is no file
}

// The split is at the first slash after the scheme's "//", so the slash inside "?y=/z" stays in
// the path. A URL with a scheme but no such slash has no site and is returned whole as the path.
TEST(UpdateUrl, SplitsIntoSiteAndPath) {
  struct Case {
    std::u16string_view url, site, path;
  };
  const Case cases[] = {
      {u"https://up.example/pc/a/b.dll", u"https://up.example", u"/pc/a/b.dll"},
      {u"https://up.example/x?y=/z", u"https://up.example", u"/x?y=/z"},
      {u"https://up.example", u"", u"https://up.example"},
      {u"host/path", u"host", u"/path"},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    auto parts = splitUpdateUrl(c.url);
    EXPECT_EQ(parts.site, c.site);
    EXPECT_EQ(parts.path, c.path);
  }
}

// An empty destName is replaced by the last part of the URL without its query: "a.so?x=1" gives
// "a.so". A slash at the end of destDir is not doubled in destPath.
TEST(UpdateFileEntry, DerivesNameAndDestination) {
  struct Case {
    std::u16string url, destDir, destName;
    std::u16string expectedName, expectedPath;
    bool safe;
  };
  // Unsafe names are still joined into destPath, as "/opt/l/.." shows, so destPath alone says
  // nothing about safety; readFileGroup asks hasSafeName first. A URL ending in a slash leaves the
  // name empty, which also counts as unsafe.
  const Case cases[] = {
      {u"https://h/pc/bin/Lumeno", u"/opt/l", u"", u"Lumeno", u"/opt/l/Lumeno", true},
      {u"https://h/pc/bin/a.so?x=1", u"/opt/l/", u"", u"a.so", u"/opt/l/a.so", true},
      {u"https://h/pc/bin/a.so", u"/opt/l", u"b.so", u"b.so", u"/opt/l/b.so", true},
      {u"https://h/pc/bin/a.so", u"/opt/l", u"..", u"..", u"/opt/l/..", false},
      {u"https://h/pc/bin/a.so", u"/opt/l", u"x/y", u"x/y", u"/opt/l/x/y", false},
      {u"https://h/pc/bin/", u"/opt/l", u"", u"", u"/opt/l", false},
  };
  for (const auto& c : cases) {
    UpdateFileEntry entry(u"n", c.url, u"", u"", u"", c.destDir, c.destName, false);
    EXPECT_EQ(entry.destName, c.expectedName);
    EXPECT_EQ(entry.destPath, c.expectedPath);
    EXPECT_EQ(entry.hasSafeName(), c.safe);
  }
}

// One installed file against one manifest line.
struct Installed {
  std::optional<VersionNumbers> version;  // nullopt: the file carries no version
  // When false, the file is written, measured and then removed, so the manifest line can still
  // carry real values.
  bool present = true;
};
struct Manifest {
  std::u16string version;
  bool sameContent = true;  // size and md5 of the installed content
  bool upperCaseMd5 = false;
  // Becomes the entry's versionRule: with it on, an installed file is replaced only by a newer
  // version with other content.
  bool rule = false;
};

class NeedsUpdate : public ::testing::Test {
 protected:
  // Installs the file, builds a manifest entry that points at it and returns what needsUpdate
  // decides. Each call starts by removing the file of the call before, so cases do not influence
  // one another.
  bool run(const Installed& installed, const Manifest& manifest) {
    auto file = scratch.path() / "Lumeno";
    std::filesystem::remove(file);
    testing::writeStampedFile(file, installed.version, "installed");
    // The digest has to be taken before the file may be removed below; the dereference relies on
    // the file having just been written.
    auto digest = *readSizeAndDigest(file);
    if (!installed.present) std::filesystem::remove(file);
    // Only the md5 is changed for other content. The size still matches the installed file, so the
    // outcome hangs on the digest comparison.
    std::u16string md5 = manifest.sameContent ? digest.md5 : u"00000000000000000000000000000000";
    if (manifest.upperCaseMd5)
      for (auto& c : md5) c = static_cast<char16_t>(std::toupper(c));
    UpdateFileEntry entry(u"n", u"https://h/pc/Lumeno", manifest.version, digest.size, md5,
                          fromNativePath(scratch.path()), u"", manifest.rule);
    bool result = entry.needsUpdate();
    // needsUpdate also stores its answer in the entry, and both must agree.
    EXPECT_EQ(result, entry.needsUpdateFlag);
    return result;
  }
  ScratchFolder scratch;
};

TEST_F(NeedsUpdate, Matrix) {
  const VersionNumbers v1005{{1, 0, 0, 5}}, v1009{{1, 0, 0, 9}}, v1500{{1, 5, 0, 0}};
  struct Case {
    const char* what;
    Installed installed;
    Manifest manifest;
    bool expected;
  };
  // Manifest values are given in the order version, sameContent, upperCaseMd5, rule; those left
  // out keep their defaults, so {u"", true} means the same content with the rule off.
  const Case cases[] = {
      {"rule on, newer manifest, same content", {v1005}, {u"1.0.0.9", true, false, true}, false},
      {"rule on, newer manifest, other content", {v1005}, {u"1.0.0.9", false, false, true}, true},
      {"rule on, older manifest, other content", {v1009}, {u"1.0.0.5", false, false, true}, false},
      {"rule on, 2.0 against 1.5 is newer", {v1500}, {u"2.0.0.0", false, false, true}, true},
      {"rule off, same version, same content", {v1005}, {u"1.0.0.5", true}, false},
      {"rule off, other version", {v1009}, {u"1.0.0.5", true}, true},
      {"rule off, no versions, same content", {std::nullopt}, {u"", true}, false},
      {"rule off, no versions, other content", {std::nullopt}, {u"", false}, true},
      {"rule off, manifest version, unversioned file", {std::nullopt}, {u"1.0.0.1", true}, true},
      {"md5 compared ignoring case", {std::nullopt}, {u"", true, true}, false},
      {"missing installed file, rule off", {std::nullopt, false}, {u"", true}, true},
      {"missing installed file, rule on", {v1009, false}, {u"1.0.0.5", true, false, true}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.installed, c.manifest), c.expected) << c.what;
}

// A staged copy passes only if version, size and md5 all agree with the manifest line; the cases
// spoil these values in turn.
TEST(VerifyDownload, Matrix) {
  ScratchFolder scratch;
  auto good = scratch.path() / "good";
  testing::writeStampedFile(good, VersionNumbers{{2, 0, 0, 1}}, "new build");
  auto digest = *readSizeAndDigest(good);
  auto otherVersion = scratch.path() / "other-version";
  testing::writeStampedFile(otherVersion, VersionNumbers{{2, 0, 0, 2}}, "new build");
  auto unversioned = scratch.path() / "unversioned";
  testing::writeStampedFile(unversioned, std::nullopt, "new build");
  // Needs a digest of its own: without the stamp the file's bytes differ from those of the stamped
  // one, although the payload is the same.
  auto unversionedDigest = *readSizeAndDigest(unversioned);

  struct Case {
    const char* what;
    std::filesystem::path staged;
    std::u16string version, size, md5;
    bool expected;
  };
  std::u16string upper = digest.md5;
  for (auto& c : upper) c = static_cast<char16_t>(std::toupper(c));
  // An empty manifest version is a demand and not a wildcard: the unversioned file passes, while
  // the stamped one fails although its size and md5 match. An empty md5 likewise fails instead of
  // skipping the check.
  const Case cases[] = {
      {"matches", good, u"2.0.0.1", digest.size, digest.md5, true},
      {"md5 in capitals", good, u"2.0.0.1", digest.size, upper, true},
      {"other version, same bytes otherwise", otherVersion, u"2.0.0.1", digest.size, digest.md5, false},
      {"wrong size", good, u"2.0.0.1", u"1", digest.md5, false},
      {"wrong md5", good, u"2.0.0.1", digest.size, u"d41d8cd98f00b204e9800998ecf8427e", false},
      {"manifest without version, unversioned file", unversioned, u"", unversionedDigest.size,
       unversionedDigest.md5, true},
      {"manifest without version, versioned file", good, u"", digest.size, digest.md5, false},
      {"empty md5 never matches", good, u"2.0.0.1", digest.size, u"", false},
      {"missing staged copy", scratch.path() / "none", u"", u"", u"", false},
  };
  for (const auto& c : cases) {
    // The entry's own destination plays no part here, because verifyDownload examines the path it
    // is handed.
    UpdateFileEntry entry(u"n", u"https://h/x", c.version, c.size, c.md5, u"/opt/l", u"", false);
    EXPECT_EQ(entry.verifyDownload(c.staged), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace lumeno::update
