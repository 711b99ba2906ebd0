// Reading the manifest's elements into file groups and the loader list.
#include "update/update_manifest.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "testing/scratch.h"
#include "update/testing/stamped_file.h"
#include "update/file_digest.h"

namespace lumeno::update {
namespace {

using lumeno::testing::ScratchFolder;

// Gives each test a fresh program folder inside a scratch folder, with placeholders pointing at
// it, so that destinations resolve to real paths that confinement and the needs-update test can
// examine.
class ManifestReading : public ::testing::Test {
 protected:
  ManifestReading() {
    program = scratch.path() / "program";
    std::filesystem::create_directories(program);
    // The scratch folder stands for the program files folder, the parent of the program folder.
    // The documents and application data folders lie outside the program folder, so destinations
    // there must be refused.
    folders = {fromNativePath(program), fromNativePath(scratch.path()), u"/docs", u"/appdata", u"/usr/lib"};
  }
  GroupOptions options(bool test = false) {
    // The trailing backslash is deliberate: readFileGroup has to strip it before it creates the
    // staging folder. The last two values switch on creating that folder and, if asked for, the
    // test against installed files.
    return {fromNativePath(program / "update") + u"\\", folders, program, true, test};
  }
  // Flattens the sets in manifest order. The pointers belong to the group, which must outlive the
  // returned list.
  std::vector<const UpdateFileEntry*> entries(const UpdateFileGroup& group) {
    std::vector<const UpdateFileEntry*> all;
    for (const auto& set : group.sets)
      for (const auto& entry : set.entries) all.push_back(entry.get());
    return all;
  }
  ScratchFolder scratch;
  std::filesystem::path program;
  FolderPlaceholders folders;
};

// The manifest mixes letter cases in element names, the product name and the flag, so a reader
// that compared them exactly would lose sets or files.
TEST_F(ManifestReading, ResolvesUrlsDestinationsAndRules) {
  XmlNode root = parseManifest(uR"(<PARVO>
    <notice> https://up.example/notice.html </notice>
    <productlist>
      <product name="other"><files base_url="https://x"><file uri="skip"/></files></product>
      <product name="LUMENO">
        <files base_url="https://up.example/pc" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno" ifVersionGreaterThenUpdate="TRUE">
          <file name="a" uri="bin/Lumeno" ifVersionGreaterThenUpdate="false"/>
          <file name="b" uri="lib/a.so" destName="b.so" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno\plugins"/>
        </files>
        <Files base_url="https://cdn.example/" baseDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno\data">
          <FILE name="c" uri="c.dat"/>
          <file name="d" uri="d.dat" baseDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno\more" ifVersionGreaterThenUpdate="true"/>
        </Files>
      </product>
    </productlist></PARVO>)");
  EXPECT_EQ(readNoticeUrl(root), u"https://up.example/notice.html");
  // The test against installed files is off here, so toUpdate stays empty and the entries are read
  // from the sets instead.
  UpdateFileGroup group = readFileGroup(findReaderProduct(root), options());
  EXPECT_EQ(group.stagingFolder, fromNativePath(program / "update"));
  EXPECT_TRUE(std::filesystem::is_directory(program / "update"));
  ASSERT_EQ(group.sets.size(), 2u);
  auto all = entries(group);
  ASSERT_EQ(all.size(), 4u);
  std::u16string base = fromNativePath(program);
  struct Expect {
    std::u16string url, destName, destPath;
    bool rule;
  };
  // The first file keeps the set's rule despite its own "false". The second uses its own destDir
  // and destName. The third has no destDir at either level and falls back to the set's baseDir,
  // and the fourth puts its own baseDir before that.
  const Expect expected[] = {
      {u"https://up.example/pc/bin/Lumeno", u"Lumeno", base + u"/Lumeno", true},
      {u"https://up.example/pc/lib/a.so", u"b.so", base + u"/plugins/b.so", true},
      {u"https://cdn.example/c.dat", u"c.dat", base + u"/data/c.dat", false},
      {u"https://cdn.example/d.dat", u"d.dat", base + u"/more/d.dat", true},
  };
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->url, expected[i].url) << i;
    EXPECT_EQ(all[i]->destName, expected[i].destName) << i;
    EXPECT_EQ(all[i]->destPath, expected[i].destPath) << i;
    EXPECT_EQ(all[i]->versionRule, expected[i].rule) << i;
  }
  EXPECT_TRUE(group.refused.empty());
  // The staged name is destName without the plugins folder of the destination.
  EXPECT_EQ(stagedPath(group, *all[1]), program / "update" / "b.so");
}

// Each refused file fails for its own reason: a ".." that climbs out, an absolute folder, a
// placeholder for another folder, a relative path, and a destName with separators in it.
TEST_F(ManifestReading, RefusesDestinationsOutsideTheProgramFolder) {
  XmlNode root = parseManifest(uR"(<parvo><prepared><files base_url="https://h" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno">
      <file uri="ok.so"/>
      <file uri="up.so" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno\.."/>
      <file uri="abs.so" destDir="/etc"/>
      <file uri="docs.so" destDir="$CSIDL_MYDOCUMENTS"/>
      <file uri="rel.so" destDir="relative"/>
      <file uri="x.so" destName="..\..\evil.so"/>
    </files></prepared></parvo>)");
  // readFileGroup takes whichever element holds the `files` sets, here `prepared` instead of a
  // product.
  UpdateFileGroup group = readFileGroup(root.findChild(u"prepared"), options(true));
  ASSERT_EQ(group.refused.size(), 5u);
  ASSERT_EQ(group.toUpdate.size(), 1u);  // the one accepted file is missing, so it needs the update
  EXPECT_EQ(group.toUpdate[0]->destName, u"ok.so");
}

// The unchanged file stands between two that need the update, so the test also shows that skipping
// it leaves the order of the others alone.
TEST_F(ManifestReading, NeedsUpdateListKeepsManifestOrder) {
  testing::writeStampedFile(program / "same.so", std::nullopt, "same");
  // The real size and digest go into the manifest text below. The file is written without a stamp,
  // to agree with a manifest line that has no version.
  auto same = *readSizeAndDigest(program / "same.so");
  testing::writeStampedFile(program / "old.so", std::nullopt, "old");
  std::u16string text = uR"(<parvo><prepared><files base_url="https://h" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno">
      <file uri="old.so" size="3" md5="00000000000000000000000000000000"/>
      <file uri="same.so" size=")" + same.size + uR"(" md5=")" + same.md5 + uR"("/>
      <file uri="missing.so"/>
    </files></prepared></parvo>)";
  UpdateFileGroup group = readFileGroup(parseManifest(text).findChild(u"prepared"), options(true));
  // missing.so has neither size nor md5 in the manifest; that the file is absent is enough to list
  // it.
  ASSERT_EQ(group.toUpdate.size(), 2u);
  EXPECT_EQ(group.toUpdate[0]->destName, u"old.so");
  EXPECT_EQ(group.toUpdate[1]->destName, u"missing.so");
}

// Callers chain findChild and the readers without testing the nodes between, so an empty node has
// to yield further empty nodes and empty results. The text with `top` around `parvo` shows that
// `parvo` must be the root and is not searched for deeper down.
TEST_F(ManifestReading, MissingOrMalformedPartsGiveEmptyResults) {
  const std::u16string texts[] = {u"", u"<parvo", u"<other/>", u"<parvo><productlist/></parvo>",
                                  u"<top><parvo><loader/></parvo></top>", u"not xml at all"};
  for (const auto& text : texts) {
    XmlNode root = parseManifest(text);
    EXPECT_EQ(readNoticeUrl(root), u"");
    EXPECT_TRUE(readFileGroup(findReaderProduct(root), options(true)).sets.empty());
    EXPECT_TRUE(readLoaderList(root.findChild(u"loader"), folders).empty());
  }
}

// OrvikLoader is listed twice on purpose: readLoaderList does not merge duplicates, and removing
// them is left to the caller.
TEST_F(ManifestReading, LoaderListKeepsEveryPathInOrder) {
  XmlNode root = parseManifest(uR"(<parvo><loader><files base_url="https://h" destDir="$CSIDL_PROGRAM_FILES\lumeno\lumeno">
      <file uri="OrvikLoader"/><file uri="libParvoUpdate.so"/><file uri="OrvikLoader"/>
    </files></loader></parvo>)");
  // The expected paths are built from the unresolved scratch path while readLoaderList resolves
  // links, so the comparison holds only where the scratch path has no link in it.
  std::u16string base = fromNativePath(program);
  EXPECT_EQ(readLoaderList(root.findChild(u"loader"), folders),
            (std::vector<std::u16string>{base + u"/OrvikLoader", base + u"/libParvoUpdate.so",
                                         base + u"/OrvikLoader"}));
}

}  // namespace
}  // namespace lumeno::update
